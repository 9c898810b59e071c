// What works from the file viewer's lists, without a window: the slide show's order and
// waits on a clock of the test's own, the audio list's steps, the finder's walk over a real
// tree, and the list export's templates.
#include "studio/browsing/file_finder.h"
#include "studio/browsing/find_walk.h"
#include "studio/browsing/list_export.h"
#include "studio/browsing/slide_show_rules.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <numeric>
#include <unistd.h>

using namespace pixmoor;

namespace {

// Creates an empty file, or truncates an existing one; a failed open records a test failure but
// returns only from this helper, so the calling test goes on.
void touch(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Returns the whole file decoded as UTF-8, or an empty string when it cannot be opened, so a
// missing file shows up as a content mismatch.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The slide show's timer on a clock the test moves: ticks fall due interval() after the
// last start or tick, as they do with the window's QTimer.
struct TestClock {
    // Holds a reference to the timer, so the timer must outlive the clock; each test builds both
    // on its own stack.
    explicit TestClock(SlideShowTimer& timer) : show(timer) {}
    SlideShowTimer& show;
    // Milliseconds since the test began; only start, pause and runTo move it.
    int now = 0;
    // Time of the next tick, always taken from interval() at the moment of the last start, pause
    // or tick.
    int due = 0;
    // Row the timer is told is selected; -1 until a tick returns a row above 0.
    int selected = -1;
    QList<int> tickTimes;
    QList<int> rows;

    void start()
    {
        show.start();
        due = now + show.interval();
    }
    void pause()
    {
        // A pause while the show is stopped leaves both the timer and the due time as they were,
        // which slideShowOrderAndWaits relies on before its start.
        if (!show.running())
            return;
        show.pause();
        // The timer's interval right after a pause can be longer than the speed: at speed 1000 a
        // pause at 2500 puts the next tick at 6501, a wait of 4001.
        due = now + show.interval();
    }
    // Fires every tick due at or before end in order, then leaves now at end even if the last tick
    // came earlier, so a later pause counts from end.
    void runTo(int end, int rowCount)
    {
        // Checking running() on each pass stops ticking as soon as the timer stops.
        while (show.running() && due <= end) {
            now = due;
            const int row = show.tick(rowCount, selected);
            tickTimes << now;
            rows << row;
            // A returned 0 (as for an empty list) leaves the selection alone, so the next tick
            // still steps from the last real row.
            if (row > 0)
                selected = row;
            // The wait is read again after each tick, which is how a long post-pause wait drops
            // back to the speed: 6501 is followed by 7501.
            due = now + show.interval();
        }
        now = end;
    }
};

} // namespace

class SlidesRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows are 1-based, with -1 for no selection; each row gives the expected slide step, next
    // song and previous song.
    void stepRows_data()
    {
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("slide");
        QTest::addColumn<int>("nextSong");
        QTest::addColumn<int>("previousSong");
        QTest::newRow("empty list") << 0 << -1 << 0 << 0 << 0;
        QTest::newRow("nothing selected starts at row 1") << 5 << -1 << 1 << 1 << 1;
        QTest::newRow("middle row") << 5 << 3 << 4 << 4 << 2;
        QTest::newRow("first row") << 5 << 1 << 2 << 2 << 5;
        QTest::newRow("last row wraps") << 5 << 5 << 1 << 1 << 4;
        // A selection beyond the list goes forward to row 1 and back to the last row, 5.
        QTest::newRow("past the end") << 5 << 9 << 1 << 1 << 5;
        QTest::newRow("one row selects it again") << 1 << 1 << 1 << 1 << 1;
        QTest::newRow("one row, nothing selected") << 1 << -1 << 1 << 1 << 1;
    }
    void stepRows()
    {
        QFETCH(int, rowCount);
        QFETCH(int, selected);
        QFETCH(int, slide);
        QFETCH(int, nextSong);
        QFETCH(int, previousSong);
        QCOMPARE(NextSlideRow(rowCount, selected), slide);
        QCOMPARE(NextAudioRow(rowCount, selected), nextSong);
        QCOMPARE(PreviousAudioRow(rowCount, selected), previousSong);
    }

