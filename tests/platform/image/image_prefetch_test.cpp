// Decoding ahead: what the cache hands back and when it refuses. Real JPEGs made at test time,
// decoded by the real worker.
#include "platform/image/prefetch.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace ks::platform;

namespace {

// Tests ImagePrefetch, which decodes the files it is asked for ahead of time at a given box size
// and keeps the results for find. Each check writes real JPEGs and asks for some of them ahead. It
// waits until busy() turns false, then changes a file, the box, the folder or the bounds, and
// compares which files holds() reports. The rules table pairs each Step with the names that must
// stay held and whether find still hands back a. kBox is the box every decode asks for, a quarter
// of the 800 by 600 test pictures.
const QSize kBox(200, 150);

// Each value is one change made after a and b have been decoded; Hit changes nothing.
enum class Step { Hit, OtherBox, Rewritten, Touched, Bound, ByteBound, NewFolder, NewFolderLate };

} // namespace

class ImagePrefetchTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // ".jpg" is added to each short name, so "a" becomes a.jpg in the temporary folder.
    QString path(const char* name) const
    {
        return m_dir.filePath(QString::fromLatin1(name) + QStringLiteral(".jpg"));
    }
    // QTRY keeps the event loop running while it polls, so worker results can arrive. A worker
    // still busy after 30 seconds fails the test rather than hanging it.
    static void waitIdle(const ImagePrefetch& prefetch)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!prefetch.busy(), 30000);
    }

