/*
 * A table view whose 1-based rows and columns map onto GridModel, which holds every cell as plain
 * data. Turning redraw off opens one model reset, so bulk changes are announced once when it
 * closes. Outside that reset, additions and edits are signalled row by row. Sorting builds a
 * permutation of rows and hands it to the model, which moves persistent indexes, and with them the
 * selection, along with the rows. A left press on a row can become a file drag once the pointer
 * passes the drag distance.
 */
#include "grid.h"

#include "file_drag.h"
#include "platform/files/natural_order.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

namespace ks::platform {

// A column's lookup key, its header text and a tag string kept per column.
struct GridColumn {
    QString key;
    QString header;
    QString tag;
};

class GridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    std::vector<GridColumn> columns;
    // Every change path (appendRows, appendColumn, setRows) pads rows to the column count, so
    // data() can index cells without checking.
    std::vector<std::vector<GridCell>> rows; // each row as long as the columns
    QList<QIcon> icons;
    QList<QFont> fonts;
    bool bulk = false; // inside a reset opened by redraw off

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(columns.size());
    }

    // A cell's icon and font are indexes into icons and fonts, and an out-of-range index gives no
    // value. Colours are stored as ARGB numbers and are returned only when their flags are set.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const GridCell& c = rows[index.row()][index.column()];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return c.text;
        case Qt::DecorationRole:
            if (c.icon >= 0 && c.icon < icons.size())
                return icons.at(c.icon);
            return {};
        case Qt::BackgroundRole:
            return c.hasBack ? QVariant(QColor::fromRgba(c.back)) : QVariant();
        case Qt::ForegroundRole:
            return c.hasFore ? QVariant(QColor::fromRgba(c.fore)) : QVariant();
        case Qt::FontRole:
            if (c.font >= 0 && c.font < fonts.size())
                return fonts.at(c.font);
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < static_cast<int>(columns.size()))
            return columns[section].header;
        return {};
    }

    // Repeated calls open only one reset, and endBulk closes it once, so nested bulk work needs no
    // counting.
    void startBulk()
    {
        if (!bulk) {
            beginResetModel();
            bulk = true;
        }
    }
    void endBulk()
    {
        if (bulk) {
            bulk = false;
            endResetModel();
        }
    }

    // Grows the grid to upTo rows of empty cells. Outside a reset this is announced as an insert;
    // upTo at or below the current count does nothing.
    void appendRows(int upTo)
    {
        const int first = static_cast<int>(rows.size());
        if (upTo <= first)
            return;
        if (!bulk)
            beginInsertRows({}, first, upTo - 1);
        rows.resize(upTo, std::vector<GridCell>(columns.size()));
        if (!bulk)
            endInsertRows();
    }

    void appendColumn(GridColumn column)
    {
        const int at = static_cast<int>(columns.size());
        if (!bulk)
            beginInsertColumns({}, at, at);
        columns.push_back(std::move(column));
        // Each existing row gets a cell for the new column, which keeps every row as long as the
        // columns.
        for (auto& row : rows)
            row.resize(columns.size());
        if (!bulk)
            endInsertColumns();
    }

    void changed(int row, int column)
    {
        // Inside a reset the single endResetModel covers every cell, so no per-cell signal is
        // sent.
        if (!bulk)
            Q_EMIT dataChanged(index(row, column), index(row, column));
    }

    // order[i] is the old row shown at new position i, and newRowOf is its inverse. It is used to
    // move persistent indexes with their rows. For order {2, 0, 1}, old row 0 goes to row 1.
    void reorder(const std::vector<int>& order)
    {
        Q_EMIT layoutAboutToBeChanged();
        const QModelIndexList before = persistentIndexList();
        std::vector<int> newRowOf(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            newRowOf[order[i]] = static_cast<int>(i);
        std::vector<std::vector<GridCell>> sorted;
        sorted.reserve(rows.size());
        for (int from : order)
            sorted.push_back(std::move(rows[from]));
        rows = std::move(sorted);
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& old : before)
            after << index(newRowOf[old.row()], old.column());
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged();
    }
};

