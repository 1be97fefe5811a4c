#include "app/queue_model.h"

#include "convert/queue_job.h"
#include "platform/paths.h"

namespace fp {

TQueueModel::TQueueModel(TQueue& queue, QObject* parent)
    : QAbstractItemModel(parent), queue_(queue) {
  header_ = {QStringLiteral("File Name"), QStringLiteral("Width * Height"),
             QStringLiteral("Time"), QStringLiteral("Output Size"), QStringLiteral("Status")};
  queue_.AddListener(this);
}

void TQueueModel::SetCheckable(bool checkable) {
  if (checkable_ == checkable) return;
  checkable_ = checkable;
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void TQueueModel::SetHeader(int column, const QString& caption) {
  if (column < 0 || column >= header_.size()) return;
  header_[column] = caption;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

void TQueueModel::SetStatusOverride(int row, const QString& text) {
  const int before = override_row_;
  override_row_ = queue_.Valid(row) ? row : -1;
  override_text_ = text;
  if (before >= 0 && before != override_row_) RowChanged(before);
  if (override_row_ >= 0) RowChanged(override_row_);
}

QString TQueueModel::StatusText(int row) const {
  if (!queue_.Valid(row)) return {};
  if (row == override_row_) return override_text_;
  const TQueueItem& item = queue_.Item(row);
  switch (item.state) {
    case TItemState::Waiting:
      return item.dvd_row >= 0 ? QStringLiteral("Ready") : QStringLiteral("Status");
    case TItemState::Running:
      if (item.seconds_done >= 0) return QString::fromStdString(TimeDoneText(item.seconds_done));
      return QString::fromStdString(ProgressText(std::max(item.points, 0)));
    case TItemState::Finished:
      return QStringLiteral("Finish");
    case TItemState::Failed:
      return QStringLiteral("Failed");
    case TItemState::Stopped:
      return QStringLiteral("Stop");
  }
  return {};
}

QModelIndex TQueueModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || !queue_.Valid(row) || column < 0 || column >= kColumnCount) return {};
  return createIndex(row, column);
}

QModelIndex TQueueModel::parent(const QModelIndex&) const {
  return {};
}

int TQueueModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : queue_.Count();
}

int TQueueModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant TQueueModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !queue_.Valid(index.row())) return {};
  const int row = index.row();
  const TQueueItem& item = queue_.Item(row);
  const int column = index.column();
  const bool failed = item.state == TItemState::Failed;
  switch (role) {
    case Qt::DisplayRole:
      switch (column) {
        // A name that is not UTF-8 keeps its bytes.
        case kName:
          return NameText(row);
        case kFrameSize:
          // Sound alone, or a file that names no picture, has no size to show.
          if (!item.source.has_picture) return QString();
          return QString::fromStdString(item.source.frame_size);
        case kDuration:
          return QString::fromStdString(item.source.duration);
        case kOutputSize:
          return QString::fromStdString(item.estimate);
        case kStatus:
          return StatusText(row);
      }
      return {};
    case Qt::ToolTipRole: {
      // A failed row: why, in one sentence, then what the encoder said.
      QString details = QString::fromStdString(FailureSentence(item.details));
      if (item.details.size() > 1) {
        details += QStringLiteral("\n");
        for (size_t i = 0; i + 1 < item.details.size(); ++i)
          details += QStringLiteral("\n") + QString::fromStdString(item.details[i]);
      }
      if (column == kName) {
        // HDR pictures are tone-mapped for ordinary screens; the row says so.
        if (item.path.empty()) return {};
        return PathText(item.path + (item.source.hdr ? "\nHDR" : "") +
                        (item.note.empty() ? "" : "\n" + item.note));
      }
      // Pointing anywhere on a failed row tells why it failed.
      if (failed) return details;
      if (column == kStatus && item.state == TItemState::Running &&
          queue_.Progress().Running() && row != override_row_)
        return QString::fromStdString(RowProgressTip(queue_.Progress(), row));
      return {};
    }
    case Qt::CheckStateRole:
      if (!checkable_ || column != kName) return {};
      return item.checked ? Qt::Checked : Qt::Unchecked;
    case kDetailsRole: {
      QStringList details;
      if (failed)
        for (const std::string& line : item.details) details << QString::fromStdString(line);
      return details;
    }
    case kLogRole:
      return QString::fromStdString(item.log);
  }
  return {};
}

bool TQueueModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::CheckStateRole || !checkable_ || index.column() != kName)
    return false;
  const bool checked = value.toInt() == Qt::Checked;
  queue_.SetChecked(index.row(), checked);
  emit Toggled(index.row());
  return true;
}

Qt::ItemFlags TQueueModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (checkable_ && index.column() == kName) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QVariant TQueueModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= header_.size())
    return {};
  return header_[section];
}

void TQueueModel::ItemsAboutToBeInserted(int first, int last) {
  beginInsertRows({}, first, last);
}

void TQueueModel::ItemsInserted(int, int) {
  endInsertRows();
  NamesChanged();
}

void TQueueModel::ItemsAboutToBeRemoved(int first, int last) {
  beginRemoveRows({}, first, last);
}

void TQueueModel::ItemsRemoved(int first, int last) {
  if (override_row_ >= first && override_row_ <= last) override_row_ = -1;
  else if (override_row_ > last) override_row_ -= last - first + 1;
  endRemoveRows();
  NamesChanged();
}

void TQueueModel::ItemChanged(int row) {
  RowChanged(row);
}

void TQueueModel::ItemStarted(int row, const TQueueSlot&) {
  // A job's news of a row ends what the preview showed there.
  if (row == override_row_) override_row_ = -1;
  RowChanged(row);
}

void TQueueModel::ItemProgress(int row, const TQueueSlot&) {
  if (row == override_row_) override_row_ = -1;
  emit dataChanged(index(row, kStatus), index(row, kStatus));
}

QString TQueueModel::NameText(int row) const {
  const TQueueItem& item = queue_.Item(row);
  if (item.path.empty()) return PathText(item.shown);
  for (int other = 0; other < queue_.Count(); ++other) {
    const TQueueItem& twin = queue_.Item(other);
    if (other == row || twin.path.empty() || twin.shown != item.shown) continue;
    // The output names stay as they are; only the list tells the rows apart.
    const std::string file = item.path.substr(item.path.find_last_of('/') + 1);
    const size_t dot = file.rfind('.');
    return PathText(item.shown + (dot == std::string::npos ? "" : file.substr(dot)));
  }
  return PathText(item.shown);
}

void TQueueModel::NamesChanged() {
  if (rowCount() > 0) emit dataChanged(index(0, kName), index(rowCount() - 1, kName));
}

void TQueueModel::RowChanged(int row) {
  if (queue_.Valid(row)) emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

}  // namespace fp
