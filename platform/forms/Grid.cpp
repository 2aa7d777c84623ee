/*
 * Shows a table of text in a QTableView. GridModel holds the rows of strings, with row 0 as the
 * header and grid row r shown as model row r - 1, together with column and cell alignments and a
 * bulk mode that folds changes into one reset. Grid creates the view, its model, a light cell
 * delegate and its own scroll bars, and wraps every change it makes in ProgramScroll. The view and
 * its bars pass their events through Grid::DeliverInput, so a scroll bar move reaches the Scroll
 * handler only when the user made it, once the input that caused it has been handled.
 */
#include "platform/forms/Grid.h"

#include "platform/Fonts.h"
#include "platform/forms/Application.h"
#include "platform/forms/CellText.h"
#include "platform/forms/Form.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

namespace platform::forms {

// ---- GridModel ----

int GridModel::rowCount(const QModelIndex& parent) const {
    // The header row is not a model row, so a grid with Rows() of 1 shows no data rows.
    return parent.isValid() ? 0 : Rows() - 1;
}

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

Qt::Alignment GridModel::AlignmentOf(int row, int col) const {
    // A column's alignment is that of its data cells; the header row goes by
    // its own cells' alignment only.
    CellAlignment alignment = row > 0 && col < static_cast<int>(colAlign_.size()) ? colAlign_[col] : CellAlignment::General;
    // A cell's own alignment, when not General, wins over its column's.
    if (row < static_cast<int>(cellAlign_.size()) && col < static_cast<int>(cellAlign_[row].size()) &&
        cellAlign_[row][col] != CellAlignment::General)
        alignment = cellAlign_[row][col];
    switch (alignment) {
    case CellAlignment::Left: return Qt::AlignLeft | Qt::AlignVCenter;
    case CellAlignment::Center: return Qt::AlignCenter;
    case CellAlignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case CellAlignment::General: break;
    }
    // General: numbers to the right, text to the left.
    bool number = false;
    // For example '12.5' parses and goes right, while 'abc' and an empty cell do not parse and go
    // left.
    Text(row, col).toDouble(&number);
    return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    const int row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole: return Text(row, index.column());
    case Qt::TextAlignmentRole: return QVariant::fromValue(AlignmentOf(row, index.column()));
    case Qt::BackgroundRole:
        // Fixed columns take the colour SystemButtonFace gives; other cells return nothing, so the
        // delegate fills no background.
        if (index.column() < fixedCols_) return SystemButtonFace();
        return {};
    default: return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) return Text(0, section);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(AlignmentOf(0, section));
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Cells can be selected but never edited.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

const QString& GridModel::Text(int row, int col) const {
    // Out-of-range reads return a reference to this lasting empty string; the column is checked
    // against the row's own length.
    static const QString empty;
    if (row < 0 || row >= Rows() || col < 0 || col >= static_cast<int>(cells_[row].size())) return empty;
    return cells_[row][col];
}

void GridModel::SetText(int row, int col, const QString& text) {
    if (row < 0 || row >= Rows() || col < 0 || col >= cols_) return;
    cells_[row][col] = text;
    // In bulk mode no signal goes out; the reset at EndBulk covers every change.
    if (bulk_) return;
    if (row == 0) emit headerDataChanged(Qt::Horizontal, col, col);
    else emit dataChanged(index(row - 1, col), index(row - 1, col));
}

void GridModel::SetRows(int rows) {
    // The header row always stays; new rows come with cols_ empty cells, and cellAlign_ is only
    // trimmed here, since SetCellAlignment grows it on demand.
    rows = std::max(1, rows);
    if (rows == Rows()) return;
    if (!bulk_) beginResetModel();
    cells_.resize(rows, std::vector<QString>(cols_));
    if (static_cast<int>(cellAlign_.size()) > rows) cellAlign_.resize(rows);
    if (!bulk_) endResetModel();
}

void GridModel::SetCols(int cols) {
    if (!bulk_) beginResetModel();
    // A negative count gives no columns, and new columns align General; the model is reset even
    // when the count is unchanged.
    cols_ = std::max(0, cols);
    for (auto& row : cells_) row.resize(cols_);
    colAlign_.resize(cols_, CellAlignment::General);
    if (!bulk_) endResetModel();
}

void GridModel::AppendRow(const QStringList& fields) {
    const int row = Rows();
    // The new grid row Rows() is model row Rows() - 1.
    if (!bulk_) beginInsertRows({}, row - 1, row - 1);
    std::vector<QString> cells(cols_);
    // Extra fields are dropped and missing ones stay empty: with 3 columns, a single field a gives
    // a, empty, empty.
    for (int c = 0; c < cols_ && c < fields.size(); ++c) cells[c] = fields[c];
    cells_.push_back(std::move(cells));
    if (!bulk_) endInsertRows();
}

void GridModel::SortRows(int col) {
    // Fewer than two data rows need no sorting.
    if (Rows() < 3 || col < 0 || col >= cols_) return;
    if (!bulk_) emit layoutAboutToBeChanged();
    // Row 0 stays as header. QString's < compares character values, so '10' sorts before '9', and
    // the stable sort keeps equal rows in their order.
    std::stable_sort(cells_.begin() + 1, cells_.end(),
                     [col](const std::vector<QString>& a, const std::vector<QString>& b) { return a[col] < b[col]; });
    // Data cells' own alignments do not travel with their rows; the header
    // row keeps its own.
    if (cellAlign_.size() > 1) cellAlign_.resize(1);
    if (!bulk_) emit layoutChanged();
}

void GridModel::RemoveRow(int row) {
    // The header row cannot be removed.
    if (row < 1 || row >= Rows()) return;
    if (!bulk_) beginRemoveRows({}, row - 1, row - 1);
    cells_.erase(cells_.begin() + row);
    if (row < static_cast<int>(cellAlign_.size())) cellAlign_.erase(cellAlign_.begin() + row);
    if (!bulk_) endRemoveRows();
}

void GridModel::ClearText() {
    if (!bulk_) beginResetModel();
    for (auto& row : cells_)
        for (auto& cell : row) cell.clear();
    if (!bulk_) endResetModel();
}

void GridModel::SetFixedCols(int fixed) { fixedCols_ = fixed; }

void GridModel::SetColAlignment(int col, CellAlignment alignment) {
    if (col < 0 || col >= cols_) return;
    colAlign_[col] = alignment;
    // Only the data rows are reported, because the header ignores column alignment.
    if (!bulk_ && Rows() > 1) emit dataChanged(index(0, col), index(Rows() - 2, col));
}

void GridModel::SetCellAlignment(int row, int col, CellAlignment alignment) {
    if (row < 0 || row >= Rows() || col < 0 || col >= cols_) return;
    if (static_cast<int>(cellAlign_.size()) <= row) cellAlign_.resize(row + 1);
    // Alignments grow lazily: rows up to this one get empty lists, and only this row is filled out
    // to cols_ entries.
    if (static_cast<int>(cellAlign_[row].size()) <= col) cellAlign_[row].resize(cols_, CellAlignment::General);
    cellAlign_[row][col] = alignment;
    if (bulk_) return;
    if (row == 0) emit headerDataChanged(Qt::Horizontal, col, col);
    else emit dataChanged(index(row - 1, col), index(row - 1, col));
}

void GridModel::BeginBulk() {
    // Nested bulk calls are counted; only the outermost BeginBulk and EndBulk reset the model, and
    // an EndBulk with none open does nothing.
    if (bulk_++ == 0) beginResetModel();
}

void GridModel::EndBulk() {
    if (bulk_ > 0 && --bulk_ == 0) endResetModel();
}

// Draws a cell as the grid needs it: its background, its text in one line
// at its alignment, and the highlight of the current cell; much lighter
// than the general delegate, so that scrolling a long list stays quick.
class GridCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QVariant background = index.data(Qt::BackgroundRole);
        // The selection highlight takes the place of the cell's background.
        if (selected) painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
        else if (background.isValid()) painter->fillRect(option.rect, qvariant_cast<QColor>(background));
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        // Text is inset 2 pixels on each side and drawn through the cache.
        texts_.Draw(*painter, option.rect.adjusted(2, 0, -2, 0), alignment, index.data(Qt::DisplayRole).toString());
    }