namespace {

// Dates shown as text by the suite's lists; cells without a sort value are read with these.
qint64 dateKey(const QString& text)
{
    // The formats are tried in order with the C locale, and the first valid reading wins.
    static const QStringList formats{
        QStringLiteral("dddd, MMM dd yyyy h:mm:ss AP"), QStringLiteral("dddd, MMM dd yyyy"),
        QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd")};
    const QLocale c = QLocale::c();
    for (const QString& format : formats) {
        const QDateTime when = c.toDateTime(text, format);
        if (when.isValid())
            return when.toMSecsSinceEpoch();
    }
    return std::numeric_limits<qint64>::min(); // unreadable dates sort first
}

} // namespace

Grid::Grid(QWidget* parent) : QTableView(parent), m_model(new GridModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setShowGrid(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Fixed row heights keep a 100 000-row list from measuring every row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row gets the font height plus 4 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    // Auto-sizing a column measures at most 200 rows, not the whole list.
    horizontalHeader()->setResizeContentsPrecision(200);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int logical) { Q_EMIT headerClicked(logical + 1); });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this] { Q_EMIT columnOrderChanged(); });
    // The selection, not the current cell: focus alone gives the grid a current cell.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_quietSelection)
            emitSelection();
    });
}

Grid::~Grid() = default;

void Grid::emitSelection()
{
    Q_EMIT selectionChanged(selectedRow(), selectedColumn());
}

// Off disables painting before the reset opens. On closes the reset before painting resumes, so
// the first paint sees the finished data.
void Grid::setRedraw(bool on)
{
    if (on) {
        m_model->endBulk();
        setUpdatesEnabled(true);
    } else {
        setUpdatesEnabled(false);
        m_model->startBulk();
    }
}

bool Grid::redraw() const
{
    return !m_model->bulk;
}

void Grid::clear()
{
    if (m_model->rows.empty())
        return;
    // When a reset is already open it is left open for setRedraw(true) to close.
    const bool wasBulk = m_model->bulk;
    m_model->startBulk();
    m_model->rows.clear();
    if (!wasBulk)
        m_model->endBulk();
}

int Grid::addColumn(const QString& key, const QString& header, int width)
{
    const int at = static_cast<int>(m_model->columns.size());
    m_model->appendColumn({key, header, {}});
    // The width is applied only outside a reset; inside one the given width is not applied.
    if (width >= 0 && !m_model->bulk)
        setColumnWidth(at, width);
    return at + 1;
}

int Grid::columnCount() const
{
    return static_cast<int>(m_model->columns.size());
}

