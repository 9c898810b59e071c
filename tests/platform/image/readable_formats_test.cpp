// The one list of picture patterns: the studio's 23 first, then each newer format exactly
// when the decoders read it. A sample of each is made by the vips tool and decoded by the
// suite; a format the installed encoders cannot write is left unjudged.
#include "imaging_fixtures.h"
#include "platform/image/codec.h"
#include "platform/image/readable_formats.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace ks::platform;

class ReadableFormatsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // The vips tool's copy of a small picture into the format; false when it cannot write it.
    bool makeSample(const QString& path)
    {
        const QString source = m_dir.filePath(QStringLiteral("source.png"));
        if (!QFile::exists(source) && !fixtures::TwoTone(24, 16).save(source))
            return false;
        QProcess vips;
        vips.start(QStringLiteral("vips"), {QStringLiteral("copy"), source, path});
        return vips.waitForFinished(60000) && vips.exitStatus() == QProcess::NormalExit &&
               vips.exitCode() == 0 && QFileInfo(path).size() > 0;
    }

private Q_SLOTS:
    void theStudiosOwnComeFirst()
    {
        const QStringList patterns = ReadableImagePatterns();
        QVERIFY(patterns.size() >= 23);
        QCOMPARE(patterns.mid(0, 3), (QStringList{"*.jpg", "*.jpeg", "*.jpe"}));
        QCOMPARE(patterns.at(22), QStringLiteral("*.ico"));
        QCOMPARE(patterns.mid(23), ModernImagePatterns());
        QCOMPARE(QStringList(patterns).removeDuplicates(), 0);
    }

    void newerFormatsListedExactlyWhenRead_data()
    {
        QTest::addColumn<QString>("extension");
        for (const char* extension : {"webp", "avif", "heic", "heif", "jxl"})
            QTest::newRow(extension) << QString::fromLatin1(extension);
    }
    void newerFormatsListedExactlyWhenRead()
    {
        QFETCH(QString, extension);
        const QString path = m_dir.filePath(QStringLiteral("sample.") + extension);
        if (!makeSample(path))
            QSKIP("the vips tool cannot write this format here");
        const bool read = DecodeImageFile(path).ok();
        const QString pattern = QStringLiteral("*.") + extension;
        QCOMPARE(ReadableImagePatterns().contains(pattern), read);
        QCOMPARE(ModernImagePatterns().contains(pattern), read);
        // The name matches its pattern whatever its letter case.
        QCOMPARE(MatchesImagePattern(QStringLiteral("PHOTO.") + extension.toUpper(),
                                     ReadableImagePatterns()),
                 read);
    }

    void aFolderListsItsPicturesInNaturalOrder()
    {
        QTemporaryDir folder;
        for (const char* name : {"img10.png", "IMG3.jpg", "img2.png", "notes.txt", "x.png.bak"})
            QVERIFY(
                fixtures::TwoTone(8, 8).save(folder.filePath(QString::fromLatin1(name)), "PNG"));
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub.png")));
        QCOMPARE(ImageFolderNames(folder.path()),
                 (QStringList{"img2.png", "IMG3.jpg", "img10.png"}));
        QVERIFY(ImageFolderNames(folder.filePath(QStringLiteral("gone"))).isEmpty());
    }
};

QTEST_GUILESS_MAIN(ReadableFormatsTest)
#include "readable_formats_test.moc"
