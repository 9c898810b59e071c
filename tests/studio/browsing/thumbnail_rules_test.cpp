// The thumbnail view's arithmetic and choices without a window: the grid in twips, the scroll
// bar, caption cutting, the folders a cell's menu offers, and copying or moving a file there.
#include "studio/browsing/thumbnail_rules.h"
#include "suite/file_helpers.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace pixmoor;

// Each slot with a _data twin runs once per row that the twin adds, and the others run once. None
// of them opens a window, so the suite starts without a GUI.
class ThumbnailRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gridAndScrollBar_data();
    void gridAndScrollBar();
    void cellsSitInRowsWithEqualGaps();
    void pageStartMovesByWholeRows();
    void captionIsCutToTheCell_data();
    void captionIsCutToTheCell();
    void ancestorsEndBeforeAFolderWithoutParent_data();
    void ancestorsEndBeforeAFolderWithoutParent();
    void atMost25SubfoldersInNameOrder();
    void transferAsksBeforeReplacingAndLosesNothing_data();
    void transferAsksBeforeReplacingAndLosesNothing();
};

void ThumbnailRulesTest::gridAndScrollBar_data()
{
    // Sizes are in twips. The grid list is compared whole against the six ComputeGrid fields that
    // gridAndScrollBar reads.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QList<int>>("grid"); // per row, per column, gap h, gap v, hold, rows
    QTest::addColumn<bool>("bar");
    QTest::addColumn<int>("barMax");

    // 4 x 3 cells, gaps (4200 - 4000) / 5 and (3100 - 3000) / 4.
    QTest::newRow("exact page still scrolls one row")
        << 4200 << 3100 << 12 << QList<int>{4, 3, 40, 25, 3100, 4} << true << 1;
    // Thirteen files are more than a page, so the hold height is expected as 3 × (1000 + 25) =
    // 3075 rather than the viewport's 3100, which is what the rows of a page or less keep.
    QTest::newRow("one more than a page")
        << 4200 << 3100 << 13 << QList<int>{4, 3, 40, 25, 3 * 1025, 4} << true << 1;
    // In each row that has columns, the expected row count is files divided by columns, rounded
    // down, plus one: 5 gives 1 + 1 = 2, 12 gives 4 and 200 gives 51.
    QTest::newRow("less than a page")
        << 4200 << 3100 << 5 << QList<int>{4, 3, 40, 25, 3100, 2} << false << 0;
    QTest::newRow("empty list") << 4200 << 3100 << 0 << QList<int>{4, 3, 40, 25, 3100, 0} << false
                                << 0;
    // The studio's column: 4500 x 7100 twips; a gap of 12.5 rounds to the even 12.
    QTest::newRow("200 files in the studio's column")
        << 4500 << 7100 << 200 << QList<int>{4, 7, 100, 12, 50 * 1012, 51} << true << 44;
    // The bar's maximum is the row count minus the rows a page holds: 11 − 7 = 4 here, 51 − 7 = 44
    // above, and 4 − 3 = 1 for the 4 × 3 page.
    QTest::newRow("last row full")
        << 4500 << 7100 << 40 << QList<int>{4, 7, 100, 12, 10 * 1012, 11} << true << 4;
    // Narrower than a cell: no page, and no division by zero.
    QTest::newRow("no cell fits") << 900 << 500 << 3 << QList<int>{0, 0, 900, 500, 4500, 4} << true
                                  << 4;
}

void ThumbnailRulesTest::gridAndScrollBar()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, entries);
    QFETCH(QList<int>, grid);
    const ThumbnailGrid g = ComputeGrid(width, height, entries);
    QCOMPARE(g.NumberOfImages, entries);
    QCOMPARE((QList<int>{g.TabsPerR, g.TabsPerC, g.TabSpaceingH, g.TabSpaceingV, g.TabHoldHeight,
                         g.NumberOfTabRows}),
             grid);
    const ThumbnailScrollBar bar = PlanScrollBar(g);
    QTEST(bar.visible, "bar");
    QTEST(bar.max, "barMax");
    // The page and line steps are checked only when the bar shows; a hidden bar's steps may be
    // anything.
    if (bar.visible) {
        QCOMPARE(bar.largeChange, 2);
        QCOMPARE(bar.smallChange, 1);
    }
}

