// Saves onto a full disk: a small tmpfs filled by a filler file. A Pixmoor image window, an
// Inkmoor window and the settings store each say which file could not be written, the old
// file keeps its bytes and the window stays marked as changed. Mounting needs root (as CI
// runs); elsewhere the tests are skipped.

#include "message_box_closer.h"
#include "studio/imaging/frm_image.h"
#include "studio/imaging/image_window_set.h"
#include "studio/shell/command_interpreter.h"
#include "studio/shell/studio.h"
#include "suite/settings_store.h"
#include "textpad/frm_textpad.h"
#include "textpad/textpad_state.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Empty on success; otherwise the program's output or a note that it timed out, which callers keep
// as the reason.
QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Puts stderr in the same stream, so mount's own error message is what comes back.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return program + QStringLiteral(" did not finish");
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString::fromLocal8Bit(process.readAll()).trimmed();
    return {};
}

// A tmpfs of 1 MB mounted on a folder for the life of the object.
class SmallDisk {
public:
    explicit SmallDisk(const QString& folder) : m_folder(folder)
    {
        // Without root nothing is mounted, mounted() stays false and the tests skip with this
        // reason.
        if (::geteuid() != 0) {
            why = QStringLiteral("mounting a small tmpfs needs root");
            return;
        }
        // The folder must exist before mount can use it.
        QDir().mkpath(folder);
        why = Run(QStringLiteral("mount"),
                  {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                   QStringLiteral("size=1m"), QStringLiteral("tmpfs"), folder});
        // Only a successful mount is marked, so the destructor unmounts only what was mounted
        // here.
        m_mounted = why.isEmpty();
    }
    ~SmallDisk()
    {
        // If a plain umount fails, a lazy one (-l) detaches the tmpfs now and frees it once
        // nothing uses it.
        if (m_mounted && !Run(QStringLiteral("umount"), {m_folder}).isEmpty())
            Run(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder});
    }
    bool mounted() const { return m_mounted; }
    // Empty after a successful mount; otherwise the text a test shows when it skips.
    QString why;

    // Takes every byte left, so the next file written there runs out of room.
    bool fill()
    {
        const QByteArray name = QFile::encodeName(m_folder + QStringLiteral("/filler"));
        // Plain open and write, so each write's errno is seen directly, with no buffering between.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray chunk(4096, 'f');
        int error = 0;
        // A short write is not an error, so the loop runs until a write returns -1.
        while (error == 0) {
            if (::write(fd, chunk.constData(), size_t(chunk.size())) < 0)
                error = errno;
        }
        ::close(fd);
        // Only ENOSPC counts as full; any other failure returns false.
        return error == ENOSPC;
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

} // namespace

class FullDiskTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void settingsStoreKeepsTheOldFileAndSaysSo()
    {
        const QString application = QStringLiteral("faultdisk");
        const QString path = ks::SettingsFilePath(application);
        // The tmpfs is mounted on the settings folder itself, so the store writes onto the small
        // disk while this object lives.
        SmallDisk disk(ks::SettingsFolder());
        if (!disk.mounted())
            QSKIP(qPrintable(QStringLiteral("no small disk: ") + disk.why));
        QStringList reported;
        // Collects each reported message; the reporter is cleared again before the test ends.
        ks::SetSettingsSaveReporter([&reported](const QString& message) { reported << message; });
        // 200 characters fit before filling; the 20000 written afterwards cannot.
        const QString before(200, QLatin1Char('a'));
        QVERIFY(ks::SettingsSave(application, QStringLiteral("Place"), QStringLiteral("Value"),
                                 before));
        const QByteArray bytes = ReadAll(path);
        // Filled only after the first save, so the file exists with its old bytes.
        QVERIFY(disk.fill());

        QVERIFY(!ks::SettingsSave(application, QStringLiteral("Place"), QStringLiteral("Value"),
                                  QString(20000, QLatin1Char('b'))));
        // Both the bytes on disk and what SettingsGet reads must still be the old value.
        QCOMPARE(ReadAll(path), bytes);
        QCOMPARE(ks::SettingsGet(application, QStringLiteral("Place"), QStringLiteral("Value")),
                 before);
        // The report may come later than the failed save, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(reported.size(), 1, 10000);
        QVERIFY2(reported.first().contains(path) &&
                     reported.first().contains(QLatin1String("full")),
                 qPrintable(reported.first()));
        ks::SetSettingsSaveReporter({});
        // Only the settings file and the filler remain: nothing temporary is left beside them.
        QCOMPARE(QDir(ks::SettingsFolder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("faultdisk.ini"), QStringLiteral("filler")}));
    }

    void inkmoorKeepsTheOldFileAndItsChangedMark()
    {
        QTemporaryDir dir;
        // Declared after dir, so it is destroyed first and unmounts before the temporary folder is
        // removed.
        SmallDisk disk(dir.filePath(QStringLiteral("disk")));
        if (!disk.mounted())
            QSKIP(qPrintable(QStringLiteral("no small disk: ") + disk.why));
        const QString path = dir.filePath(QStringLiteral("disk/notes.txt"));
        const QByteArray before("first words\n");
        QVERIFY(WriteAll(path, before));
        ink::TextpadState state;
        ink::frmTextpad pad(state);
        pad.show();
        QVERIFY(pad.OpenText(path));
        // OpenText loads in the background; the disk is filled and the text edited only after
        // loading ends.
        QTRY_VERIFY_WITH_TIMEOUT(!pad.isLoading(), 30000);
        QVERIFY(disk.fill());

        pad.activateWindow();
        // The keys below reach the editor's shortcuts only while the window is active.
        QTRY_VERIFY(pad.isActiveWindow());
        // Ctrl+End first, so the typed words go at the end of the text.
        QTest::keyClick(pad.editor(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(pad.editor(), QStringLiteral(" and more"));
        QVERIFY(pad.isChanged());
        QString told;
        // The save shows its message modally, so the key click below does not return until the box
        // closes. This timer, parented to pad, runs inside that box's event loop every 30 ms,
        // records its text, accepts it and stops.
        auto* answer = new QTimer(&pad);
        answer->setInterval(30);
        connect(answer, &QTimer::timeout, [&told, answer] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                told = box->text();
                box->accept();
                answer->stop();
            }
        });
        answer->start();
        QTest::keyClick(pad.editor(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!told.isEmpty(), 30000);
        QVERIFY2(told.contains(path) && told.contains(QLatin1String("No space left")),
                 qPrintable(told));
        // After the failed save the old bytes remain, the window is still changed, saving is still
        // offered and no temporary file is left.
        QCOMPARE(ReadAll(path), before);
        QVERIFY(pad.isChanged());
        QVERIFY(pad.action(QStringLiteral("mnuSave"))->isEnabled());
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("filler"), QStringLiteral("notes.txt")}));
    }

    void pixmoorImageWindowKeepsTheOldFileAndItsChangedMark()
    {
        QTemporaryDir dir;
        SmallDisk disk(dir.filePath(QStringLiteral("disk")));
        if (!disk.mounted())
            QSKIP(qPrintable(QStringLiteral("no small disk: ") + disk.why));
        // Noise, so the flipped picture needs room of its own.
        QImage scene(120, 90, QImage::Format_RGB32);
        for (int y = 0; y < scene.height(); ++y)
            for (int x = 0; x < scene.width(); ++x)
                scene.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) % 256));
        const QString path = dir.filePath(QStringLiteral("disk/scene.png"));
        QVERIFY(scene.save(path));
        const QByteArray before = ReadAll(path);

        pixmoor::StudioState state;
        // The message boxes' texts collected here are read below for the error message.
        testing::MessageBoxCloser boxes;
        auto studio = std::make_unique<pixmoor::Studio>(state, nullptr, QString());
        studio->StartStudio();
        pixmoor::frmImage* window = studio->imageWindows().create();
        QVERIFY(window);
        window->show();
        window->OpenFile(path);
        // The tag holds the path of the opened file.
        QCOMPARE(window->tag(), path);
        studio->interpreter().ExecuteCommand(QStringLiteral("effect:flip"));
        // The "S_" prefix in the caption is what the test takes as the changed mark; the flip may
        // finish later, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(window->caption(), QStringLiteral("S_scene.png"), 15000);
        QVERIFY(disk.fill());

        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
        // "&Save Image" writes the window's own file.
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.texts.isEmpty(), 30000);
        const QString told = boxes.texts.first();
        QVERIFY2(told.contains(path) && told.contains(QLatin1String("No space left")),
                 qPrintable(told));
        QCOMPARE(ReadAll(path), before);
        // After the failed save the caption keeps its changed mark and the tag still names the
        // same file.
        QCOMPARE(window->caption(), QStringLiteral("S_scene.png"));
        QCOMPARE(window->tag(), path);
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("filler"), QStringLiteral("scene.png")}));
        state.SkipSavePrompts = true; // no questions while the test tidies up
        // Destroys the studio and its windows now, with save prompts off, while the disk is still
        // mounted.
        studio.reset();
    }
};

QTEST_MAIN(FullDiskTest)
#include "full_disk_test.moc"
