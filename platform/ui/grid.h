#pragma once
// The grid every list of the suite is drawn with: a table view over a model of our own.
// Rows and column numbers count from 1; a column is numbered in the order it was added and
// keeps that number when the user drags its header elsewhere (its position changes).
// Built for 100 000 rows: cells are plain values, bulk changes run with redraw off.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QRect>
#include <QString>
#include <QTableView>
#include <functional>
#include <optional>
#include <vector>

namespace ks::platform {

class GridModel;

// How a sort compares a column's cells.
enum class GridSortType {
    Text = 102,   // as text, letter case ignored, numbers by value ("a2" before "a10")
    Date = 200,   // as dates: a cell's sort value when it has one, else its text read as a date
    Number = 300, // by a cell's sort value (sizes), text for cells without one
};
enum class GridSortOrder { Ascending = 1, Descending = 2 };

// Kept small: a list of 100 000 files holds 900 000 of them.
struct GridCell {
    QString text;
    qint64 sortValue = 0; // what Date and Number sorts compare
    int icon = -1;        // index into the grid's image list; -1 none
    int font = -1;        // index from Grid::addFont; -1 the grid's own
    QRgb back = 0;        // used when hasBack, else the grid's own
    QRgb fore = 0;        // used when hasFore, else the grid's own
    bool hasBack = false;
    bool hasFore = false;
    bool hasSortValue = false;

    void setBack(const QColor& colour)
    {
        hasBack = colour.isValid();
        back = colour.rgba();
    }
    void setFore(const QColor& colour)
    {
        hasFore = colour.isValid();
        fore = colour.rgba();
    }
    void setSortValue(qint64 value)
    {
        sortValue = value;
        hasSortValue = true;
    }
};

class Grid : public QTableView {
    Q_OBJECT
public:
    explicit Grid(QWidget* parent = nullptr);
    ~Grid() override;

    // Off before a bulk change, on after; what changed meanwhile shows when it is on again.
    void setRedraw(bool on);
    bool redraw() const;

    void clear(); // rows removed, columns kept
    int addColumn(const QString& key, const QString& header, int width = -1);
    int columnCount() const;
    int columnOfKey(const QString& key) const; // 0 when no column has that key
    QString columnKey(int column) const;
    QString columnTag(int column) const;
    void setColumnTag(int column, const QString& tag);
    void setColumnVisible(int column, bool visible);
    bool columnVisible(int column) const;
    int columnPosition(int column) const; // 1 = leftmost
    void setColumnPosition(int column, int position);
    void autoSizeColumn(int column);

    int addRow();
    int rowCount() const;
    QString cellText(int row, int column) const; // empty for a cell that does not exist
    void setCellText(int row, int column, const QString& text);
    // Setting a cell of a row past the last one appends rows up to it.
    void setCell(int row, int column, const GridCell& cell);
    GridCell cell(int row, int column) const;
    // Replaces every row at once (each as long as the columns, shorter rows are padded):
    // rows built on a worker thread are handed over in one step.
    void setRows(std::vector<std::vector<GridCell>> rows);
    QRect cellBoundary(int row, int column) const;    // in the grid's own coordinates
    QFont cellFont(int row, int column) const;        // the grid's own when the cell has none
    QColor cellBackColour(int row, int column) const; // invalid: the grid's own
    int addFont(const QFont& font);                   // for GridCell::font

    void setImageList(const QList<QIcon>& icons);

    int selectedRow() const; // 0 for none
    int selectedColumn() const;
    void setSelectedRow(int row);

    // Several rows chosen at once (the association manager's list); off by default.
    void setMultiSelect(bool on);
    bool rowSelected(int row) const;
    void setRowSelected(int row, bool selected);

    void sortBy(int column, GridSortOrder order, GridSortType type);
    void endEdit(); // raises editEnded
    void setBackColour(const QColor& colour);
    QColor backColour() const;
    // Rows dragged out to other programs as the files rowFiles gives for a row (rows from
    // 1). Unset, the default, rows stay where they are.
    void setRowFiles(std::function<QStringList(int row)> rowFiles);

Q_SIGNALS:
    void headerClicked(int column);
    void selectionChanged(int row, int column);
    // typed is the character that started the edit (F2 belongs to the studio's own keys).
    void editRequested(int row, int column, QChar typed);
    void editEnded();
    void columnOrderChanged();
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    void mouseButton(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& at);
    // A drag of the row's files begins.
    void rowDragStarted(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void emitSelection();

    GridModel* m_model;
    QColor m_back;
    bool m_quietSelection = false;
    std::function<QStringList(int)> m_rowFiles;
    int m_pressedRow = 0; // the row the left button went down on, while a drag may begin
    QPoint m_pressedAt;
};

} // namespace ks::platform