private:
    mutable CellTextCache texts_;
};

// ---- Grid ----

namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel: return true;
    default: return false;
    }
}

// Tracks a mouse button held on a widget: while it is, the widget's own
// timers (a drag past the edge, a held scroll arrow) go on scrolling for
// the user.
void TrackHeld(QEvent::Type type, bool& held) {
    // A double click's second press arrives as MouseButtonDblClick, so it also marks the button
    // held.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) held = true;
    if (type == QEvent::MouseButtonRelease) held = false;
}

// Marks the grid's own scrolling for the length of a call.
struct ProgramScroll {
    // The count stays raised while the object lives, so ScrollBarMoved ignores moves made
    // meanwhile, nested ones included.
    explicit ProgramScroll(int& count) : count(count) { ++count; }
    ~ProgramScroll() { --count; }
    int& count;
};

}  // namespace

// The grid's view: hands its events through the grid, which tells the
// user's scrolling from the program's, and keeps the rows fitting its font.
class GridView : public QTableView {
public:
    explicit GridView(Grid& grid) : grid_(grid) { UseOwnGridLines(); }

protected:
    bool event(QEvent* event) override {
        const auto plain = [&] { return QTableView::event(event); };
        Grid* grid = grid_.get();
        // Once the grid is gone its link returns null, and events are handled plainly.
        if (!grid) return plain();
        // Key presses, and timer ticks while a button is held, count as the user's.
        const bool user = event->type() == QEvent::KeyPress || (event->type() == QEvent::Timer && held_);
        return grid->DeliverInput(this, user, plain);
    }
    bool viewportEvent(QEvent* event) override {
        const auto plain = [&] { return QTableView::viewportEvent(event); };
        Grid* grid = grid_.get();
        if (!grid) return plain();
        TrackHeld(event->type(), held_);
        const bool handled = grid->DeliverInput(this, IsUserInput(event->type()), plain);
        // A drag past the edge scrolls while the button is held, not after.
        if (event->type() == QEvent::MouseButtonRelease) stopAutoScroll();
        return handled;
    }
    void changeEvent(QEvent* event) override {
        QTableView::changeEvent(event);
        Grid* grid = grid_.get();
        // Only the view that is the grid's current widget sets the row height.
        if (event->type() == QEvent::FontChange && grid && this == grid->Widget()) grid->ApplyRowHeight();
        // A right-to-left layout keeps the table's own solid grid pen, as PaintGridLines draws
        // left to right only.
        if (event->type() == QEvent::LayoutDirectionChange) UseOwnGridLines();
    }
    // The table paints the cells (its own grid pen is NoPen, the cells keep
    // their room for the lines); the lines follow here, left to right only.
    void paintEvent(QPaintEvent* event) override {
        QTableView::paintEvent(event);
        PaintGridLines(event->region());
    }

private:
    void UseOwnGridLines() { setGridStyle(isLeftToRight() ? Qt::NoPen : Qt::SolidLine); }

