#include "test_files.h"
#include "textpad/line_groups.h"
#include "textpad/page_formatter.h"
#include "textpad/text_file.h"
#include "textpad/undo_recorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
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

    // Each file decodes to the text the editor shows, and that text, handed through a real
    // editor and written back unchanged, gives the file's bytes again: encoding, mark, every
    // line's own ending and any stray bytes after the last whole character.
    void decodeAndWriteBack_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<bool>("mark");
        QTest::addColumn<LineEnding>("common");
        const QString cafe = QStringLiteral("caf\u00e9\n2\u00a0\u20ac");
        QTest::newRow("utf-8, LF") << QByteArray("caf\xc3\xa9\n2\xc2\xa0\xe2\x82\xac") << cafe
                                   << QByteArray("UTF-8") << false << LineEnding::Lf;
        QTest::newRow("utf-8, CRLF") << QByteArray("one\r\ntwo\r\n") << QStringLiteral("one\ntwo\n")
                                     << QByteArray("UTF-8") << false << LineEnding::CrLf;
        QTest::newRow("utf-8, CR") << QByteArray("one\rtwo") << QStringLiteral("one\ntwo")
                                   << QByteArray("UTF-8") << false << LineEnding::Cr;
        QTest::newRow("CR LF and LF mixed, a tie goes to the first")
            << QByteArray("one\r\ntwo\nthree\r\nfour\n")
            << QStringLiteral("one\ntwo\nthree\nfour\n") << QByteArray("UTF-8") << false
            << LineEnding::CrLf;
        QTest::newRow("stray CR ending the first line")
            << QByteArray("one\rtwo\nthree\n") << QStringLiteral("one\ntwo\nthree\n")
            << QByteArray("UTF-8") << false << LineEnding::Lf;
        QTest::newRow("LF CR is two breaks")
            << QByteArray("a\n\rb\r\r\n") << QStringLiteral("a\n\nb\n\n") << QByteArray("UTF-8")
            << false << LineEnding::Cr;
        QTest::newRow("characters the editor also breaks lines at")
            << QByteArray("a\xe2\x80\xa9"
                          "b\xef\xb7\x90"
                          "c\xef\xb7\x91"
                          "d\xe2\x80\xa8"
                          "e\nf\n")
            << QStringLiteral("a\nb\nc\nd\ne\nf\n") << QByteArray("UTF-8") << false
            << LineEnding::Lf;
        QTest::newRow("utf-8 with mark")
            << QByteArray("\xef\xbb\xbfhi\r\n") << QStringLiteral("hi\n") << QByteArray("UTF-8")
            << true << LineEnding::CrLf;
        QTest::newRow("utf-8 mark twice: the second is text")
            << QByteArray("\xef\xbb\xbf\xef\xbb\xbfhi") << QStringLiteral("\ufeffhi")
            << QByteArray("UTF-8") << true << LineEnding::Lf;
        QTest::newRow("utf-8 mark before bytes that are not utf-8")
            << QByteArray("\xef\xbb\xbf"
                          "caf\xe9")
            << QStringLiteral("\u00ef\u00bb\u00bfcaf\u00e9") << QByteArray("windows-1252") << false
            << LineEnding::Lf;
        QTest::newRow("utf-16 LE with mark")
            << QByteArray("\xff\xfeh\0i\0\r\0\n\0\xe9\0", 12) << QStringLiteral("hi\n\u00e9")
            << QByteArray("UTF-16LE") << true << LineEnding::CrLf;
        QTest::newRow("utf-16 LE with an odd last byte")
            << QByteArray("\xff\xfeh\0\r\0\n\0i\0\n\0!", 13) << QStringLiteral("h\ni\n")
            << QByteArray("UTF-16LE") << true << LineEnding::CrLf;
        QTest::newRow("utf-16 BE with mark")
            << QByteArray("\xfe\xff\0h\0i", 6) << QStringLiteral("hi") << QByteArray("UTF-16BE")
            << true << LineEnding::Lf;
        QTest::newRow("utf-32 LE with mark and two stray bytes")
            << QByteArray("\xff\xfe\0\0h\0\0\0ab", 10) << QStringLiteral("h")
            << QByteArray("UTF-32LE") << true << LineEnding::Lf;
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
        QVERIFY2(decoded.isText(), qPrintable(decoded.notText));
        QCOMPARE(decoded.text, text);
        QTEST(decoded.format.encoding, "encoding");
        QTEST(decoded.format.byteOrderMark, "mark");
        QTEST(decoded.format.lineEndings.common, "common");
        QPlainTextEdit editor;
        editor.setPlainText(decoded.text);
        const ink::EncodedText encoded = ink::EncodeText(ink::EditorText(&editor), decoded.format);
        QVERIFY(encoded.keptEncoding);
        QCOMPARE(encoded.bytes, bytes);
    }

    // No byte has no meaning in Windows-1252 as Qt reads it: a file of every byte but NUL
    // opens and is written back as it was.
    void everyByteButNulIsKept()
    {
        QByteArray bytes;
        for (int byte = 1; byte < 256; ++byte)
            bytes += char(byte);
        const ink::DecodedText decoded = ink::DecodeText(bytes);
        QCOMPARE(decoded.format.encoding, QByteArray("windows-1252"));
        QCOMPARE(ink::EncodeText(decoded.text, decoded.format).bytes, bytes);
    }

    // What is not text is not opened, with the reason, so a save cannot spoil it.
    void notTextIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("reason");
        QTest::newRow("NUL bytes")
            << QByteArray("PK\3\4\0\0\x08\0text\r\n", 14) << QByteArray() << "it holds NUL bytes";
        QTest::newRow("utf-16 holding a NUL character") << QByteArray("\xff\xfe"
                                                                      "a\0\0\0b\0",
                                                                      8)
                                                        << QByteArray() << "it holds NUL bytes";
        QTest::newRow("invalid in utf-8 and in the locale's charset")
            << QByteArray("a\xfd") << QByteArray("ja_JP.Shift_JIS")
            << "not valid in UTF-8 or Shift_JIS";
    }
    void notTextIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, locale);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        qputenv("LC_ALL", locale);
        const ink::ReadResult read = ink::ReadTextFile(path);
        qputenv("LC_ALL", "");
        QVERIFY(!read.ok);
        QVERIFY2(read.error.contains(reason), qPrintable(read.error));
    }

    // A save after edits: lines kept or edited within keep their own ending; breaks the edit
    // made take the file's commonest one.
    void editedLinesKeepTheirEndings_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("a line edited within") << QByteArray("a\r\nb\nc\r\n") << "a\nB!\nc\n"
                                              << QByteArray("a\r\nB!\nc\r\n");
        QTest::newRow("a line added at the end") << QByteArray("a\r\nb\nc\r\n") << "a\nb\nc\nd\n"
                                                 << QByteArray("a\r\nb\nc\r\nd\r\n");
        QTest::newRow("a line split: its first part's break is new")
            << QByteArray("ab\nc\r\nd\r\n") << "a\nb\nc\nd\n"
            << QByteArray("a\r\nb\nc\r\nd\r\n");
        QTest::newRow("two lines joined keep the second one's break")
            << QByteArray("a\r\nb\nc\r\nd\r\n") << "a\nbc\nd\n"
            << QByteArray("a\r\nbc\r\nd\r\n");
        QTest::newRow("a line deleted") << QByteArray("a\nb\r\nc\n") << "a\nc\n"
                                        << QByteArray("a\nc\n");
        QTest::newRow("paragraph separators stay") << QByteArray("a\xe2\x80\xa9"
                                                                 "b\nc\xe2\x80\xa9")
                                                   << "a\nb!\nc\n"
                                                   << QByteArray("a\xe2\x80\xa9"
                                                                 "b!\nc\xe2\x80\xa9");
        // Far apart, one edit adds a line and another removes one: matched line by line,
        // the lines between keep their endings instead of shifting by one.
        QByteArray file;
        QByteArray saved;
        QStringList edited;
        for (int i = 0; i < 200; ++i) {
            const QByteArray line = "line " + QByteArray::number(i);
            const QByteArray ending = i % 3 == 0 ? "\n" : "\r\n";
            file += line + ending;
            if (i == 190)
                continue;
            saved += line + ending;
            edited << QString::fromLatin1(line);
            if (i == 10) {
                saved += "new\r\n";
                edited << QStringLiteral("new");
            }
        }
        QTest::newRow("a line added near the top, one removed near the end")
            << file << edited.join(QLatin1Char('\n')) + QLatin1Char('\n') << saved;
    }
    void editedLinesKeepTheirEndings()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, edited);
        const ink::DecodedText decoded = ink::DecodeText(file);
        ink::TextFormat format = decoded.format;
        format.lineEndings =
            ink::CarryLineEndings(decoded.text, decoded.format.lineEndings, edited);
        QTEST(ink::EncodeText(edited, format).bytes, "saved");
    }

    // A line of thousands of characters is shown in pieces of at most kLongLine, the breaks
    // between them written as nothing; a break typed into it takes the file's ending.
    void longLinesAreShownInPieces_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray words;
        while (words.size() < 20000)
            words += "some words of a long line ";
        QByteArray surrogates;
        while (surrogates.size() < 40000)
            surrogates += "x\xF0\x9F\x98\x80"; // a letter and a character past the plane
        QTest::newRow("words, LF file") << words + "\nshort\n" + words;
        QTest::newRow("no spaces, CR LF file")
            << "a\r\n" + QByteArray(ink::kLongLine * 3 + 5, 'q') + "\r\nb\r\n";
        QTest::newRow("pairs across the cut") << surrogates;
        QTest::newRow("mixed endings") << "x\r\n" + words + "\ny\r\n";
        QTest::newRow("one character over, last, after many short lines")
            << QByteArray("ab\n").repeated(3000) + QByteArray(ink::kLongLine + 1, 'q');
    }

    void linesUpToTheLimitStayWhole()
    {
        const QByteArray bytes = QByteArray("ab\n").repeated(3000) +
                                 QByteArray(ink::kLongLine, 'q') + "\n" +
                                 QByteArray(ink::kLongLine, 'r');
        QCOMPARE(ink::DecodeText(bytes).text, QString::fromLatin1(bytes));
    }
    void longLinesAreShownInPieces()
    {
        QFETCH(QByteArray, bytes);
        const ink::DecodedText decoded = ink::DecodeText(bytes);
        QVERIFY(decoded.isText());
        for (const QString& line : decoded.text.split(QLatin1Char('\n'))) {
            QVERIFY(line.size() <= ink::kLongLine);
            QVERIFY(line.isEmpty() || !line.back().isHighSurrogate());
        }
        QCOMPARE(ink::EncodeText(decoded.text, decoded.format).bytes, bytes);
        QCOMPARE(decoded.format.lineEndings.common == ink::LineEnding::Soft, false);
        // Enter pressed in the middle of the first long line's first piece.
        constexpr qsizetype at = 21;
        QString edited = decoded.text;
        edited.insert(at, QLatin1Char('\n'));
        ink::TextFormat format = decoded.format;
        format.lineEndings =
            ink::CarryLineEndings(decoded.text, decoded.format.lineEndings, edited);
        QByteArray expected = bytes;
        const bool crlf = bytes.count("\r\n") * 2 > bytes.count('\n');
        expected.insert(ink::EncodeText(decoded.text.left(at), decoded.format).bytes.size(),
                        crlf ? "\r\n" : "\n");
        QCOMPARE(ink::EncodeText(edited, format).bytes, expected);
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
        format.lineEndings.common = LineEnding::CrLf;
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

    // A large file is read as UTF-8 a part at a time; whatever its bytes, the result is the
    // one reading it whole gives: characters cut by a part's end, a late byte that is not
    // UTF-8, a late NUL, a mark, another encoding asked for.
    void largeFileReadsAsWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("preferred");
        QByteArray mixed;
        while (mixed.size() < 9 * 1024 * 1024) // 1, 2, 3 and 4 bytes a character, odd lengths
            mixed += "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 line\r\n";
        QTest::newRow("characters across the parts") << mixed << QByteArray();
        QTest::newRow("a byte that is not UTF-8 at the end") << mixed + "\xe9" << QByteArray();
        QByteArray withNul = mixed;
        withNul[withNul.size() - 100] = '\0';
        QTest::newRow("NUL near the end") << withNul << QByteArray();
        QTest::newRow("UTF-8 mark") << "\xef\xbb\xbf" + mixed << QByteArray();
        // Plain LF lines but for one other break late in the file.
        QByteArray plain;
        while (plain.size() < 9 * 1024 * 1024)
            plain += "a plain line of a plain file\n";
        for (const char* other : {"\r", "\xe2\x80\xa8", "\xe2\x80\xa9", "\xef\xb7\x90"}) {
            QByteArray late = plain;
            late.insert(late.size() - 10, other);
            QTest::newRow(qPrintable(QStringLiteral("one %1 late in LF lines")
                                         .arg(QString::fromLatin1(QByteArray(other).toHex()))))
                << late << QByteArray();
        }
        QTest::newRow("another encoding asked for") << mixed << QByteArray("windows-1252");
    }
    void largeFileReadsAsWhole()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, preferred);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("large.txt"));
        testfiles::WriteFile(path, bytes);
        const ink::ReadResult read = ink::ReadTextFile(path, preferred);
        const ink::DecodedText whole = ink::DecodeText(bytes, preferred);
        QCOMPARE(read.ok, whole.isText());
        QCOMPARE(read.decoded.notText, whole.notText);
        QCOMPARE(read.decoded.format, whole.format);
        QVERIFY(read.decoded.text == whole.text);
    }

    // A plain file that gives no size (the kernel's own files) is still read to its end.
    void fileWithoutASizeIsReadWhole()
    {
        const QString path = QStringLiteral("/proc/self/status");
        QCOMPARE(QFileInfo(path).size(), 0);
        const ink::ReadResult read = ink::ReadTextFile(path);
        QVERIFY2(read.ok, qPrintable(read.error));
        QVERIFY(read.decoded.text.startsWith(QLatin1String("Name:")));
        QVERIFY(read.decoded.text.contains(QLatin1String("VmRSS:")));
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

    // Lines gathered into paragraphs of at most kGroupChars: the editor holds the same text,
    // a longer line stays on its own, a closing break stays a paragraph break, and the counts
    // say how many lines each paragraph holds.
    void gatheredLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("lines");
        const QString line99 = QString(99, QLatin1Char('a')) + QLatin1Char('\n'); // 100 chars
        const QString longLine = QString(ink::kGroupChars + 1, QLatin1Char('b'));
        QTest::newRow("empty") << QString() << QList<int>{1};
        QTest::newRow("one line, no break") << QStringLiteral("abc") << QList<int>{1};
        QTest::newRow("short lines, closing break")
            << QStringLiteral("a\nb\nc\n") << QList<int>{3, 1};
        QTest::newRow("fills a paragraph exactly")
            << line99.repeated(20) + QString(48, QLatin1Char('c')) << QList<int>{21};
        QTest::newRow("one character over")
            << line99.repeated(20) + QString(49, QLatin1Char('c')) << QList<int>{20, 1};
        QTest::newRow("a long line alone")
            << QStringLiteral("x\n") + longLine + QStringLiteral("\ny\nz") << QList<int>{1, 1, 2};
    }
    void gatheredLines()
    {
        QFETCH(QString, text);
        QString gathered = text;
        const std::vector<int> lines = ink::GatherLines(gathered);
        QTEST(QList<int>(lines.begin(), lines.end()), "lines");
        QCOMPARE(ink::SelectionText(gathered), text);
        QCOMPARE(gathered.endsWith(QChar::LineSeparator), false);
        for (const QString& paragraph : gathered.split(QLatin1Char('\n')))
            QVERIFY(paragraph.size() <= ink::kGroupChars ||
                    !paragraph.contains(QChar::LineSeparator));
        QPlainTextEdit editor;
        ink::InsertGathered(editor.document(), 0, text);
        QCOMPARE(ink::EditorText(&editor), text);
        QCOMPARE(editor.document()->lineCount(), int(text.count(QLatin1Char('\n'))) + 1);
    }

    // The editor hands back what it was given: no-break spaces and tabs intact.
    void editorKeepsTheText()
    {
        QPlainTextEdit editor;
        const QString text = QStringLiteral("a\u00a0b\tc\n\nlast");
        editor.setPlainText(text);
        QCOMPARE(ink::EditorText(&editor), text);
    }
};

QTEST_MAIN(TextFileTest)
#include "text_file_test.moc"
