// The source list's model: the queue's items as rows of the list, with
// their name, picture size, duration, estimated output size and status, and
// the check marks of the DVD edition. The rows' data lives in the queue.
#pragma once

#include <QAbstractItemModel>
#include <QStringList>

#include "core/queue.h"

namespace fp {

class TQueueModel : public QAbstractItemModel, public IQueueListener {
  Q_OBJECT

 public:
  enum TColumn { kName, kFrameSize, kDuration, kOutputSize, kStatus, kColumnCount };
  // A row's failure details (a list of lines) and its encoder log.
  static constexpr int kDetailsRole = Qt::UserRole + 1;
  static constexpr int kLogRole = Qt::UserRole + 2;

  explicit TQueueModel(TQueue& queue, QObject* parent = nullptr);

  // Rows carry check boxes (the DVD edition's items).
  void SetCheckable(bool checkable);
  void SetHeader(int column, const QString& caption);
  // A text shown in a row's status cell in place of its own (the preview's
  // state), until the queue changes the row.
  void SetStatusOverride(int row, const QString& text);
  // The status cell's text of a row, as the list shows it.
  QString StatusText(int row) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // IQueueListener
  void ItemsAboutToBeInserted(int first, int last) override;
  void ItemsInserted(int first, int last) override;
  void ItemsAboutToBeRemoved(int first, int last) override;
  void ItemsRemoved(int first, int last) override;
  void ItemChanged(int row) override;
  void ItemStarted(int row, const TQueueSlot& slot) override;
  void ItemProgress(int row, const TQueueSlot& slot) override;

 signals:
  // A person checked or unchecked a row.
  void Toggled(int row);

 private:
  void RowChanged(int row);
  // A row's name; a file's with its extension when another row shows the
  // same name ("song.mp3" beside "song.flac").
  QString NameText(int row) const;
  void NamesChanged();

  TQueue& queue_;
  QStringList header_;
  bool checkable_ = false;
  int override_row_ = -1;
  QString override_text_;
};

}  // namespace fp