    // The table's grid lines, where and in the order the table draws them,
    // each as a one-pixel rectangle: the same pixels as its one-pixel pen
    // draws pixel by pixel, at a fraction of the cost.
    void PaintGridLines(const QRegion& region) {
        QHeaderView* rows = verticalHeader();
        QHeaderView* cols = horizontalHeader();
        // Runs only in the NoPen mode used for left-to-right layouts.
        if (!showGrid() || gridStyle() != Qt::NoPen || rows->count() == 0 || cols->count() == 0) return;
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QColor colour = QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
        const bool edges = style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
        // The last pixel holding cells, in viewport coordinates: a column length of 300 scrolled
        // by 50 ends at 249.
        const int lastX = cols->length() - cols->offset() - 1;
        const int lastY = rows->length() - rows->offset() - 1;
        QPainter painter(viewport());
        const auto hLine = [&](int left, int right, int y) {
            painter.fillRect(QRect(left, y, right - left + 1, 1), colour);
        };
        const auto vLine = [&](int x, int top, int bottom) {
            painter.fillRect(QRect(x, top, 1, bottom - top + 1), colour);
        };
        for (QRect area : region) {
            // Each area is clipped to the cells, so no lines are drawn past the last row or
            // column.
            area.setBottom(std::min(area.bottom(), lastY));
            area.setRight(std::min(area.right(), lastX));
            if (!area.isValid()) continue;
            int left = cols->visualIndexAt(area.left()), right = cols->visualIndexAt(area.right());
            // A position outside the sections gives -1, read as the first or last section.
            if (left == -1) left = 0;
            if (right == -1) right = cols->count() - 1;
            int bottom = rows->visualIndexAt(area.bottom());
            if (bottom == -1) bottom = rows->count() - 1;
            const int top = rows->visualIndexAt(area.top());
            // An area starting below the last row has no lines.
            if (top == -1 || top > bottom) continue;
            while (bottom > top && rows->isSectionHidden(rows->logicalIndex(bottom))) --bottom;
            for (int visual = top; visual <= bottom; ++visual) {
                const int row = rows->logicalIndex(visual);
                if (rows->isSectionHidden(row)) continue;
                // Each line is the last pixel of its row: a row at 0 that is 20 high gets its line
                // at 19.
                hLine(area.left(), area.right(), rowViewportPosition(row) + rowHeight(row) - 1);
            }
            for (int visual = left; visual <= right; ++visual) {
                const int col = cols->logicalIndex(visual);
                if (cols->isSectionHidden(col)) continue;
                vLine(columnViewportPosition(col) + columnWidth(col) - 1, area.top(), area.bottom());
            }
            // With the header hidden, and the style asking for edges, the first row's top line is
            // drawn where the row begins in the area.
            if (edges && cols->isHidden()) {
                const int row = rows->logicalIndex(top);
                if (!rows->isSectionHidden(row) && rowViewportPosition(row) == area.top())
                    hLine(area.left(), area.right(), area.top());
            }
            if (edges && rows->isHidden()) {
                const int col = cols->logicalIndex(left);
                if (!cols->isSectionHidden(col) && columnViewportPosition(col) == area.left())
                    vLine(area.left(), area.top(), area.bottom());
            }
        }
    }

