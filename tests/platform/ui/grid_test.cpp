// The grid the suite's lists are drawn with: rows and columns from 1, cells by key, hidden
// and moved columns, sorting as text, dates and numbers, and bulk changes with redraw off.
#include "platform/ui/grid.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

using ks::platform::Grid;
using ks::platform::GridCell;
using ks::platform::GridSortOrder;
using ks::platform::GridSortType;

namespace {

// Builds a cell whose shown text and sort value differ, so a number sort uses the value and not
// the text; "9 KB" here carries 9 * 1024 = 9216.
GridCell valued(const QString& text, qint64 value)
{
    GridCell cell;
    cell.text = text;
    cell.setSortValue(value);
    return cell;
}

// Reads column c from row 1 through rowCount inclusive, so a test can compare the order the rows
// are in after a sort.
QStringList column(const Grid& grid, int c)
{
    QStringList texts;
    for (int row = 1; row <= grid.rowCount(); ++row)
        texts << grid.cellText(row, c);
    return texts;
}

} // namespace

class GridTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // addColumn answers the new column's number counting from 1, and columnOfKey finds "Size" by
    // "size", so keys are matched whatever their letter case; an unknown key answers 0.
    void columnsAndCellsCountFromOne()
    {
        Grid grid;
        QCOMPARE(grid.addColumn(QStringLiteral("files"), QStringLiteral("Filename")), 1);
        QCOMPARE(grid.addColumn(QStringLiteral("Size"), QStringLiteral("Size (KB)")), 2);
        QCOMPARE(grid.columnOfKey(QStringLiteral("size")), 2);
        QCOMPARE(grid.columnOfKey(QStringLiteral("nothing")), 0);
        // The model's header section 1 is the grid's column 2, because the Qt model counts from
        // zero while the grid counts from one.
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Size (KB)"));

        QCOMPARE(grid.addRow(), 1);
        grid.setCellText(1, 1, QStringLiteral("a.jpg"));
        // A cell past the last row appends rows up to it.
        grid.setCellText(4, 2, QStringLiteral("9 KB"));
        // Writing row 4 appended rows 2 to 4, so row 2 exists but is empty.
        QCOMPARE(grid.rowCount(), 4);
        QCOMPARE(grid.cellText(4, 2), QStringLiteral("9 KB"));
        QCOMPARE(grid.cellText(2, 1), QString());
        // Cells that do not exist read as empty and writes to them change nothing.
        QCOMPARE(grid.cellText(9, 1), QString());
        QCOMPARE(grid.cellText(1, 3), QString());
        // Column 3 and row 0 are out of range; rowCount staying 4 shows that neither write
        // appended anything.
        grid.setCellText(1, 3, QStringLiteral("x"));
        grid.setCellText(0, 1, QStringLiteral("x"));
        QCOMPARE(grid.rowCount(), 4);

        // A tag is free text kept for each column, read back unchanged.
        grid.setColumnTag(2, QStringLiteral("DESC"));
        QCOMPARE(grid.columnTag(2), QStringLiteral("DESC"));
        QCOMPARE(grid.columnKey(1), QStringLiteral("files"));
    }

    void hiddenAndMovedColumnsKeepTheirDataAcrossAClear()
    {
        Grid grid;
        for (const char* key : {"a", "b", "c"})
            grid.addColumn(QString::fromLatin1(key), QString::fromLatin1(key));
        grid.setCellText(1, 2, QStringLiteral("kept"));
        grid.setColumnVisible(2, false);
        // Moving column 3 to the first shown place pushes column 1 to place 2, while cells are
        // still addressed by the column's own number, so cell (1, 2) still reads "kept".
        grid.setColumnPosition(3, 1);
        QCOMPARE(grid.columnPosition(3), 1);
        QCOMPARE(grid.columnPosition(1), 2);
        QCOMPARE(grid.cellText(1, 2), QStringLiteral("kept"));

        // With redraw off, clear drops the rows but keeps the columns; writing row 2 appends two
        // rows, and once redraw is back on the model's row count agrees and visibility and order
        // have survived.
        grid.setRedraw(false);
        grid.clear();
        QCOMPARE(grid.rowCount(), 0);
        grid.setCellText(2, 1, QStringLiteral("new"));
        grid.setRedraw(true);
        QCOMPARE(grid.rowCount(), 2);
        QCOMPARE(grid.model()->rowCount(), 2);
        QVERIFY(!grid.columnVisible(2));
        QCOMPARE(grid.columnPosition(3), 1);
        QCOMPARE(grid.columnCount(), 3);
    }

    // Type and order travel as ints and are cast back in sorts. A text sort reads the numbers
    // inside the text by value, so "9 KB" comes before "10 KB". A number sort orders by the sort
    // values: Apple 1, 9 KB 9216, 10 KB 10240, banana 1 << 30.
    void sorts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("text ascending, case ignored, numbers by value")
            << int(GridSortType::Text) << int(GridSortOrder::Ascending)
            << QStringList{"9 KB", "10 KB", "Apple", "banana"};
        QTest::newRow("text descending")
            << int(GridSortType::Text) << int(GridSortOrder::Descending)
            << QStringList{"banana", "Apple", "10 KB", "9 KB"};
        QTest::newRow("numbers ascending")
            << int(GridSortType::Number) << int(GridSortOrder::Ascending)
            << QStringList{"Apple", "9 KB", "10 KB", "banana"};
        QTest::newRow("numbers descending")
            << int(GridSortType::Number) << int(GridSortOrder::Descending)
            << QStringList{"banana", "10 KB", "9 KB", "Apple"};
    }
    void sorts()
    {
        QFETCH(int, type);
        QFETCH(int, order);
        Grid grid;
        grid.addColumn(QStringLiteral("k"), QStringLiteral("K"));
        grid.setCell(1, 1, valued(QStringLiteral("9 KB"), 9 * 1024));
        grid.setCell(2, 1, valued(QStringLiteral("10 KB"), 10 * 1024));
        grid.setCell(3, 1, valued(QStringLiteral("banana"), 1 << 30));
        grid.setCell(4, 1, valued(QStringLiteral("Apple"), 1));
        grid.sortBy(1, GridSortOrder(order), GridSortType(type));
        QTEST(column(grid, 1), "expected");
    }

    // A date sort reads the text as a date: Dec 01 2025 is earliest, and 9:00 AM comes before 1:00
    // PM on the same day, which plain text order would reverse.
    void datesSortByValueOrByTheirText()
    {
        Grid grid;
        grid.addColumn(QStringLiteral("Mdate"), QStringLiteral("Modified"));
        grid.addColumn(QStringLiteral("name"), QStringLiteral("Name"));
        grid.setCellText(1, 1, QStringLiteral("Tuesday, Mar 03 2026 1:00:00 PM"));
        grid.setCellText(2, 1, QStringLiteral("Tuesday, Mar 03 2026 9:00:00 AM"));
        grid.setCellText(3, 1, QStringLiteral("Monday, Dec 01 2025 11:59:59 PM"));
        for (int row = 1; row <= 3; ++row)
            grid.setCellText(row, 2, QString::number(row));
        grid.sortBy(1, GridSortOrder::Ascending, GridSortType::Date);
        QCOMPARE(column(grid, 2), (QStringList{"3", "2", "1"}));
        // The other cells of a row move with it.
        grid.sortBy(1, GridSortOrder::Descending, GridSortType::Date);
        QCOMPARE(column(grid, 2), (QStringList{"1", "2", "3"}));
    }

    // addFont answers a handle that the cell keeps in its font field; the colours reach the model
    // as ForegroundRole and BackgroundRole, and model index (0, 0) is grid cell (1, 1).
    void cellLooks()
    {
        Grid grid;
        grid.addColumn(QStringLiteral("k"), QStringLiteral("K"));
        QFont bold = grid.font();
        bold.setBold(true);
        GridCell cell;
        cell.text = QStringLiteral("x");
        cell.font = grid.addFont(bold);
        cell.setBack(Qt::yellow);
        cell.setFore(QColor(128, 0, 0));
        grid.setCell(1, 1, cell);
        QVERIFY(grid.cellFont(1, 1).bold());
        QCOMPARE(grid.cellBackColour(1, 1), QColor(Qt::yellow));
        const QModelIndex at = grid.model()->index(0, 0);
        QCOMPARE(at.data(Qt::ForegroundRole).value<QColor>(), QColor(128, 0, 0));
        QCOMPARE(at.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
        // A plain cell takes the grid's own.
        grid.setCellText(2, 1, QStringLiteral("y"));
        // A plain cell has no back colour of its own and no BackgroundRole, leaving the view to
        // use its own.
        QVERIFY(!grid.cellBackColour(2, 1).isValid());
        QVERIFY(!grid.model()->index(1, 0).data(Qt::BackgroundRole).isValid());
        QCOMPARE(grid.cellFont(2, 1), grid.font());
    }

    // Row 0 means nothing is chosen, and choosing row 1 signals once with the number 1.
    void selectionIsReportedFromOneAndFollowsASort()
    {
        Grid grid;
        grid.addColumn(QStringLiteral("k"), QStringLiteral("K"));
        for (const char* text : {"c", "a", "b"})
            grid.setCellText(grid.addRow(), 1, QString::fromLatin1(text));
        QCOMPARE(grid.selectedRow(), 0);
        QSignalSpy chosen(&grid, &Grid::selectionChanged);
        grid.setSelectedRow(1);
        QCOMPARE(grid.selectedRow(), 1);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().at(0).toInt(), 1);
        // Sorting moves the chosen row without telling of a new choice.
        grid.sortBy(1, GridSortOrder::Ascending, GridSortType::Text);
        // The rows were c, a, b, so an ascending sort moves "c" from row 1 to row 3 and the choice
        // goes with it.
        QCOMPARE(grid.selectedRow(), 3);
        QCOMPARE(chosen.count(), 1);
        grid.setSelectedRow(0);
        QCOMPARE(grid.selectedRow(), 0);
    }

    // By default only one row is chosen at a time, so choosing row 3 drops row 1; a row past the
    // end reads as not chosen.
    void severalRowsCanBeChosen()
    {
        Grid grid;
        grid.addColumn(QStringLiteral("k"), QStringLiteral("K"));
        for (int row = 1; row <= 4; ++row)
            grid.setCellText(row, 1, QString::number(row));
        grid.setRowSelected(1, true);
        grid.setRowSelected(3, true);
        QVERIFY(!grid.rowSelected(1)); // one row at a time by default
        QVERIFY(grid.rowSelected(3));
        grid.setMultiSelect(true);
        grid.setRowSelected(1, true);
        QVERIFY(grid.rowSelected(1) && grid.rowSelected(3));
        grid.setRowSelected(3, false);
        QVERIFY(grid.rowSelected(1) && !grid.rowSelected(3));
        QVERIFY(!grid.rowSelected(9));
    }

    void keysAskForAnEditAndHeadersReportTheirColumn()
    {
        Grid grid;
        grid.addColumn(QStringLiteral("a"), QStringLiteral("A"));
        grid.addColumn(QStringLiteral("b"), QStringLiteral("B"));
        grid.setCellText(2, 2, QStringLiteral("x"));
        grid.resize(300, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Model index (1, 1) is grid cell (2, 2), the cell holding "x".
        grid.setCurrentIndex(grid.model()->index(1, 1));
        QSignalSpy edit(&grid, &Grid::editRequested);
        QSignalSpy keys(&grid, &Grid::keyDown);
        QTest::keyClick(&grid, Qt::Key_Q);
        QTest::keyClick(&grid, Qt::Key_Space); // no name starts with a space
        // Both keys signal keyDown, but only Q asks for an edit, at row 2, column 2, with the
        // letter as lowercase 'q'.
        QCOMPARE(edit.count(), 1);
        QCOMPARE(keys.count(), 2);
        QCOMPARE(keys.first().at(0).toInt(), int(Qt::Key_Q));
        QCOMPARE(edit.at(0).at(0).toInt(), 2);
        QCOMPARE(edit.at(0).at(1).toInt(), 2);
        QCOMPARE(edit.at(0).at(2).value<QChar>(), QLatin1Char('q'));
        // The cell boundary is valid for a cell that exists and null for row 3, which is past the
        // last row.
        QVERIFY(grid.cellBoundary(2, 2).isValid());
        QVERIFY(grid.cellBoundary(3, 2).isNull());

        QSignalSpy header(&grid, &Grid::headerClicked);
        QHeaderView* top = grid.horizontalHeader();
        // A click inside header section 1 is reported as column 2, since the signal counts from
        // one.
        QTest::mouseClick(top->viewport(), Qt::LeftButton, {},
                          QPoint(top->sectionViewportPosition(1) + 5, top->height() / 2));
        QCOMPARE(header.count(), 1);
        QCOMPARE(header.first().at(0).toInt(), 2);
    }

    // Each row's sort value is minus its number, so an ascending number sort brings row 100000,
    // with value -100000, to the top.
    void aHundredThousandRowsFillWithRedrawOff()
    {
        Grid grid;
        grid.addColumn(QStringLiteral("n"), QStringLiteral("N"));
        grid.setRedraw(false);
        for (int row = 1; row <= 100000; ++row)
            grid.setCell(row, 1, valued(QString::number(row), -row));
        grid.setRedraw(true);
        QCOMPARE(grid.model()->rowCount(), 100000);
        grid.sortBy(1, GridSortOrder::Ascending, GridSortType::Number);
        QCOMPARE(grid.cellText(1, 1), QStringLiteral("100000"));
    }
};

QTEST_MAIN(GridTest)
#include "grid_test.moc"