// Keys match case-insensitively and the first match wins. 0 means no such key.
int Grid::columnOfKey(const QString& key) const
{
    for (size_t i = 0; i < m_model->columns.size(); ++i) {
        if (m_model->columns[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

QString Grid::columnKey(int column) const
{
    if (column < 1 || column > columnCount())
        return {};
    return m_model->columns[column - 1].key;
}

QString Grid::columnTag(int column) const
{
    if (column < 1 || column > columnCount())
        return {};
    return m_model->columns[column - 1].tag;
}

void Grid::setColumnTag(int column, const QString& tag)
{
    if (column >= 1 && column <= columnCount())
        m_model->columns[column - 1].tag = tag;
}

void Grid::setColumnVisible(int column, bool visible)
{
    if (column >= 1 && column <= columnCount())
        setColumnHidden(column - 1, !visible);
}

bool Grid::columnVisible(int column) const
{
    return column >= 1 && column <= columnCount() && !isColumnHidden(column - 1);
}

int Grid::columnPosition(int column) const
{
    if (column < 1 || column > columnCount())
        return 0;
    return horizontalHeader()->visualIndex(column - 1) + 1;
}

void Grid::setColumnPosition(int column, int position)
{
    if (column < 1 || column > columnCount())
        return;
    const int to = std::clamp(position, 1, columnCount()) - 1;
    const int from = horizontalHeader()->visualIndex(column - 1);
    if (from == to)
        return;
    // Signals are blocked so a programmatic move does not emit columnOrderChanged. The position is
    // first clamped into 1..columnCount.
    const QSignalBlocker quiet(horizontalHeader());
    horizontalHeader()->moveSection(from, to);
}

void Grid::autoSizeColumn(int column)
{
    if (column >= 1 && column <= columnCount())
        resizeColumnToContents(column - 1);
}

int Grid::addRow()
{
    m_model->appendRows(rowCount() + 1);
    return rowCount();
}

int Grid::rowCount() const
{
    return static_cast<int>(m_model->rows.size());
}

QString Grid::cellText(int row, int column) const
{
    if (row < 1 || row > rowCount() || column < 1 || column > columnCount())
        return {};
    return m_model->rows[row - 1][column - 1].text;
}

void Grid::setCellText(int row, int column, const QString& text)
{
    if (row < 1 || column < 1 || column > columnCount())
        return;
    // Writing past the end grows the grid: with 3 rows, row 5 adds rows 4 and 5.
    m_model->appendRows(row);
    m_model->rows[row - 1][column - 1].text = text;
    m_model->changed(row - 1, column - 1);
}

void Grid::setCell(int row, int column, const GridCell& cell)
{
    if (row < 1 || column < 1 || column > columnCount())
        return;
    m_model->appendRows(row);
    m_model->rows[row - 1][column - 1] = cell;
    m_model->changed(row - 1, column - 1);
}

GridCell Grid::cell(int row, int column) const
{
    if (row < 1 || row > rowCount() || column < 1 || column > columnCount())
        return {};
    return m_model->rows[row - 1][column - 1];
}

QFont Grid::cellFont(int row, int column) const
{
    const int index = cell(row, column).font;
    return index >= 0 && index < m_model->fonts.size() ? m_model->fonts.at(index) : font();
}

QColor Grid::cellBackColour(int row, int column) const
{
    const GridCell c = cell(row, column);
    return c.hasBack ? QColor::fromRgba(c.back) : QColor();
}

// Returns the 0-based index that a GridCell's font field refers to.
int Grid::addFont(const QFont& font)
{
    m_model->fonts << font;
    return static_cast<int>(m_model->fonts.size()) - 1;
}

void Grid::setRows(std::vector<std::vector<GridCell>> rows)
{
    const bool wasBulk = m_model->bulk;
    m_model->startBulk();
    // Each incoming row is padded or cut to the current column count.
    for (auto& row : rows)
        row.resize(m_model->columns.size());
    m_model->rows = std::move(rows);
    if (!wasBulk)
        m_model->endBulk();
}

QRect Grid::cellBoundary(int row, int column) const
{
    if (row < 1 || row > rowCount() || column < 1 || column > columnCount())
        return {};
    // visualRect is in viewport coordinates; shifting by the viewport's position gives coordinates
    // within the grid widget.
    const QRect inView = visualRect(m_model->index(row - 1, column - 1));
    return inView.translated(viewport()->pos());
}

void Grid::setImageList(const QList<QIcon>& icons)
{
    m_model->icons = icons;
}

int Grid::selectedRow() const
{
    const QModelIndex current = currentIndex();
    // 0 unless the current row is also selected, since focus alone gives the view a current index.
    if (!current.isValid() || !selectionModel()->isRowSelected(current.row(), {}))
        return 0;
    return current.row() + 1;
}

int Grid::selectedColumn() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() + 1 : 0;
}

void Grid::setSelectedRow(int row)
{
    if (row < 1 || row > rowCount()) {
        clearSelection();
        return;
    }
    // Keeps the current column, or column 0 when there is none.
    const int column = std::max(0, currentIndex().column());
    selectionModel()->setCurrentIndex(m_model->index(row - 1, column),
                                      QItemSelectionModel::ClearAndSelect |
                                          QItemSelectionModel::Rows);
}

void Grid::setMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                        : QAbstractItemView::SingleSelection);
}

bool Grid::rowSelected(int row) const
{
    return row >= 1 && row <= rowCount() && selectionModel()->isRowSelected(row - 1, {});
}

void Grid::setRowSelected(int row, bool selected)
{
    if (row < 1 || row > rowCount())
        return;
    // In single-selection mode, selecting a row replaces the selection instead of adding to it.
    if (selected && selectionMode() == QAbstractItemView::SingleSelection) {
        setSelectedRow(row);
        return;
    }
    selectionModel()->select(
        m_model->index(row - 1, 0),
        (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
            QItemSelectionModel::Rows);
}

void Grid::sortBy(int column, GridSortOrder order, GridSortType type)
{
    if (column < 1 || column > columnCount() || m_model->rows.empty())
        return;
    const size_t c = static_cast<size_t>(column - 1);
    const auto& rows = m_model->rows;
    std::vector<int> order_(rows.size());
    std::iota(order_.begin(), order_.end(), 0);
    const bool down = order == GridSortOrder::Descending;
    if (type == GridSortType::Text) {
        // Names in the order file managers show them ("img2" before "img10"), each text
        // folded once rather than at every comparison.
        std::vector<QString> folded(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            folded[i] = rows[i][c].text.toCaseFolded();
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            const int cmp = NaturalCompareFolded(folded[size_t(a)], folded[size_t(b)]);
            return down ? cmp > 0 : cmp < 0;
        });
    } else {
        // Keys first, so a 100 000-row sort reads each date once.
        std::vector<qint64> keys(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const GridCell& cell = rows[i][c];
            if (cell.hasSortValue)
                keys[i] = cell.sortValue;
            else if (type == GridSortType::Date)
                keys[i] = dateKey(cell.text);
            else
                keys[i] = cell.text.toLongLong();
        }
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            return down ? keys[a] > keys[b] : keys[a] < keys[b];
        });
    }
    // Any selection signal raised while rows move is not passed on.
    m_quietSelection = true;
    m_model->reorder(order_);
    m_quietSelection = false;
}

