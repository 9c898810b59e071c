// The thumbnail view over pictures whose entries in the desktop's shared thumbnail cache are
// damaged: cut, empty, a sparse 2 GB file, not a PNG at all, far too large, or a folder. Each
// cell still shows its own picture, the damaged entry is written anew where it can be, and the
// user's pictures are never touched.
#include "platform/desktop/thumbnail_cache.h"
#include "studio/browsing/frm_thumbnail.h"
#include "studio/browsing/thumbnail_cell.h"
#include "studio/common/open_windows.h"
#include "test_browsing_host.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace pixmoor;
using namespace ks::platform;

namespace {

// Hues step by 53 degrees and wrap at 360: pictures 0, 1 and 2 get 0, 53 and 106, far enough apart
// for the 6-degree check below to tell the cells apart.
QColor tintOf(int i)
{
    return QColor::fromHsv((i * 53) % 360, 220, 230);
}

// Encodes in memory; if saving fails, the returned array is empty.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Creates missing parent folders first; true only when the file opens and every byte is written,
// so empty bytes give true with a zero-length file.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A proper entry for the picture (right keys), written as the cache's writer does.
QByteArray keyedEntry(const QString& picture, const QColor& colour, int side = 96)
{
    // The height is three quarters of the side: 96 gives 96x72, 4000 gives 4000x3000.
    QImage image(side, side * 3 / 4, QImage::Format_RGB32);
    image.fill(colour);
    // The MTime key holds the picture's modification time in whole seconds, which together with
    // the URI key ties the entry to this picture.
    const qint64 mtime = QFileInfo(picture).lastModified().toSecsSinceEpoch();
    QImage keyed = image;
    keyed.setText(QStringLiteral("Thumb::URI"), ThumbnailUri(picture));
    keyed.setText(QStringLiteral("Thumb::MTime"), QString::number(mtime));
    return encoded(keyed, "png");
}

// A file that cannot be opened reads as an empty array.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// How one cache place is damaged; false when the damage could not be made.
using Damage = std::function<bool(const QString& entry, const QString& picture)>;

} // namespace

// Each test gets a new thumbnail view fed from m_list through the host's callbacks; cleanup closes
// it and resets the shared studio state.
class DamagedThumbnailCacheTest : public QObject {
    Q_OBJECT
    StudioState m_state;
    OpenWindows m_windows;
    ToolWindowServices m_services{m_state, m_windows, {}};
    // Becomes null once the view is destroyed, which cleanup waits for.
    QPointer<frmThumbnail> m_view;
    QStringList m_list;
    TestBrowsingHost m_host;

    bool allPainted() const { return m_view->pageShown(); }

private Q_SLOTS:
    void init()
    {
        m_list.clear();
        m_host = TestBrowsingHost();
        m_view = new frmThumbnail(m_services, nullptr);
        // Host rows start at 1: row 1 is m_list[0], and a row outside 1..size gives an empty path.
        m_host.onImageRowCount = [this] { return int(m_list.size()); };
        m_host.onImageFileForRow = [this](int row) {
            return row >= 1 && row <= m_list.size() ? m_list[row - 1] : QString();
        };
        m_view->setHost(m_host);
        m_view->resize(330, 300);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
        // Pictures are only added once the view no longer reports that it is starting up.
        QTRY_VERIFY(!m_view->startingUp());
    }

    void cleanup()
    {
        // After closing, the test waits until the QPointer reads null, which needs the view to
        // have been destroyed.
        if (m_view)
            m_view->close();
        QTRY_VERIFY(!m_view);
        m_state = StudioState();
    }