    ControlLink<Grid> grid_;
    bool held_ = false;
};

class GridScrollBar : public QScrollBar {
public:
    GridScrollBar(Qt::Orientation orientation, Grid& grid, QWidget* view)
        : QScrollBar(orientation), grid_(grid), view_(view) {
        setStyle(ScrollBarStyle());
    }

protected:
    bool event(QEvent* event) override {
        const auto plain = [&] { return QScrollBar::event(event); };
        Grid* grid = grid_.get();
        if (!grid) return plain();
        TrackHeld(event->type(), held_);
        // The view, not the bar, is passed, so DeliverInput can match it against the grid's
        // widget.
        const bool user = IsUserInput(event->type()) || (event->type() == QEvent::Timer && held_);
        return grid->DeliverInput(view_, user, plain);
    }

private:
    ControlLink<Grid> grid_;
    QWidget* view_;
    bool held_ = false;
};

void Grid::Create(Container& container, const Rect& rect, int cols, int fixedCols) {
    auto* view = new GridView(*this);
    model_ = new GridModel;
    // Parented to the view, the model is deleted with it.
    model_->setParent(view);
    model_->SetCols(cols);
    model_->SetFixedCols(fixedCols);
    view->setModel(model_);
    view->setItemDelegate(new GridCellDelegate(view));
    view->verticalHeader()->hide();
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setSectionsClickable(false);
    view->horizontalHeader()->setHighlightSections(false);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setVerticalScrollBar(new GridScrollBar(Qt::Vertical, *this, view));
    view->setHorizontalScrollBar(new GridScrollBar(Qt::Horizontal, *this, view));
    widths_.assign(cols, 960.0);  // the grid's default column width
    // Attach comes before the widths and row height, which do nothing until the grid is created.
    Attach(container, view, rect);
    for (int c = 0; c < cols; ++c) SetColWidth(c, widths_[c]);
    ApplyRowHeight();

    QObject::connect(view, &QTableView::clicked, Tie(), [this, view](const QModelIndex& index) {
        // A view left over from an earlier Create no longer reports.
        if (view != Widget() || !HandlersLive()) return;
        // A click on the fixed column picks the row, not the fixed cell.
        if (index.column() < model_->FixedCols() && model_->FixedCols() < model_->Cols())
            view->setCurrentIndex(model_->index(index.row(), model_->FixedCols()));
        if (click_) click_();
    });
    // Row and layout changes mark the layout stale, so TopRow and SetTopRow lay the view out
    // before reading or setting the bar.
    layoutStale_ = true;
    const auto stale = [this] { layoutStale_ = true; };
    QObject::connect(model_, &QAbstractItemModel::modelReset, Tie(), stale);
    QObject::connect(model_, &QAbstractItemModel::layoutChanged, Tie(), stale);
    QObject::connect(model_, &QAbstractItemModel::rowsInserted, Tie(), stale);
    QObject::connect(model_, &QAbstractItemModel::rowsRemoved, Tie(), stale);
    // Scroll reports the user's scrolling of the grid itself, not a top row
    // set from code.
    programScrolls_ = userInput_ = 0;
    // The counters and flags start afresh with each Create.
    barAction_ = userMoved_ = reportPending_ = false;
    for (QScrollBar* bar : {view->verticalScrollBar(), view->horizontalScrollBar()}) {
        // An action on a bar that comes without an input event (from
        // assistive technology, say) precedes its move: the move is looked
        // at once it is done.
        QObject::connect(bar, &QScrollBar::actionTriggered, Tie(), [this, view](int) {
            if (view != Widget()) return;
            barAction_ = true;
            ReportScrollLater();
        });
        // Every value change goes through ScrollBarMoved, which decides whether the user made it.
        QObject::connect(bar, &QScrollBar::valueChanged, Tie(), [this, view](int) {
            if (view == Widget()) ScrollBarMoved();
        });
    }
}