void Grid::endEdit()
{
    Q_EMIT editEnded();
}

void Grid::setBackColour(const QColor& colour)
{
    // Kept so backColour reports the set colour; the palette's Base role is what paints behind the
    // cells.
    m_back = colour;
    QPalette p = palette();
    p.setColor(QPalette::Base, colour);
    setPalette(p);
}

QColor Grid::backColour() const
{
    return m_back.isValid() ? m_back : palette().color(QPalette::Base);
}

void Grid::setRowFiles(std::function<QStringList(int row)> rowFiles)
{
    m_rowFiles = std::move(rowFiles);
}

void Grid::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // A row is recorded only for a left press, and only when a file provider is set.
    m_pressedRow = 0;
    if (m_rowFiles && event->button() == Qt::LeftButton) {
        const QModelIndex pressed = indexAt(at);
        m_pressedRow = pressed.isValid() ? pressed.row() + 1 : 0;
        m_pressedAt = at;
    }
    Q_EMIT mouseButton(event->button(), event->modifiers(), at);
    QTableView::mousePressEvent(event);
}

void Grid::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressedRow > 0 && event->buttons().testFlag(Qt::LeftButton)) {
        // The pressed row stays chosen while the pointer may be starting a drag, rather than
        // the choice following it onto the next row.
        if (!PastDragDistance(m_pressedAt, event->position().toPoint()))
            return;
        // Cleared on the spot, so one press starts at most one drag.
        const int row = std::exchange(m_pressedRow, 0);
        const QStringList files = m_rowFiles(row);
        if (!files.isEmpty()) {
            // The drag takes the button's release: the view forgets its press now.
            setState(NoState);
            stopAutoScroll();
            Q_EMIT rowDragStarted(row);
            // DragFilesOut returns only when the drag ends.
            DragFilesOut(this, files);
            return;
        }
    }
    QTableView::mouseMoveEvent(event);
}

void Grid::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressedRow = 0;
    QTableView::mouseReleaseEvent(event);
}

void Grid::keyPressEvent(QKeyEvent* event)
{
    // Every key is reported first.
    Q_EMIT keyDown(event->key(), event->modifiers());
    const QModelIndex current = currentIndex();
    if (current.isValid() && event->modifiers().testFlag(Qt::ControlModifier) == false) {
        const QString typed = event->text();
        // A single printable, non-space character typed without Ctrl goes out as editRequested and
        // is not passed to the view. Space, navigation keys and Ctrl combinations keep their usual
        // view handling.
        if (typed.size() == 1 && typed.at(0).isPrint() && !typed.at(0).isSpace()) {
            Q_EMIT editRequested(current.row() + 1, current.column() + 1, typed.at(0));
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

} // namespace ks::platform
