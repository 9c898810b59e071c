/*
 * Table-driven checks of the command-text helpers. SplitMarked returns the text between the first
 * two occurrences of a case-sensitive marker, or empty when there is no such pair.
 * ParseCommandText takes a text as a command only when it opens with the %cmd% marker, reading the
 * word from the %cmd% pair and the path from an %img% pair; any other text is all path.
 * CommandLineBytes joins arguments with spaces as UTF-8.
 */
#include "suite/command_text.h"

#include <QTest>

class CommandTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splitMarked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("expected");
        const QString cmd = QStringLiteral("%cmd%");
        const QString img = QStringLiteral("%img%");
        QTest::newRow("word") << "%cmd%exit%cmd%" << cmd << "exit";
        QTest::newRow("no image in word") << "%cmd%exit%cmd%" << img << "";
        QTest::newRow("wrapped path, cmd")
            << "%cmd%%img%/m/a.mp3%img%%cmd%" << cmd << "%img%/m/a.mp3%img%";
        QTest::newRow("wrapped path, img") << "%cmd%%img%/m/a.mp3%img%%cmd%" << img << "/m/a.mp3";
        // The second "%cmd%" would have to reuse the first one's closing '%', but the closing
        // marker is looked for only after the opening one ends, so none is found.
        QTest::newRow("overlapping markers") << "%cmd%cmd%" << cmd << "";
        // An opening marker with no closing one gives empty, not the rest of the text.
        QTest::newRow("one marker") << "%cmd%exit" << cmd << "";
        QTest::newRow("empty between") << "%cmd%%cmd%" << cmd << "";
        QTest::newRow("upper case is no marker") << "%CMD%exit%CMD%" << cmd << "";
        // Only the first pair counts, so the third marker and the "b" before it are ignored.
        QTest::newRow("first two of three") << "%img%a%img%b%img%" << img << "a";
        QTest::newRow("empty text") << "" << cmd << "";
        // Looking for %img% passes over the %cmd% pair, and the space inside the path is kept.
        QTest::newRow("word and path")
            << "%cmd%selectimg%cmd%%img%/p/x y.png%img%" << img << "/p/x y.png";
    }
    void splitMarked()
    {
        QFETCH(QString, text);
        QFETCH(QString, marker);
        QFETCH(QString, expected);
        QCOMPARE(ks::SplitMarked(text, marker), expected);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isCommand");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("path");
        QTest::newRow("path") << "/pics/a.jpg" << false << ""
                              << "/pics/a.jpg";
        // Markers are case-sensitive, so upper-case ones leave the whole text as a path rather
        // than a command.
        QTest::newRow("upper markers are a path") << "%CMD%exit%CMD%" << false << ""
                                                  << "%CMD%exit%CMD%";
        QTest::newRow("word") << "%cmd%exit%cmd%" << true << "exit"
                              << "";
        QTest::newRow("word and path") << "%cmd%open%cmd%%img%/a b.png%img%" << true << "open"
                                       << "/a b.png";
        // The %cmd% marker must open the text; one further in makes the whole text a path, word
        // empty.
        QTest::newRow("path not at start") << "x%cmd%exit%cmd%" << false << ""
                                           << "x%cmd%exit%cmd%";
    }
    void parse()
    {
        QFETCH(QString, text);
        const ks::CommandText parsed = ks::ParseCommandText(text);
        QTEST(parsed.isCommand, "isCommand");
        QTEST(parsed.word, "word");
        QTEST(parsed.path, "path");
    }

    void commandLineBytes()
    {
        // No arguments give a single NUL byte rather than an empty array; the last check shows
        // IsEmptyStartText accepts that byte read back as a string.
        QCOMPARE(ks::CommandLineBytes({}), QByteArray(1, '\0'));
        QCOMPARE(ks::CommandLineBytes({QStringLiteral("/my pics/å.jpg")}),
                 QStringLiteral("/my pics/å.jpg").toUtf8());
        // Arguments are joined with single spaces and not quoted, so "b c" gives the same bytes as
        // two separate arguments "b" and "c".
        QCOMPARE(ks::CommandLineBytes({QStringLiteral("a"), QStringLiteral("b c")}),
                 QByteArray("a b c"));
        QVERIFY(ks::IsEmptyStartText(QString::fromUtf8(ks::CommandLineBytes({}))));
    }
};

QTEST_GUILESS_MAIN(CommandTextTest)
#include "command_text_test.moc"