private Q_SLOTS:
    // Each picture gets its own solid colour, so a decode of one file cannot pass for another.
    // Shades 0 to 4 give red 0 to 160 and green 200 down to 80.
    void initTestCase()
    {
        int shade = 0;
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            QImage image(800, 600, QImage::Format_RGB32);
            image.fill(QColor(40 * shade, 200 - 30 * shade, 90));
            ++shade;
            QVERIFY(image.save(path(name)));
        }
    }

    void rules_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<QStringList>("held"); // after the step, in box kBox
        QTest::addColumn<bool>("aFound");      // find("a", kBox) hands back a decode

        const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("held neighbour is a hit") << Step::Hit << ab << true;
        QTest::newRow("another box misses") << Step::OtherBox << ab << false;
        QTest::newRow("rewritten file misses")
            << Step::Rewritten << QStringList{QStringLiteral("b")} << false;
        QTest::newRow("touched file misses")
            << Step::Touched << QStringList{QStringLiteral("b")} << false;
        QTest::newRow("oldest dropped past the count")
            << Step::Bound
            << QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")} << false;
        QTest::newRow("oldest dropped past the bytes")
            << Step::ByteBound << QStringList{QStringLiteral("b")} << false;
        QTest::newRow("new folder drops all") << Step::NewFolder << QStringList{} << false;
        QTest::newRow("new folder drops a running decode")
            << Step::NewFolderLate << QStringList{} << false;
    }
    void rules()
    {
        QFETCH(Step, step);
        QFETCH(QStringList, held);
        QFETCH(bool, aFound);

        const qint64 oneImage = DecodeImageFile(path("a"), kBox).image.sizeInBytes();
        // The cache holds three entries. For ByteBound the byte bound is one decode plus one byte,
        // so decoding b pushes out a. Every other row gets 256 MiB, which never binds here.
        ImagePrefetch prefetch(3, step == Step::ByteBound ? oneImage + 1 : 256ll << 20);
        prefetch.setFolder(m_dir.path());
        // At most capacity - 1 asked ahead: the shown image keeps the last place.
        prefetch.ahead({path("a"), path("b"), path("c")}, kBox);
        // Switching folders right after asking, while decodes may still be running, must also
        // discard what those decodes bring back.
        if (step == Step::NewFolderLate)
            prefetch.setFolder(m_dir.path() + QStringLiteral("/other"));
        waitIdle(prefetch);

        // The box stays kBox except in OtherBox, where find asks for a size that was never
        // decoded.
        QSize box = kBox;
        switch (step) {
        case Step::OtherBox:
            box = QSize(400, 300);
            break;
        // Rewritten with a different size and colour, a no longer matches its cached decode, so
        // the entry must be dropped as well as missed.
        case Step::Rewritten: {
            QImage other(640, 480, QImage::Format_RGB32);
            other.fill(Qt::black);
            QVERIFY(other.save(path("a")));
            break;
        }
        // Only the modification time moves, 60 seconds ahead, and the contents stay the same. A
        // changed file time alone must be enough to drop the entry.
        case Step::Touched: {
            QFile file(path("a"));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                     QFileDevice::FileModificationTime));
            break;
        }
        case Step::Bound:
            // With a and b held, c and d are decoded next, making four entries against a count of
            // three, so a, the oldest, goes and b, c and d remain.
            prefetch.ahead({path("c"), path("d")}, kBox);
            waitIdle(prefetch);
            break;
        case Step::NewFolder:
            // A new folder drops every held decode, so even b is gone.
            prefetch.setFolder(m_dir.path() + QStringLiteral("/other"));
            break;
        default:
            break;
        }

        const std::optional<DecodedImage> found = prefetch.find(path("a"), box);
        QCOMPARE(found.has_value(), aFound);
        if (found) {
            // The same copy a decode for the box gives now: reduced, the whole size known.
            const DecodedImage direct = DecodeImageFile(path("a"), kBox);
            QCOMPARE(found->image.size(), direct.image.size());
            QCOMPARE(found->fullSize, QSize(800, 600));
            QVERIFY(found->reduced);
            // The files are solid colours, so one pixel is enough to show the cached copy came
            // from the same file.
            QCOMPARE(found->image.pixelColor(10, 10), direct.image.pixelColor(10, 10));
        }
        QStringList nowHeld;
        // holds() is asked for every name, so an entry that should have been dropped shows up in
        // the list. heldCount then rules out entries under other names or boxes.
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            if (prefetch.holds(path(name), kBox))
                nowHeld << QString::fromLatin1(name);
        }
        QCOMPARE(nowHeld, held);
        QCOMPARE(prefetch.heldCount(), held.size());
    }

    // A file that is not a picture and one that does not exist are passed over without stopping
    // the queue. e, asked after them, is still decoded and is the only entry.
    void unreadableAndMissingFilesAreSkipped()
    {
        QFile junk(m_dir.filePath(QStringLiteral("junk.jpg")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
        junk.close();
        ImagePrefetch prefetch;
        prefetch.setFolder(m_dir.path());
        prefetch.ahead({junk.fileName(), m_dir.filePath(QStringLiteral("gone.jpg")), path("e")},
                       kBox);
        waitIdle(prefetch);
        QCOMPARE(prefetch.heldCount(), 1);
        QVERIFY(prefetch.holds(path("e"), kBox));
        // A failed decode is not handed back by find as a hit.
        QVERIFY(!prefetch.find(junk.fileName(), kBox));
    }

    void aFileCutAsTheWorkerReadsItIsSkipped()
    {
        // Another program cuts the file once the worker has it open; the worker (and the
        // program) go on to the next neighbour.
        const QString cut = m_dir.filePath(QStringLiteral("cut.jpg"));
        QImage image(1600, 1200, QImage::Format_RGB32);
        image.fill(QColor(10, 120, 200));
        QVERIFY(image.save(cut, nullptr, 100));
        QAtomicInt cuts = 0;
        // The hook runs whenever the worker opens a file, hence the atomic counter. It cuts only
        // the named file to zero bytes and counts each cut, and it is cleared after the wait so
        // other tests run without it.
        SetImageFileOpenedHook([&](const QString& opened) {
            if (opened == cut && QFile::resize(cut, 0))
                ++cuts;
        });
        ImagePrefetch prefetch;
        prefetch.setFolder(m_dir.path());
        prefetch.ahead({cut, path("d")}, kBox);
        waitIdle(prefetch);
        SetImageFileOpenedHook(nullptr);
        // A single cut shows the worker opened that file only once.
        QCOMPARE(cuts.loadRelaxed(), 1);
        QVERIFY(!prefetch.holds(cut, kBox));
        QVERIFY(prefetch.holds(path("d"), kBox));
    }
};

QTEST_MAIN(ImagePrefetchTest)
#include "image_prefetch_test.moc"