void ThumbnailRulesTest::cellsSitInRowsWithEqualGaps()
{
    const ThumbnailGrid g = ComputeGrid(4200, 3100, 12);
    // A cell sits at the horizontal gap plus its column times (1000 + 40), and at the vertical gap
    // plus its row times (1000 + 25). Index 5 is column 1, row 1.
    QCOMPARE(CellPlace(g, 0), QPoint(40, 25));
    QCOMPARE(CellPlace(g, 3), QPoint(40 + 3 * 1040, 25));
    QCOMPARE(CellPlace(g, 5), QPoint(40 + 1040, 25 + 1025));
    QCOMPARE(CellPlace(g, 11), QPoint(40 + 3 * 1040, 25 + 2 * 1025));
}

void ThumbnailRulesTest::pageStartMovesByWholeRows()
{
    const ThumbnailGrid g = ComputeGrid(4200, 3100, 30);
    // With four cells a row, each scroll position moves the page start by four files.
    QCOMPARE(PageStart(0, g), 0);
    QCOMPARE(PageStart(1, g), 4);
    // The last position shows the remaining files in the first cells.
    const int last = PlanScrollBar(g).max;
    // Thirty files make 30 / 4 + 1 = 8 rows and a page holds 3, so the bar ends at 5 and the last
    // page starts at 5 × 4 = 20.
    QCOMPARE(last, 8 - 3);
    QCOMPARE(PageStart(last, g), 20);
    QCOMPARE(30 - PageStart(last, g), 10); // 10 of the 12 cells filled
}

void ThumbnailRulesTest::captionIsCutToTheCell_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // Ten pixels a character, a cell of 100 pixels.
    QTest::newRow("fits") << QStringLiteral("short.jpg") << QStringLiteral("short.jpg");
    QTest::newRow("exactly the width")
        << QStringLiteral("exactly10c") << QStringLiteral("exactly10c");
    // Both over-long rows expect five characters and three dots, 80 pixels, even where a longer
    // cut would still fit in 100.
    QTest::newRow("one too many") << QStringLiteral("exactly11ch") << QStringLiteral("exact...");
    QTest::newRow("long") << QStringLiteral("a much longer name.jpg") << QStringLiteral("a muc...");
    QTest::newRow("empty") << QString() << QString();
}

void ThumbnailRulesTest::captionIsCutToTheCell()
{
    QFETCH(QString, name);
    // Measuring ten pixels a character lets each expected cut be counted by hand.
    const auto width = [](const QString& text) { return int(text.size()) * 10; };
    QTEST(FindLabelSize(name, 100, width), "caption");
}

void ThumbnailRulesTest::ancestorsEndBeforeAFolderWithoutParent_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("ancestors");
    // Ancestors leave out the file's own folder, keep a trailing slash and run nearest first.
    QTest::newRow("three levels") << QStringLiteral("/home/u/pics/x.jpg")
                                  << QStringList{"/home/u/", "/home/", "/"};
    QTest::newRow("directly under the root")
        << QStringLiteral("/pictures/x.jpg") << QStringList{"/"};
    // Here /a/ gives no ancestors at all, although /pictures/ above still gives the root.
    QTest::newRow("short folder has no parent") << QStringLiteral("/a/x.jpg") << QStringList{};
    // Ten levels deep, the list stops after eight entries, so /l1/ and the root are left off.
    QTest::newRow("at most eight") << QStringLiteral("/l1/l2/l3/l4/l5/l6/l7/l8/l9/l10/x.jpg")
                                   << QStringList{"/l1/l2/l3/l4/l5/l6/l7/l8/l9/",
                                                  "/l1/l2/l3/l4/l5/l6/l7/l8/",
                                                  "/l1/l2/l3/l4/l5/l6/l7/",
                                                  "/l1/l2/l3/l4/l5/l6/",
                                                  "/l1/l2/l3/l4/l5/",
                                                  "/l1/l2/l3/l4/",
                                                  "/l1/l2/l3/",
                                                  "/l1/l2/"};
}

void ThumbnailRulesTest::ancestorsEndBeforeAFolderWithoutParent()
{
    QFETCH(QString, file);
    QTEST(AncestorFolders(file), "ancestors");
}