bool Grid::DeliverInput(QWidget* view, bool user, const std::function<bool()>& deliver) {
    // Input that is not the user's, or that goes to a view other than the grid's widget, passes
    // without being counted.
    if (!user || view != Widget()) return deliver();
    ++userInput_;
    const bool handled = deliver();
    // The scroll event runs once the widget has done with the input, not
    // in the middle of its own scrolling.
    if (--userInput_ == 0 && std::exchange(userMoved_, false)) ReportScroll();
    return handled;
}

void Grid::ScrollBarMoved() {
    // Moves made inside a ProgramScroll are the program's own.
    if (programScrolls_ > 0) return;
    if (userInput_ > 0) {
        userMoved_ = true;  // reported when the input has been handled
    } else if (barAction_) {
        userMoved_ = true;
        ReportScrollLater();
    }
}

void Grid::ReportScrollLater() {
    if (reportPending_) return;
    reportPending_ = true;
    QWidget* view = Widget();
    // A zero timer runs on the next pass of the event loop, and only one report is pending at a
    // time.
    QTimer::singleShot(0, Tie(), [this, view] {
        if (view != Widget()) return;
        reportPending_ = barAction_ = false;
        // An action that left the value unchanged set no userMoved_, so it reports nothing.
        if (userInput_ == 0 && std::exchange(userMoved_, false)) ReportScroll();
    });
}

void Grid::ReportScroll() {
    if (HandlersLive() && scroll_) scroll_();
}

QTableView* Grid::View() const { return static_cast<QTableView*>(Widget()); }

void Grid::ApplyRowHeight() {
    if (!IsCreated()) return;
    // Resizing rows can move the scroll bar, which must not count as the user's scrolling.
    const ProgramScroll program(programScrolls_);
    QTableView* view = View();
    // Room above and below the line box, and the grid line.
    const int height = QFontMetrics(view->font()).height() + 4;
    view->horizontalHeader()->setFont(view->font());
    // A minimum of 1 pixel lets small fonts give rows lower than the header view's default
    // minimum.
    view->verticalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setDefaultSectionSize(height);
    // The header row gets the same font and height as the data rows.
    view->horizontalHeader()->setFixedHeight(height);
}

// Before Create a grid has no rows or columns.
int Grid::Rows() const { return IsCreated() ? model_->Rows() : 0; }

void Grid::SetRows(int rows) {
    const ProgramScroll program(programScrolls_);
    if (IsCreated()) model_->SetRows(rows);
}

int Grid::Cols() const { return IsCreated() ? model_->Cols() : 0; }