    // Each row count is tried with three seeds, so a pass cannot rest on a single lucky order.
    void shuffleShowsEachRowOncePerRound_data()
    {
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<quint32>("seed");
        for (const int rows : {1, 2, 3, 7, 40}) {
            for (const quint32 seed : {1u, 2u, 77u})
                QTest::addRow("%d rows, seed %u", rows, seed) << rows << seed;
        }
    }
    // Draws four rounds of rowCount picks from one shuffle, and sorts each round to check it is
    // exactly 1..rowCount, every row once.
    void shuffleShowsEachRowOncePerRound()
    {
        QFETCH(int, rowCount);
        QFETCH(quint32, seed);
        SlideShuffle order(seed);
        QList<int> all;
        for (int round = 0; round < 4; ++round) {
            QList<int> rows;
            for (int i = 0; i < rowCount; ++i)
                rows << order.next(rowCount);
            QList<int> sorted = rows;
            std::sort(sorted.begin(), sorted.end());
            // Builds the list 1, 2, ..., rowCount to compare each sorted round against.
            QList<int> expected(rowCount);
            std::iota(expected.begin(), expected.end(), 1);
            QCOMPARE(sorted, expected);
            all += rows;
        }
        // No picture twice running, also where one round meets the next.
        for (qsizetype i = 1; rowCount > 1 && i < all.size(); ++i)
            QVERIFY2(all[i] != all[i - 1], qPrintable(QString::number(i)));
        // A list that changed its length starts a round of its own; an empty one shows nothing.
        QList<int> shorter;
        // One more pick at the old length starts a fifth round, and the two picks at length 2 that
        // follow must still be rows 1 and 2, each once.
        order.next(rowCount);
        for (int i = 0; i < 2; ++i)
            shorter << order.next(2);
        std::sort(shorter.begin(), shorter.end());
        QCOMPARE(shorter, (QList<int>{1, 2}));
        // With no rows the shuffle gives 0, the same no-row value the step functions give.
        QCOMPARE(order.next(0), 0);
    }

    // With the default speed ticks fall at 1000 and 2000; the pause at 2500 pushes the third to
    // 6501, then ticks fall every 1000 ms, six ticks by 10000.
    void shuffledTimerTicksThroughTheRoundAndKeepsItsWaits()
    {
        SlideShowTimer show;
        show.setShuffle(true);
        TestClock clock{show};
        clock.start();
        clock.runTo(2500, 5);
        clock.pause(); // a menu held it: the next slide waits as unshuffled ones do
        clock.runTo(10000, 5);
        QCOMPARE(clock.tickTimes, (QList<int>{1000, 2000, 6501, 7501, 8501, 9501}));
        // The first five ticks form one round, even though the pause falls between the second and
        // third.
        QList<int> round = clock.rows.mid(0, 5);
        std::sort(round.begin(), round.end());
        QCOMPARE(round, (QList<int>{1, 2, 3, 4, 5}));
        // Starting again begins a new round.
        show.stop();
        clock.rows.clear();
        clock.start();
        clock.runTo(clock.now + 5000, 5);
        round = clock.rows;
        std::sort(round.begin(), round.end());
        QCOMPARE(round, (QList<int>{1, 2, 3, 4, 5}));
    }