    void eachCellShowsItsPictureWhateverTheCacheHolds_data()
    {
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<bool>("rebuilt"); // a proper entry is in place afterwards

        // The picture's full keyed entry, cut to its first half.
        const auto cut = [](const QString& entry, const QString& picture) {
            const QByteArray whole = keyedEntry(picture, Qt::black);
            return writeFile(entry, whole.left(whole.size() / 2));
        };
        const auto empty = [](const QString& entry, const QString&) {
            return writeFile(entry, {});
        };
        // An empty file stretched to 2 GiB (2 << 30 = 2147483648 bytes) without writing any data.
        const auto sparse = [](const QString& entry, const QString&) {
            QDir().mkpath(QFileInfo(entry).path());
            QFile file(entry);
            return file.open(QIODevice::WriteOnly) && file.resize(qint64(2) << 30);
        };
        const auto sparseAfterAnEntry = [](const QString& entry, const QString& picture) {
            // The picture's own keys, then two gigabytes of nothing.
            if (!writeFile(entry, keyedEntry(picture, Qt::black)))
                return false;
            QFile file(entry);
            // Opened ReadWrite so the entry already written stays at the start and the file is
            // only lengthened.
            return file.open(QIODevice::ReadWrite) && file.resize(qint64(2) << 30);
        };
        // A valid JPEG stored where a PNG entry is expected.
        const auto jpeg = [](const QString& entry, const QString&) {
            QImage image(96, 72, QImage::Format_RGB32);
            image.fill(Qt::black);
            return writeFile(entry, encoded(image, "jpg"));
        };
        const auto text = [](const QString& entry, const QString&) {
            return writeFile(entry, "\x89PNG but only a note\r\n\x1a\n\0\0\0\rIHDR nothing");
        };
        // Right keys, but the image is 4000x3000.
        const auto tooLarge = [](const QString& entry, const QString& picture) {
            return writeFile(entry, keyedEntry(picture, Qt::black, 4000));
        };
        // A folder at the entry's path; the test expects no proper entry there afterwards.
        const auto folder = [](const QString& entry, const QString&) {
            return QDir().mkpath(entry);
        };
        QTest::newRow("cut short") << Damage(cut) << true;
        QTest::newRow("empty") << Damage(empty) << true;
        QTest::newRow("sparse 2 GB") << Damage(sparse) << true;
        QTest::newRow("entry then 2 GB of nothing") << Damage(sparseAfterAnEntry) << true;
        QTest::newRow("a JPEG") << Damage(jpeg) << true;
        QTest::newRow("text with a PNG signature") << Damage(text) << true;
        QTest::newRow("4000 pixels wide") << Damage(tooLarge) << true;
        // The only row where a proper entry is not expected afterwards.
        QTest::newRow("a folder") << Damage(folder) << false;
    }
    void eachCellShowsItsPictureWhateverTheCacheHolds()
    {
        QFETCH(Damage, damage);
        QFETCH(bool, rebuilt);
        QTemporaryDir pictures;
        QVERIFY(pictures.isValid());
        QList<QByteArray> before;
        // Three JPEGs of different tints at quality 90, with spaces in their names; their bytes
        // are kept to compare at the end.
        for (int i = 0; i < 3; ++i) {
            const QString path = pictures.filePath(QStringLiteral("photo %1.jpg").arg(i));
            QImage image(240, 180, QImage::Format_RGB32);
            image.fill(tintOf(i));
            QVERIFY(image.save(path, "jpg", 90));
            m_list << path;
            before << fileBytes(path);
        }
        // Milliseconds, so a rewrite within the same second still shows as a change.
        const auto mtimes = [&] {
            QList<qint64> times;
            for (const QString& path : m_list)
                times << QFileInfo(path).lastModified().toMSecsSinceEpoch();
            return times;
        };
        const QList<qint64> timesBefore = mtimes();
        // Both sizes of entry and the remembered failure: every place the view may look.
        for (const QString& path : m_list) {
            // Every one of the three places is damaged the same way; a damage that could not be
            // made fails with the entry's path.
            for (const QString& entry :
                 {ThumbnailCacheFile(path, ThumbnailFlavour::Normal),
                  ThumbnailCacheFile(path, ThumbnailFlavour::Large), ThumbnailFailFile(path)})
                QVERIFY2(damage(entry, path), qPrintable(entry));
        }

        m_view->RefreshTabs(int(m_list.size()));
        // Up to 60 s for all cells to be painted.
        QTRY_VERIFY_WITH_TIMEOUT(allPainted(), 60000);
        for (int c = 0; c < 3; ++c) {
            // Cells count from 0 while host rows count from 1: cell c holds m_list[c], host row c
            // + 1.
            ThumbnailCell* cell = m_view->cells()[size_t(c)];
            QCOMPARE(cell->path(), m_list[c]);
            QVERIFY2(cell->hasPicture(), qPrintable(cell->caption()));
            const QImage picture = cell->picture();
            // The centre pixel's hue against its tint, on the circle: hues 358 and 2 give apart
            // 356, and min(356, 4) = 4 passes.
            const QColor seen = picture.pixelColor(picture.width() / 2, picture.height() / 2);
            const int apart = std::abs(seen.hue() - tintOf(c).hue());
            QVERIFY2(std::min(apart, 360 - apart) <= 6,
                     qPrintable(QStringLiteral("cell %1 hue %2").arg(c).arg(seen.hue())));
        }
        for (const QString& path : m_list) {
            const qint64 mtime = QFileInfo(path).lastModified().toSecsSinceEpoch();
            // Read with the picture's current modification time in seconds; the test takes a
            // non-null result to mean a proper Normal entry is in place.
            const QImage cached = ReadCachedThumbnail(path, mtime, ThumbnailFlavour::Normal);
            QCOMPARE(!cached.isNull(), rebuilt);
        }
        // The pictures themselves are as they were, to the byte and the second.
        for (int i = 0; i < m_list.size(); ++i)
            QVERIFY(fileBytes(m_list[i]) == before[i]);
        // Equal millisecond times show that no picture was written to.
        QCOMPARE(mtimes(), timesBefore);
    }
};

// A full QApplication, since the test shows the view as a widget.
QTEST_MAIN(DamagedThumbnailCacheTest)
#include "damaged_thumbnail_cache_test.moc"