QString Grid::TextMatrix(int row, int col) const { return IsCreated() ? model_->Text(row, col) : QString(); }

void Grid::SetTextMatrix(int row, int col, const QString& text) {
    if (IsCreated()) model_->SetText(row, col, text);
}

void Grid::AddItem(const QStringList& fields) {
    const ProgramScroll program(programScrolls_);
    if (IsCreated()) model_->AppendRow(fields);
}

void Grid::RemoveItem(int row) {
    const ProgramScroll program(programScrolls_);
    if (IsCreated()) model_->RemoveRow(row);
}

void Grid::Clear() {
    const ProgramScroll program(programScrolls_);
    if (IsCreated()) model_->ClearText();
}

void Grid::EndUpdate() {
    const ProgramScroll program(programScrolls_);
    // The reset at the end of a bulk may move the bar.
    if (model_) model_->EndBulk();
}

void Grid::Sort(int col) {
    const ProgramScroll program(programScrolls_);
    if (IsCreated()) model_->SortRows(col);
}

void Grid::SetColWidth(int col, double twips) {
    if (!IsCreated() || col < 0 || col >= Cols()) return;
    const ProgramScroll program(programScrolls_);
    widths_[col] = twips;
    // Any width that rounds to 0 pixels or less hides the column, while widths_ keeps the twips
    // set, so ColWidth returns them.
    const int pixels = ToPixels(twips, ScaleMode::Twips);
    View()->setColumnHidden(col, pixels <= 0);
    if (pixels > 0) View()->setColumnWidth(col, pixels);
}

double Grid::ColWidth(int col) const {
    return col >= 0 && col < static_cast<int>(widths_.size()) ? widths_[col] : 0;
}

void Grid::SetColAlignment(int col, CellAlignment alignment) {
    if (IsCreated()) model_->SetColAlignment(col, alignment);
}

void Grid::SetCellAlignment(int row, int col, CellAlignment alignment) {
    if (IsCreated()) model_->SetCellAlignment(row, col, alignment);
}

int Grid::Row() const {
    if (!IsCreated()) return 0;
    const QModelIndex current = View()->currentIndex();
    // The grid row is the current model row + 1, or 0 when no cell is current.
    return current.isValid() ? current.row() + 1 : 0;
}

int Grid::Col() const {
    if (!IsCreated()) return 0;
    const QModelIndex current = View()->currentIndex();
    // Also 0 when no cell is current, the same as column 0.
    return current.isValid() ? current.column() : 0;
}

void Grid::SetRow(int row) {
    if (!IsCreated() || row < 1 || row >= Rows()) return;
    const ProgramScroll program(programScrolls_);
    // Keeps the current column, but never left of the first non-fixed column nor past the last:
    // with 1 fixed column of 4 and no current cell, Col() is 0 and the column is max(0, min(1, 3))
    // = 1.
    const int col = std::max(Col(), std::min(model_->FixedCols(), Cols() - 1));
    View()->setCurrentIndex(model_->index(row - 1, col));
}

void Grid::SetCol(int col) {
    // A column can be chosen only on a current row.
    if (!IsCreated() || col < 0 || col >= Cols() || Row() < 1) return;
    const ProgramScroll program(programScrolls_);
    View()->setCurrentIndex(model_->index(Row() - 1, col));
}

void Grid::LayOutIfStale() const {
    if (!layoutStale_) return;
    const ProgramScroll program(programScrolls_);
    // Laying out the items brings the scroll bar's range up to date with the rows.
    View()->doItemsLayout();
    layoutStale_ = false;
}

int Grid::TopRow() const {
    if (!IsCreated() || Rows() < 2) return 0;
    LayOutIfStale();
    // With per-item scrolling, the bar's value is the model row at the top, one less than the grid
    // row.
    return View()->verticalScrollBar()->value() + 1;
}

void Grid::SetTopRow(int row) {
    if (!IsCreated() || row < 1 || row >= Rows()) return;
    const ProgramScroll program(programScrolls_);
    LayOutIfStale();
    // The bar clamps the value to its maximum, so a row near the end may not reach the top.
    View()->verticalScrollBar()->setValue(row - 1);
}

}  // namespace platform::forms
