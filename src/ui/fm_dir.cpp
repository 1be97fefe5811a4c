#include "ui/fm_dir.h"

#include <sys/stat.h>

#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include "platform/paths.h"

namespace fp {

namespace {

// "~" stands for the home folder, as in a shell.
QString Expanded(QString path) {
  path = path.trimmed();
  if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
    path.replace(0, 1, QDir::homePath());
  return QDir::cleanPath(path);
}

// Folders keep a folder icon where the desktop offers none for them.
class TFolderIcons : public QFileIconProvider {
 public:
  QIcon icon(const QFileInfo& info) const override {
    const QIcon own = QFileIconProvider::icon(info);
    if (!own.isNull() && !own.availableSizes().isEmpty()) return own;
    return QApplication::style()->standardIcon(info.isRoot() ? QStyle::SP_DriveHDIcon
                                                             : QStyle::SP_DirIcon);
  }
  using QFileIconProvider::icon;
};

}  // namespace

TFmDir::TFmDir(QWidget* parent) : QDialog(parent) {
  setMinimumSize(360, 300);
  resize(480, 420);
  model_ = new QFileSystemModel(this);
  icons_ = std::make_unique<TFolderIcons>();
  model_->setIconProvider(icons_.get());
  model_->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
  model_->setRootPath(QDir::rootPath());
  connect(model_, &QFileSystemModel::directoryLoaded, this, &TFmDir::FolderLoaded);

  ed_path = new QLineEdit(this);
  ed_path->setPlaceholderText(QStringLiteral("Type or paste a folder"));
  ed_path->setClearButtonEnabled(true);
  auto* completer = new QCompleter(model_, this);
  completer->setCompletionMode(QCompleter::InlineCompletion);
  ed_path->setCompleter(completer);
  connect(ed_path, &QLineEdit::returnPressed, this, &TFmDir::PathTyped);
  lbl_why = new QLabel(this);
  lbl_why->setObjectName(QStringLiteral("lbl_why"));
  lbl_why->setWordWrap(true);
  lbl_why->setStyleSheet(QStringLiteral("color: #b42318;"));
  lbl_why->hide();
  ed_path->setAccessibleName(QStringLiteral("Folder"));
  connect(ed_path, &QLineEdit::textEdited, this, [this] {
    typed_ = true;
    ShowWhy({});
  });
  ed_path->installEventFilter(this);

  btn_home =
      new QPushButton(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Home"), this);
  btn_videos =
      new QPushButton(style()->standardIcon(QStyle::SP_DirIcon), QStringLiteral("Videos"), this);
  for (QPushButton* shortcut : {btn_home, btn_videos}) shortcut->setAutoDefault(false);
  connect(btn_home, &QPushButton::clicked, this, [this] { GoTo(QDir::homePath()); });
  connect(btn_videos, &QPushButton::clicked, this,
          [this] { GoTo(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)); });

  ShellTreeView1 = new QTreeView(this);
  ShellTreeView1->setModel(model_);
  ShellTreeView1->setIndentation(19);
  ShellTreeView1->setRootIsDecorated(true);
  ShellTreeView1->setHeaderHidden(true);
  ShellTreeView1->setUniformRowHeights(true);
  for (int column = 1; column < model_->columnCount(); ++column) ShellTreeView1->hideColumn(column);
  connect(ShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TFmDir::TreeChanged);
  connect(ShellTreeView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TFmDir::TreeChanged);

  btn_ok = new QPushButton(QStringLiteral("Ok"), this);
  btn_ok->setDefault(true);
  btn_cancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(btn_ok, &QPushButton::clicked, this, &TFmDir::OkClick);
  connect(btn_cancel, &QPushButton::clicked, this, &TFmDir::CancelClick);

  auto* places = new QHBoxLayout;
  places->addWidget(btn_home);
  places->addWidget(btn_videos);
  places->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btn_ok);
  buttons->addWidget(btn_cancel);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 13, 14, 12);
  column->setSpacing(8);
  column->addWidget(ed_path);
  column->addWidget(lbl_why);
  column->addLayout(places);
  column->addWidget(ShellTreeView1, 1);
  column->addLayout(buttons);
}

// The model is a child and goes before the provider it uses.
TFmDir::~TFmDir() {
  delete model_;
}

void TFmDir::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
  // Typing a path replaces the one shown.
  ed_path->setFocus(Qt::OtherFocusReason);
  ed_path->selectAll();
}

// Until the person types, the field's path is the tree's, and typing
// replaces it, however the field got the focus back.
bool TFmDir::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ed_path && event->type() == QEvent::FocusIn && !typed_) ed_path->selectAll();
  return QDialog::eventFilter(watched, event);
}