    // Stored settings are held to 1..60 seconds: 0 and -5 become 1, 3600 becomes 60; the caption
    // uses "second" only for 1.
    void intervalChoicesAndStoredValues_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("caption");
        QTest::newRow("one") << 1 << 1 << QStringLiteral("1 second");
        QTest::newRow("ten") << 10 << 10 << QStringLiteral("10 seconds");
        QTest::newRow("a minute") << 60 << 60 << QStringLiteral("60 seconds");
        QTest::newRow("zero") << 0 << 1 << QStringLiteral("1 second");
        QTest::newRow("negative") << -5 << 1 << QStringLiteral("1 second");
        QTest::newRow("too long") << 3600 << 60 << QStringLiteral("60 seconds");
    }
    void intervalChoicesAndStoredValues()
    {
        QFETCH(int, stored);
        QFETCH(int, seconds);
        QFETCH(QString, caption);
        QCOMPARE(SlideSecondsFromSetting(stored), seconds);
        QCOMPARE(SlideIntervalCaption(seconds), caption);
        // The same choice list is checked in every row: sorted and running from 1 to 60.
        const QList<int> choices = SlideIntervalChoices();
        QCOMPARE(choices.first(), 1);
        QCOMPARE(choices.last(), 60);
        QVERIFY(std::is_sorted(choices.begin(), choices.end()));
    }

    // Each row gives the speed, when a menu opens, and the tick times and rows expected; the run
    // ends at the last expected tick.
    void slideShowOrderAndWaits_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("pauseAt"); // -1: no menu opened
        QTest::addColumn<QList<int>>("tickTimes");
        QTest::addColumn<QList<int>>("rows");
        // Three rows: starts at row 1, loops from the last row back to row 1.
        QTest::newRow("plain show loops")
            << 1000 << -1 << QList<int>{1000, 2000, 3000, 4000, 5000} << QList<int>{1, 2, 3, 1, 2};
        // A menu opened at 2500 ms: the next slide waits 4001 ms, the one after the speed again.
        QTest::newRow("menu pauses")
            << 1000 << 2500 << QList<int>{1000, 2000, 6501} << QList<int>{1, 2, 3};
        // A slow show is not hurried by the pause.
        QTest::newRow("slow show keeps its wait")
            << 6000 << 2500 << QList<int>{8500} << QList<int>{1};
    }
    void slideShowOrderAndWaits()
    {
        QFETCH(int, speed);
        QFETCH(int, pauseAt);
        QFETCH(QList<int>, tickTimes);
        QFETCH(QList<int>, rows);
        SlideShowTimer show;
        show.setSpeed(speed);
        TestClock clock{show};
        clock.pause(); // a menu before the show starts changes nothing
        clock.start();
        if (pauseAt >= 0) {
            // Runs to the menu's moment, so the pause counts from pauseAt whether or not a tick
            // fell exactly there.
            clock.runTo(pauseAt, 3);
            clock.pause();
        }
        clock.runTo(tickTimes.last(), 3);
        QCOMPARE(clock.tickTimes, tickTimes);
        QCOMPARE(clock.rows, rows);
        // After the pause and its ticks the interval is the plain speed again.
        QCOMPARE(show.interval(), speed);
        show.stop();
        QVERIFY(!show.running());
    }

    // Matching ignores letter case, '*' may match nothing (".jpg" matches) and must reach the end
    // of the name, and '?' takes exactly one character.
    void patternMatching_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same case") << "a.jpg"
                                   << "*.jpg" << true;
        QTest::newRow("other case") << "Beach.JPG"
                                    << "*.jpg" << true;
        QTest::newRow("longer extension") << "a.jpeg"
                                          << "*.jpg" << false;
        QTest::newRow("extension only") << ".jpg"
                                        << "*.jpg" << true;
        QTest::newRow("no dot") << "jpg"
                                << "*.jpg" << false;
        QTest::newRow("later extension") << "a.jpg.txt"
                                         << "*.jpg" << false;
        QTest::newRow("twice") << "a.jpg.jpg"
                               << "*.jpg" << true;
        QTest::newRow("question mark") << "ab"
                                       << "a?" << true;
        QTest::newRow("question mark needs one") << "a"
                                                 << "a?" << false;
    }
    void patternMatching()
    {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        // The name and pattern go in as UTF-8 C strings, so the call sees bytes and not QString.
        QCOMPARE(NameMatchesPattern(name.toUtf8().constData(), pattern.toUtf8().constData()),
                 matches);
    }

    // Expected finds are relative to the tree; the order lists the top folder's own matches first,
    // then those of locked, named.jpg and photos.
    void walkFindsInPreOrder_data()
    {
        QTest::addColumn<QStringList>("skipped");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("expected"); // relative to the tree, "%locked%" where the
                                                   // unreadable folder's find would be
        const QStringList all{"a.jpg",           "named.jpg",    "%locked%",
                              "named.jpg/g.jpg", "photos/c.jpg", "photos/deep/d.JPG"};
        // A limit of 0 means no limit; ".hidden/e.jpg" and "b.txt" are never expected, and no find
        // comes through the two links.
        QTest::newRow("whole tree") << QStringList() << 0 << all;
        // Skipping photos drops everything under it, both photos/c.jpg and photos/deep/d.JPG.
        QTest::newRow("skipped folder") << QStringList{"photos"} << 0 << all.mid(0, 4);
        // The limit is taken from the finds as they come, so the first two are a.jpg and the
        // folder named.jpg, whose name matches too.
        QTest::newRow("limit") << QStringList() << 2 << all.mid(0, 2);
    }
    void walkFindsInPreOrder()
    {
        QFETCH(QStringList, skipped);
        QFETCH(int, limit);
        QFETCH(QStringList, expected);
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        const QString root = tree.path();
        QDir top(root);
        // The folder "named.jpg" checks that a folder whose name matches the pattern is itself
        // reported and is still walked into.
        for (const char* folder : {"photos/deep", ".hidden", "locked", "named.jpg"})
            QVERIFY(top.mkpath(QString::fromLatin1(folder)));
        for (const char* file : {"a.jpg", "b.txt", "photos/c.jpg", "photos/deep/d.JPG",
                                 ".hidden/e.jpg", "locked/f.jpg", "named.jpg/g.jpg"})
            touch(top.filePath(QString::fromLatin1(file)));
        // A link back to the top (a loop) and one to a folder the walk meets anyway.
        QVERIFY(QFile::link(root, top.filePath(QStringLiteral("loop"))));
        QVERIFY(QFile::link(top.filePath(QStringLiteral("photos")),
                            top.filePath(QStringLiteral("link-to-photos"))));
        const QString locked = top.filePath(QStringLiteral("locked"));
        // Clearing every permission makes "locked" unreadable to a normal user, so the walk must
        // go on past a folder it cannot open.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
        // Root reads every folder whatever its permissions; then the find is there.
        const bool lockedReadable = ::access(QFile::encodeName(locked).constData(), R_OK) == 0;

        // Builds absolute expected paths, with the locked find kept only where this process can
        // read it.
        QStringList want;
        for (const QString& name : std::as_const(expected)) {
            if (name == QLatin1String("%locked%")) {
                if (lockedReadable)
                    want << root + QStringLiteral("/locked/f.jpg");
            } else {
                want << root + QLatin1Char('/') + name;
            }
        }
        // The limit is applied after the locked entry is dropped or kept, so the expected count
        // always matches what the walk can reach.
        if (limit > 0 && want.size() > limit)
            want = want.mid(0, limit);

        FindWalkOptions options;
        options.root = root;
        options.pattern = QStringLiteral("*.jpg");
        options.limit = limit;
        for (const QString& folder : std::as_const(skipped))
            options.skipped << top.filePath(folder);
        std::atomic<bool> stop{false};
        QStringList found;
        // run calls the callback with each batch of paths on this thread, which is why found can
        // be filled without locking.
        const FindWalkResult result =
            FindWalk(options).run(stop, [&](const QStringList& paths) { found += paths; });
        // Owner permissions are put back before any QCOMPARE can return early, so the temporary
        // tree can still be removed whatever the outcome.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        QCOMPARE(found, want);
        QCOMPARE(result.found, want.size());
        // limitReached is expected exactly when a limit was set, since both limits tried are below
        // the number of finds.
        QCOMPARE(result.limitReached, limit > 0);
        QVERIFY(!result.stopped);
    }

    // An empty root and an empty pattern must both end with nothing found and without a single
    // callback.
    void walkWithNothingToDoRaisesNothing()
    {
        std::atomic<bool> stop{false};
        int batches = 0;
        for (const auto& [root, pattern] : {std::pair{QString(), QStringLiteral("*.jpg")},
                                            std::pair{QDir::tempPath(), QString()}}) {
            FindWalkOptions options;
            options.root = root;
            options.pattern = pattern;
            const FindWalkResult result =
                FindWalk(options).run(stop, [&](const QStringList&) { ++batches; });
            QCOMPARE(result.found, 0);
        }
        QCOMPARE(batches, 0);
    }

    // 900 matching files in three folders give the walk room to deliver several batches, so a stop
    // after the first one can end it early.
    void stopEndsTheWalkMidway()
    {
        QTemporaryDir tree;
        QDir top(tree.path());
        for (int folder = 0; folder < 3; ++folder) {
            const QString name = QStringLiteral("f%1").arg(folder);
            QVERIFY(top.mkpath(name));
            for (int i = 0; i < 300; ++i)
                touch(top.filePath(name + QStringLiteral("/%1.jpg").arg(i)));
        }
        FindWalkOptions options;
        options.root = tree.path();
        options.pattern = QStringLiteral("*.jpg");
        std::atomic<bool> stop{false};
        QStringList found;
        const FindWalkResult result = FindWalk(options).run(stop, [&](const QStringList& paths) {
            found += paths;
            // The flag is shared with the walk, which checks it between batches.
            stop = true; // as an unchecked "Find Files" after the first batch
        });
        QVERIFY(result.stopped);
        // found must equal the delivered total: no find is counted that the callback never got.
        QVERIFY(result.found < 900);
        QCOMPARE(found.size(), result.found);
    }

    void finderRunsItsPatternsInTurnAndRefusesASecondStart()
    {
        QTemporaryDir tree;
        QDir top(tree.path());
        QVERIFY(top.mkpath(QStringLiteral("sub")));
        for (const char* name : {"sub/a.png", "b.jpg", "c.gif"})
            touch(top.filePath(QLatin1String(name)));
        FileFinder finder;
        QSignalSpy begun(&finder, &FileFinder::begun);
        QSignalSpy found(&finder, &FileFinder::found);
        QSignalSpy finished(&finder, &FileFinder::finished);
        // An empty root or an empty pattern list is refused and starts nothing.
        QVERIFY(!finder.start(QString(), {QStringLiteral("*.jpg")}));
        QVERIFY(!finder.start(tree.path(), {}));
        QVERIFY(!finder.searching());

        QVERIFY(finder.start(tree.path(), {"*.jpg", "*.png", "*.gif"}));
        // Until its end has reached this thread, a search is running: a second start stops it.
        QVERIFY(finder.searching());
        // The second start is refused and, as the comment says, stops the running search, which is
        // why finished then arrives once.
        QVERIFY(!finder.start(tree.path(), {"*.jpg"}));
        // QTRY_COMPARE_WITH_TIMEOUT keeps the event loop running, which is what lets the finished
        // signal from the search's thread be delivered.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QVERIFY(!finder.searching());

        QVERIFY(finder.start(tree.path(), {"*.jpg", "*.png", "*.gif"}));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);
        // finished carries the total found over all patterns and a flag that must be false here.
        QCOMPARE(finished.last().at(0).toInt(), 3);
        QCOMPARE(finished.last().at(1).toBool(), false);
        QStringList paths;
        for (const QList<QVariant>& batch : std::as_const(found))
            paths += batch.at(0).toStringList();
        // Only the last three finds belong to the second search; patterns run one after another,
        // so each pattern's finds come in pattern order.
        QCOMPARE(
            paths.mid(paths.size() - 3),
            (QStringList{top.filePath("b.jpg"), top.filePath("sub/a.png"), top.filePath("c.gif")}));
        // begun is sent once per pattern, with the pattern as its only argument.
        QCOMPARE(begun.mid(begun.size() - 3),
                 (QList<QList<QVariant>>{{"*.jpg"}, {"*.png"}, {"*.gif"}}));
    }

    void findCaptions()
    {
        QCOMPARE(FindSearchingCaption(QStringLiteral("*.gif")),
                 QStringLiteral("File View (Searching... *.gif)"));
        QCOMPARE(FindProgressCaption(12), QStringLiteral("File View (12 Files Found...)"));
        // The end caption's second argument adds the low-memory text; the count is shown as given.
        QCOMPARE(FindEndCaption(12, false), QStringLiteral("File View (12 Images Found...)"));
        QCOMPARE(FindEndCaption(7000, true),
                 QStringLiteral("File View (7000 Images Found...) Memory Low, Search Stoped)"));
    }

    // Placeholders are matched with exact letter case, and every occurrence of each is replaced.
    void exportTemplateFilling_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no placeholders") << "plain <b>text</b>\r\n"
                                         << "plain <b>text</b>\r\n";
        QTest::newRow("each twice")
            << "<<%%TotalFiles%%>>|<<%%ImageList%%>>|<<%%ExportFilePath%%>>|<<%%TotalFiles%%>>|"
               "<<%%ExportFilePath%%>>|<<%%ImageList%%>>"
            << "3|LIST|/out/x.txt|3|/out/x.txt|LIST";
        QTest::newRow("other letter case left alone")
            << "<<%%totalfiles%%>> <<%%IMAGELIST%%>> <<%%ExportFilepath%%>>"
            << "<<%%totalfiles%%>> <<%%IMAGELIST%%>> <<%%ExportFilepath%%>>";
        // The list text is put in as it is, even where it looks like a placeholder itself.
        QTest::newRow("list before count") << "<<%%ImageList%%>>"
                                           << "LIST";
    }
    void exportTemplateFilling()
    {
        QFETCH(QString, templateText);
        QFETCH(QString, expected);
        // The list text, count 3 and path "/out/x.txt" are the same for every row.
        QCOMPARE(FillExportTemplate(templateText, QStringLiteral("LIST"), 3,
                                    QStringLiteral("/out/x.txt")),
                 expected);
    }

    void exportListLines_data()
    {
        QTest::addColumn<bool>("html");
        QTest::addColumn<QString>("expected");
        // Each entry is followed by CR LF; an empty entry yields a bare line, and HTML output
        // escapes the names and adds <br> before each CR LF.
        QTest::newRow("text") << false << "/p/a.gif\r\n\r\n/p/<script>.jpg\r\n";
        QTest::newRow("html, names escaped")
            << true << "/p/a.gif<br>\r\n<br>\r\n/p/&lt;script&gt;.jpg<br>\r\n";
    }
    void exportListLines()
    {
        QFETCH(bool, html);
        QFETCH(QString, expected);
        // The middle row's information could not be read: an empty line.
        QCOMPARE(ExportListText({"/p/a.gif", QString(), "/p/<script>.jpg"}, html), expected);
    }

    // Style 0 or any negative value writes Defualt.html, style 1 writes Defualt.txt; a missing
    // template or an unwritable output gives a message and no path.
    void exportWritesOrSaysWhy_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("templateThere");
        QTest::addColumn<bool>("outputWritable");
        QTest::addColumn<QString>("outputName"); // empty: nothing written
        QTest::newRow("html") << 0 << true << true << "Defualt.html";
        QTest::newRow("negative style is html") << -4 << true << true << "Defualt.html";
        QTest::newRow("text") << 1 << true << true << "Defualt.txt";
        QTest::newRow("missing template") << 1 << false << true << "";
        QTest::newRow("output cannot be written") << 0 << true << false << "";
    }
    void exportWritesOrSaysWhy()
    {
        QFETCH(int, style);
        QFETCH(bool, templateThere);
        QFETCH(bool, outputWritable);
        QFETCH(QString, outputName);
        QTemporaryDir dir;
        const QString templates = dir.filePath(QStringLiteral("templates"));
        QVERIFY(QDir().mkpath(templates));
        if (templateThere) {
            // Both template files are written so that either style finds its own; which style
            // reads which file is left to the code under test.
            for (const char* name : {"Defualt.dot", "DefualtPlane.dot"}) {
                QFile file(templates + QLatin1Char('/') + QLatin1String(name));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("<<%%TotalFiles%%>> in <<%%ExportFilePath%%>>\n<<%%ImageList%%>>");
            }
        }
        // A regular file where the folder should be: no write can succeed, not even as root.
        QString output = dir.filePath(QStringLiteral("temp"));
        if (outputWritable)
            QVERIFY(QDir().mkpath(output));
        else
            touch(output);
        // A stale export from before must not be what the user sees.
        const QStringList paths{"/p/a.gif", "/p/b.jpg", "/p/c.png"};
        // The list holds three paths, so the filled count is 3 and the list text has three CR LF
        // lines.
        const ExportResult result = WriteListExport(style, paths, templates, output);
        if (outputName.isEmpty()) {
            QVERIFY(result.outputPath.isEmpty());
            QVERIFY(!result.message.isEmpty());
            QVERIFY(!QFile::exists(output + QStringLiteral("/Defualt.txt")));
            return;
        }
        QVERIFY(result.message.isEmpty());
        QCOMPARE(result.outputPath, output + QLatin1Char('/') + outputName);
        // The <br> is expected only where the written file's name is an HTML one.
        const QString br = IsHtmlOutput(outputName) ? QStringLiteral("<br>") : QString();
        QCOMPARE(readAll(result.outputPath),
                 QStringLiteral("3 in ") + result.outputPath + QLatin1Char('\n') +
                     QStringLiteral("/p/a.gif") + br + QStringLiteral("\r\n/p/b.jpg") + br +
                     QStringLiteral("\r\n/p/c.png") + br + QStringLiteral("\r\n"));
    }

    // Paths and the output folder's own name hold placeholder text; the filled file must keep that
    // text as it is rather than fill it again.
    void exportKeepsNamesThatLookLikePlaceholders_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("listText");
        QTest::newRow("text") << 1
                              << "/p/<<%%TotalFiles%%>>.png\r\n/p/<<%%ImageList%%>>.gif\r\n"
                                 "/p/<<%%ExportFilePath%%>>.jpg\r\n";
        QTest::newRow("html") << 0
                              << "/p/&lt;&lt;%%TotalFiles%%&gt;&gt;.png<br>\r\n"
                                 "/p/&lt;&lt;%%ImageList%%&gt;&gt;.gif<br>\r\n"
                                 "/p/&lt;&lt;%%ExportFilePath%%&gt;&gt;.jpg<br>\r\n";
    }
    void exportKeepsNamesThatLookLikePlaceholders()
    {
        QFETCH(int, style);
        QFETCH(QString, listText);
        QTemporaryDir dir;
        const QString templates = dir.filePath(QStringLiteral("templates"));
        // The output folder is itself named like a placeholder, so the filled export path holds
        // one too.
        const QString output = dir.filePath(QStringLiteral("<<%%TotalFiles%%>>"));
        QVERIFY(QDir().mkpath(templates) && QDir().mkpath(output));
        for (const char* name : {"Defualt.dot", "DefualtPlane.dot"}) {
            QFile file(templates + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // ImageList comes first, so a filler that went back over its own output would alter
            // the inserted list.
            file.write("<<%%ImageList%%>><<%%TotalFiles%%>> in <<%%ExportFilePath%%>>");
        }
        const ExportResult result =
            WriteListExport(style,
                            {"/p/<<%%TotalFiles%%>>.png", "/p/<<%%ImageList%%>>.gif",
                             "/p/<<%%ExportFilePath%%>>.jpg"},
                            templates, output);
        QVERIFY2(result.message.isEmpty(), qPrintable(result.message));
        // In the HTML style the export path is escaped as the names are; in text it goes in
        // unchanged.
        const QString path = style == 0 ? result.outputPath.toHtmlEscaped() : result.outputPath;
        QCOMPARE(readAll(result.outputPath), listText + QStringLiteral("3 in ") + path);
    }

    // Checks both template files in the folder named by the environment variable; an unreadable
    // file reads as empty and so fails.
    void shippedTemplatesHoldThePlaceholders()
    {
        const QString folder =
            qEnvironmentVariable("KELBRIN_BIN_DIR") + QStringLiteral("/Plug-ins/Export Templates/");
        for (const char* name : {"Defualt.dot", "DefualtPlane.dot"}) {
            const QString text = readAll(folder + QLatin1String(name));
            for (const char* placeholder :
                 {"<<%%ImageList%%>>", "<<%%TotalFiles%%>>", "<<%%ExportFilePath%%>>"})
                QVERIFY2(text.contains(QLatin1String(placeholder)), name);
        }
    }
};

// Runs the tests with a core application only, so no window system is needed.
QTEST_GUILESS_MAIN(SlidesRulesTest)
#include "slides_rules_test.moc"
