#include "textpad/text_file.h"
#include "textpad/undo_recorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <sys/stat.h>

using ink::LineEnding;

Q_DECLARE_METATYPE(ink::LineEnding)

class TextFileTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Bytes that are not UTF-8 fall back to the locale's charset; a UTF-8 locale
        // falls back further to Windows-1252.
        qputenv("LC_ALL", "");
        qputenv("LC_CTYPE", "");
        qputenv("LANG", "C.UTF-8");
    }

    // Each file decodes to the expected text and is written back byte for byte.
    void decodeAndWriteBack_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<bool>("mark");
        QTest::addColumn<LineEnding>("ending");
        const QString cafe = QStringLiteral("caf\u00e9\n2\u00a0\u20ac");
        QTest::newRow("utf-8, LF") << QByteArray("caf\xc3\xa9\n2\xc2\xa0\xe2\x82\xac") << cafe
                                   << QByteArray("UTF-8") << false << LineEnding::Lf;
        QTest::newRow("utf-8, CRLF") << QByteArray("one\r\ntwo\r\n") << QStringLiteral("one\ntwo\n")
                                     << QByteArray("UTF-8") << false << LineEnding::CrLf;
        QTest::newRow("utf-8, CR") << QByteArray("one\rtwo") << QStringLiteral("one\ntwo")
                                   << QByteArray("UTF-8") << false << LineEnding::Cr;
        QTest::newRow("utf-8 with mark")
            << QByteArray("\xef\xbb\xbfhi\r\n") << QStringLiteral("hi\n") << QByteArray("UTF-8")
            << true << LineEnding::CrLf;
        QTest::newRow("utf-16 LE with mark")
            << QByteArray("\xff\xfeh\0i\0\r\0\n\0\xe9\0", 12) << QStringLiteral("hi\n\u00e9")
            << QByteArray("UTF-16LE") << true << LineEnding::CrLf;
        QTest::newRow("utf-16 BE with mark")
            << QByteArray("\xfe\xff\0h\0i", 6) << QStringLiteral("hi") << QByteArray("UTF-16BE")
            << true << LineEnding::Lf;
        QTest::newRow("utf-32 LE with mark")
            << QByteArray("\xff\xfe\0\0h\0\0\0", 8) << QStringLiteral("h") << QByteArray("UTF-32LE")
            << true << LineEnding::Lf;
        QTest::newRow("windows-1252 under a utf-8 locale")
            << QByteArray("caf\xe9 \x80\r\n") << QStringLiteral("caf\u00e9 \u20ac\n")
            << QByteArray("windows-1252") << false << LineEnding::CrLf;
        QTest::newRow("empty file")
            << QByteArray() << QString() << QByteArray("UTF-8") << false << LineEnding::Lf;
    }
    void decodeAndWriteBack()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const ink::DecodedText decoded = ink::DecodeText(bytes);
        QCOMPARE(decoded.text, text);
        QTEST(decoded.format.encoding, "encoding");
        QTEST(decoded.format.byteOrderMark, "mark");
        QTEST(decoded.format.lineEnding, "ending");
        const ink::EncodedText encoded = ink::EncodeText(decoded.text, decoded.format);
        QVERIFY(encoded.keptEncoding);
        QCOMPARE(encoded.bytes, bytes);
    }

    void localeCharsetIsTheFallback()
    {
        qputenv("LC_ALL", "de_DE.ISO-8859-15@euro");
        const ink::DecodedText decoded = ink::DecodeText(QByteArray("\xa4 \xe9"));
        qputenv("LC_ALL", "");
        QCOMPARE(decoded.format.encoding, QByteArray("ISO-8859-15"));
        QCOMPARE(decoded.text, QStringLiteral("\u20ac \u00e9"));
    }

    // Text the file's encoding cannot hold is written as UTF-8 rather than lost.
    void unencodableTextBecomesUtf8()
    {
        ink::TextFormat format;
        format.encoding = "windows-1252";
        format.lineEnding = LineEnding::CrLf;
        const ink::EncodedText encoded = ink::EncodeText(QStringLiteral("\u65e5\n"), format);
        QVERIFY(!encoded.keptEncoding);
        QCOMPARE(encoded.bytes, QByteArray("\xe6\x97\xa5\r\n"));
    }

    void missingFileIsAnError()
    {
        QTemporaryDir dir;
        const ink::ReadResult read = ink::ReadTextFile(dir.filePath(QStringLiteral("none.txt")));
        QVERIFY(!read.ok);
        QVERIFY(!read.error.isEmpty());
    }

    // Devices, pipes and folders are refused at once: reading /dev/zero would never end and
    // a pipe nobody writes to would block the window for good.
    void onlyPlainFilesAreRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("endless device") << "device";
        QTest::newRow("pipe without a writer") << "pipe";
        QTest::newRow("folder") << "folder";
    }
    void onlyPlainFilesAreRead()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path = dir.path();
        if (kind == QLatin1String("device")) {
            path = QStringLiteral("/dev/zero");
        } else if (kind == QLatin1String("pipe")) {
            path = dir.filePath(QStringLiteral("pipe"));
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        }
        const ink::ReadResult read = ink::ReadTextFile(path);
        QVERIFY(!read.ok);
        QVERIFY(!read.error.isEmpty());
    }

    void unwritablePlaceIsAnError()
    {
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("plain-file"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A "folder" that is a file cannot hold the text, whoever runs the test.
        const ink::WriteResult written =
            ink::WriteTextFile(blocker + QStringLiteral("/note.txt"), QStringLiteral("x"), {});
        QVERIFY(!written.ok);
        QVERIFY(!written.error.isEmpty());
    }

    // The editor hands back what it was given: no-break spaces and tabs intact.
    void editorKeepsTheText()
    {
        QTextEdit editor;
        const QString text = QStringLiteral("a\u00a0b\tc\n\nlast");
        editor.setPlainText(text);
        QCOMPARE(ink::EditorText(&editor), text);
    }
};

QTEST_MAIN(TextFileTest)
#include "text_file_test.moc"