void TFmDir::Prepare(const std::string& title, const std::string& start_folder, bool images) {
  setWindowTitle(QString::fromStdString(title));
  images_ = images;
  const QDir::Filters folders = QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives;
  model_->setFilter(images ? folders | QDir::Files : folders);
  model_->setNameFilters(images ? QStringList{QStringLiteral("*.iso"), QStringLiteral("*.ISO")}
                                : QStringList());
  model_->setNameFilterDisables(false);
  chosen_.clear();
  ShellTreeView1->clearSelection();
  ShellTreeView1->setCurrentIndex({});
  ed_path->clear();
  typed_ = false;
  ShowWhy({});
  const QString start =
      start_folder.empty() ? QDir::homePath() : QString::fromStdString(start_folder);
  GoTo(QDir(start).exists() ? start : QDir::homePath());
}

std::string TFmDir::Choose(const std::string& title, const std::string& start_folder, bool images) {
  Prepare(title, start_folder, images);
  exec();
  return chosen_;
}

void TFmDir::GoTo(const QString& path) {
  const QModelIndex index = model_->index(Expanded(path));
  if (!index.isValid()) return;
  typed_ = false;  // the field follows the tree to the folder gone to
  ShellTreeView1->setCurrentIndex(index);
  ShellTreeView1->expand(index);
  ShellTreeView1->scrollTo(index, QAbstractItemView::PositionAtCenter);
  going_to_ = index;
}

void TFmDir::FolderLoaded() {
  // The model reads folders in the background, and rows above the one gone
  // to push it down as they come: keep it in view.
  if (going_to_.isValid()) ShellTreeView1->scrollTo(going_to_, QAbstractItemView::PositionAtCenter);
}

void TFmDir::SelectFolder(const std::string& path) {
  const QModelIndex index = model_->index(QString::fromStdString(path));
  ShellTreeView1->setCurrentIndex(index);
}

void TFmDir::TreeChanged() {
  const QModelIndex index = ShellTreeView1->currentIndex();
  if (index != going_to_) going_to_ = QPersistentModelIndex();  // the person moved on
  // The model reports changes as it loads and sorts folders, also while a
  // path is typed: what was typed stays unless the tree itself is used.
  if (typed_ && !ShellTreeView1->hasFocus()) return;
  const bool selected = index.isValid() && ShellTreeView1->selectionModel()->isSelected(index);
  ed_path->setText(selected ? model_->filePath(index) : QString());
  typed_ = false;
  ed_path->selectAll();
  ShowWhy({});
}

// Return in the field chooses what it holds, as Ok does: the key does not
// always reach the default button (an inline completion takes it).
void TFmDir::PathTyped() {
  OkClick();
}

void TFmDir::ShowWhy(const QString& why) {
  lbl_why->setText(why);
  lbl_why->setVisible(!why.isEmpty());
}

QString TFmDir::WhyNot(const QString& typed) const {
  if (typed.trimmed().isEmpty()) return QStringLiteral("Choose a folder in the tree, or type one.");
  const QString path = Expanded(typed);
  const QFileInfo info(path);
  if (!info.exists()) return QStringLiteral("There is no folder %1.").arg(path);
  if (!info.isDir())
    return images_ ? QStringLiteral("%1 is neither a folder nor a disc image (.iso).").arg(path)
                   : QStringLiteral("%1 is a file, not a folder.").arg(path);
  return {};
}

void TFmDir::OkClick() {
  // The field holds the selected folder, or what was typed or pasted.
  // The model names a folder that is not UTF-8 with U+FFFD: its bytes are
  // looked up, so that the folder chosen is the one shown.
  const QString path = Expanded(ed_path->text());
  const std::string bytes = ChosenPathBytes(QDir(path).absolutePath());
  struct stat st;
  const bool found = !ed_path->text().trimmed().isEmpty() && stat(bytes.c_str(), &st) == 0;
  if (images_ && found && S_ISREG(st.st_mode) &&
      QFileInfo(path).suffix().compare(QStringLiteral("iso"), Qt::CaseInsensitive) == 0) {
    chosen_ = bytes;
    accept();
    return;
  }
  // Nothing chosen, or no such folder: the chooser stays open.
  if (!found || !S_ISDIR(st.st_mode)) {
    const QString why = WhyNot(ed_path->text());
    ShowWhy(why.isEmpty() ? QStringLiteral("%1 is not a folder.").arg(path) : why);
    ed_path->setFocus();
    ed_path->selectAll();
    return;
  }
  chosen_ = bytes;
  accept();
}

void TFmDir::CancelClick() {
  chosen_.clear();
  reject();
}

}  // namespace fp
