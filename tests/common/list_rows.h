// The rows of a list view, read and clicked as a person would: through its
// model and its selection, whatever holds the rows' data.
#pragma once

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace fp::testing {

struct TListRow {
  QAbstractItemView* view;
  int row;

  QModelIndex Index(int column) const { return view->model()->index(row, column); }
  QString text(int column) const { return Index(column).data().toString(); }
  QString toolTip(int column) const { return Index(column).data(Qt::ToolTipRole).toString(); }
  QVariant data(int column, int role) const { return Index(column).data(role); }
  Qt::CheckState checkState(int column) const {
    return static_cast<Qt::CheckState>(Index(column).data(Qt::CheckStateRole).toInt());
  }
  void setCheckState(int column, Qt::CheckState state) {
    view->model()->setData(Index(column), state, Qt::CheckStateRole);
  }
  bool isSelected() const { return view->selectionModel()->isRowSelected(row, {}); }
  void setSelected(bool selected) {
    view->selectionModel()->select(
        Index(0), (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                      QItemSelectionModel::Rows);
  }
  // Reads as the pointer to a row that tests are used to.
  TListRow* operator->() { return this; }
  const TListRow* operator->() const { return this; }
};

inline TListRow ListRow(QAbstractItemView* view, int row) {
  return {view, row};
}

inline int RowCount(QAbstractItemView* view) {
  return view->model()->rowCount();
}

inline void DoubleClickRow(QAbstractItemView* view, int row, int column = 0) {
  emit view->doubleClicked(view->model()->index(row, column));
}

}  // namespace fp::testing