void ThumbnailRulesTest::atMost25SubfoldersInNameOrder()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Folders are made from sub30 down to sub01, so a result in creation order would fail. The
    // zero padding makes name order match the numbers.
    for (int i = 30; i >= 1; --i)
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub%1").arg(i, 2, 10, QLatin1Char('0'))));
    testfiles::WriteFile(folder.filePath(QStringLiteral("a.jpg")), "x");
    const QStringList names = SubfolderNames(folder.filePath(QStringLiteral("a.jpg")));
    QCOMPARE(names.size(), kMaxSubfolders);
    QCOMPARE(names.first(), QStringLiteral("sub01"));
    // Getting sub01 through sub25 out of 30 shows that the names are sorted before the list is cut
    // at kMaxSubfolders.
    QCOMPARE(names.last(), QStringLiteral("sub25"));
}

void ThumbnailRulesTest::transferAsksBeforeReplacingAndLosesNothing_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<QString>("situation"); // free, taken, same folder, source gone
    QTest::addColumn<int>("answer");        // to "Replace, Cancel"
    QTest::addColumn<bool>("done");
    QTest::addColumn<QByteArray>("target"); // the target's bytes afterwards
    QTest::addColumn<bool>("sourceKept");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("told");

    // A success leaves the source's bytes in the target; a refusal leaves the earlier target's
    // bytes untouched.
    const QByteArray mine("new picture"), theirs("old picture");
    for (bool move : {false, true}) {
        const char* kind = move ? "move" : "copy";
        // A free name is never asked about, so its answer of -1 goes unused. A copy keeps the
        // source and a move removes it.
        QTest::addRow("%s to a free name", kind)
            << move << "free" << -1 << true << mine << !move << false << false;
        QTest::addRow("%s onto a file, cancelled", kind)
            << move << "taken" << 1 << false << theirs << true << true << false;
        // -1 is the answer of a box closed without a choice, and it must act as Cancel.
        QTest::addRow("%s onto a file, box closed", kind)
            << move << "taken" << -1 << false << theirs << true << true << false;
        QTest::addRow("%s onto a file, replaced", kind)
            << move << "taken" << 0 << true << mine << !move << true << false;
        // A file sent into its own folder is refused with a message and no question, and its bytes
        // survive.
        QTest::addRow("%s into its own folder", kind)
            << move << "same folder" << 0 << false << QByteArray() << true << false << true;
        // A source removed beforehand is reported through tell. The target never appears, so it
        // reads back as empty bytes.
        QTest::addRow("%s of a file gone", kind)
            << move << "source gone" << 0 << false << QByteArray() << false << false << true;
    }
}

void ThumbnailRulesTest::transferAsksBeforeReplacingAndLosesNothing()
{
    QFETCH(bool, move);
    QFETCH(QString, situation);
    QFETCH(int, answer);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir(root.path()).mkdir(QStringLiteral("from"));
    QDir(root.path()).mkdir(QStringLiteral("to"));
    const QString source = root.filePath(QStringLiteral("from/pic.jpg"));
    QString folder = root.filePath(QStringLiteral("to"));
    const QString target = root.filePath(QStringLiteral("to/pic.jpg"));
    testfiles::WriteFile(source, "new picture");
    if (situation == QStringLiteral("taken"))
        testfiles::WriteFile(target, "old picture");
    // The trailing slash checks that the source's folder is still recognised when it is written
    // differently.
    if (situation == QStringLiteral("same folder"))
        folder = root.filePath(QStringLiteral("from/"));
    if (situation == QStringLiteral("source gone"))
        QFile::remove(source);

    int asked = 0;
    QStringList told;
    TransferUi ui;
    ui.ask = [&](const QString& text, const QString& buttons) {
        ++asked;
        // QVERIFY and QCOMPARE return from the function they sit in, and ask must return an int.
        // Wrapping them in a void lambda records any failure while answer is still returned.
        [&] {
            QVERIFY(text.contains(QStringLiteral("pic.jpg")));
            QCOMPARE(buttons, QStringLiteral("Replace, Cancel"));
        }();
        return answer;
    };
    ui.tell = [&](const QString& text) { told << text; };
    QTEST(TransferFile(move ? Transfer::Move : Transfer::Copy, source, folder, ui), "done");
    if (situation != QStringLiteral("same folder"))
        QTEST(testfiles::ReadFile(target), "target");
    QTEST(QFile::exists(source), "sourceKept");
    if (situation == QStringLiteral("same folder"))
        QCOMPARE(testfiles::ReadFile(source), QByteArray("new picture"));
    // Exactly one question is expected when the name is taken, and none otherwise.
    QTEST(asked == 1, "asked");
    QTEST(!told.isEmpty(), "told");
}

QTEST_GUILESS_MAIN(ThumbnailRulesTest)
#include "thumbnail_rules_test.moc"
