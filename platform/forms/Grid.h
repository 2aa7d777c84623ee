#pragma once
#include "platform/forms/Control.h"
#include "platform/forms/Controls.h"

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <vector>

class QTableView;

namespace platform::forms {

enum class CellAlignment { General, Left, Center, Right };

// The cells of a grid. Row 0 is the fixed header row, shown as the view's
// header; rows 1.. are the model's rows 0... Column 0 may be fixed: drawn
// in the button-face colour.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Grid coordinates: row 0 is the header row.
    int Rows() const { return static_cast<int>(cells_.size()); }
    int Cols() const { return cols_; }
    void SetRows(int rows);
    void SetCols(int cols);
    const QString& Text(int row, int col) const;
    void SetText(int row, int col, const QString& text);
    void AppendRow(const QStringList& fields);
    // Sorts the rows below the header by one column, ascending, comparing
    // UTF-16 code units; rows with equal cells keep their order.
    void SortRows(int col);
    void RemoveRow(int row);
    void ClearText();
    void SetFixedCols(int fixed);
    int FixedCols() const { return fixedCols_; }
    void SetColAlignment(int col, CellAlignment alignment);
    void SetCellAlignment(int row, int col, CellAlignment alignment);

    // Bulk changes: between Begin and End the view hears of nothing; End
    // resets it once.
    void BeginBulk();
    void EndBulk();

private:
    Qt::Alignment AlignmentOf(int row, int col) const;
    void RowsChanged();

    std::vector<std::vector<QString>> cells_{1};
    std::vector<CellAlignment> colAlign_;
    std::vector<std::vector<CellAlignment>> cellAlign_;
    int cols_ = 0;
    int fixedCols_ = 0;
    int bulk_ = 0;
};

// A grid of text cells with one fixed header row (row 0), optionally a fixed
// first column, column widths in twips (0 hides a column), a current cell and
// a top visible row.
class Grid : public Control {
public:
    void Create(Container& container, const Rect& rect, int cols, int fixedCols);

    int Rows() const;
    void SetRows(int rows);
    int Cols() const;
    QString TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const QString& text);
    // Appends a row; the fields are the cells from column 0 on.
    void AddItem(const QStringList& fields);
    void RemoveItem(int row);
    // Empties every cell; rows and columns stay.
    void Clear();
    // Sorts the data rows by `col`, ascending by UTF-16 code units; equal
    // rows keep their order.
    void Sort(int col);
    void SetColWidth(int col, double twips);
    double ColWidth(int col) const;
    // Alignment of the data cells of a column; the header cell has its own.
    void SetColAlignment(int col, CellAlignment alignment);
    void SetCellAlignment(int row, int col, CellAlignment alignment);

    // The current cell; 0 when the grid holds no row below the header.
    int Row() const;
    int Col() const;
    // Moves the current cell without running any handler.
    void SetRow(int row);
    void SetCol(int col);
    int TopRow() const;
    // Scrolls so that `row` is the top visible row, as far as the grid can.
    void SetTopRow(int row);

    GridModel* Model() const { return model_; }
    QTableView* View() const;

    void BeginUpdate() { if (model_) model_->BeginBulk(); }
    void EndUpdate();

    // A click on a cell: the cell becomes current first.
    void OnClick(Handler handler) { click_ = std::move(handler); }
    void OnScroll(Handler handler) { scroll_ = std::move(handler); }

private:
    friend class GridView;
    friend class GridScrollBar;
    // Rows and header as high as the grid's font needs, the header in that
    // font too; run whenever the font changes.
    void ApplyRowHeight();
    // Brings the view's scroll range up to date after the rows changed.
    void LayOutIfStale() const;
    // Runs `deliver`, the handling of one event by the grid's view or one
    // of its scroll bars; `user` says it is the user's input.
    bool DeliverInput(QWidget* view, bool user, const std::function<bool()>& deliver);
    void ScrollBarMoved();
    void ReportScrollLater();
    void ReportScroll();

    QPointer<GridModel> model_;  // owned by the view
    std::vector<double> widths_;
    Handler click_, scroll_;
    mutable bool layoutStale_ = true;
    // Scrolling by the program (a top row or current cell set from code, a
    // layout after the rows changed) is never reported.
    mutable int programScrolls_ = 0;
    // Depth of the user's input being handled: a key or the mouse on the
    // grid, or a button held on it.
    int userInput_ = 0;
    bool barAction_ = false;
    bool userMoved_ = false;
    bool reportPending_ = false;
};

}  // namespace platform::forms
