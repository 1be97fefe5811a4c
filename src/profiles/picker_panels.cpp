#include "profiles/picker_panels.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPixmap>

#include "profiles/picker_accessible.h"
#include "profiles/profile_table.h"
#include "ui/main_layout.h"

namespace fp {

namespace {

using picker::TImageKind;

// The colour the bitmaps draw their edges in; an edition's single border
// shows it around the panel.
constexpr QColor kEdge(0xb9, 0xc2, 0xcf);
constexpr QColor kPage(0xff, 0xff, 0xff);

QString Name(const char* text) {
  return QString::fromLatin1(text);
}

// What a reader calls a panel: its category, and its page where it has two,
// or the group a sub-panel opens from.
QString SpokenName(const picker::TPanelDef& def) {
  if (def.group != 0) return Name(picker::GroupCaption(def.group));
  const picker::TCategoryDef* category = picker::FindCategory(def.category);
  if (!category) return Name(def.name);
  QString name = QString::fromUtf8(category->caption);
  if (category->page2 && category->page2 == std::string_view(def.name)) name += ", page 2";
  else if (category->page2) name += ", page 1";
  return name;
}

// What a reader calls an image of a panel, and what it is.
std::pair<QAccessible::Role, QString> SpokenImage(const picker::TPanelImage& image) {
  switch (image.kind) {
    case TImageKind::kGroup:
      return {QAccessible::ListItem, Name(picker::GroupCaption(image.entry))};
    case TImageKind::kEntry:
    case TImageKind::kInert: {
      const char* name = ProfileDisplayName(image.entry);
      if (!name) break;
      return {picker::AnswersPointer(image.entry) ? QAccessible::ListItem
                                                   : QAccessible::StaticText,
              QString::fromUtf8(name)};
    }
    case TImageKind::kNextPage:
      return {QAccessible::Button, QStringLiteral("Next page")};
    case TImageKind::kPreviousPage:
      return {QAccessible::Button, QStringLiteral("Previous page")};
    default:
      break;
  }
  return {QAccessible::Separator, QString()};
}

void Fill(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

}  // namespace

TPickerPanels::TPickerPanels(QWidget* window, QObject* filter, const QString& images_folder)
    : window_(window), filter_(filter), folder_(images_folder) {
  icon_ = MakeImage(window, layout::kPickerIcon, "im_mainico", {TImageTarget::kIcon, 0, {}, {}});
  picker::SetAccessibleRole(icon_, QAccessible::Button, QStringLiteral("Profile picker"));
  icon_->setAccessibleDescription(QStringLiteral("The category of the output profile; opens the picker"));
  icon_->setCursor(Qt::PointingHandCursor);
  icon_->raise();
  owned_.emplace_back(icon_);

  MakePanel("pl_main", layout::kPickerColumn, QStringLiteral("Profile categories"));
  QWidget* column = clients_.at("pl_main");
  for (const picker::TCategoryDef& category : picker::Categories()) {
    const QRect place(0, picker::CategoryTop(category.number), picker::kColumnWidth,
                      picker::CategoryHeight(category.number));
    QLabel* image = MakeImage(column, place, "img_" + Name(category.key),
                              {TImageTarget::kCategory, category.number, {}, nullptr});
    picker::SetAccessibleRole(image, QAccessible::ListItem, QString::fromUtf8(category.caption));
    categories_[category.number] = image;
  }
  decor_ = new QLabel(column);
  decor_->setObjectName("img_bottom");
  picker::SetAccessibleRole(decor_, QAccessible::Separator, QString());
  decor_->setGeometry(0, picker::kDecorTop, picker::kColumnWidth, picker::kDecorHeight);

  for (const picker::TPanelDef& def : picker::Panels()) {
    MakePanel(def.name, layout::kPickerPanel, SpokenName(def));
    QWidget* client = clients_.at(def.name);
    for (const picker::TPanelImage& image : def.images) {
      const QRect place(0, image.top, picker::kPanelWidth, image.height);
      if (image.kind == TImageKind::kNextPage || image.kind == TImageKind::kPreviousPage) {
        const bool next = image.kind == TImageKind::kNextPage;
        QLabel* label = MakeImage(client, place, next ? "img_next" : "img_previous",
                                  {TImageTarget::kPageSwitch, 0, image.kind, &def});
        label->setCursor(Qt::PointingHandCursor);
        const auto [role, spoken] = SpokenImage(image);
        picker::SetAccessibleRole(label, role, spoken);
        page_switches_[def.name] = label;
        continue;
      }
      QLabel* label = MakeImage(client, place, QStringLiteral("btim_%1").arg(image.entry),
                                {TImageTarget::kEntry, image.entry, image.kind, &def});
      const auto [role, spoken] = SpokenImage(image);
      picker::SetAccessibleRole(label, role, spoken);
      if (picker::AnswersClick(image.entry)) label->setCursor(Qt::PointingHandCursor);
      entries_[image.entry] = label;
    }
  }
}

TPickerPanels::~TPickerPanels() {
  for (const QPointer<QWidget>& widget : owned_) delete widget.data();
}

QFrame* TPickerPanels::MakePanel(const std::string& name, const QRect& place,
                                 const QString& spoken) {
  auto* frame = new QFrame(window_);
  frame->setObjectName(QString::fromStdString(name));
  picker::SetAccessibleRole(frame, QAccessible::Pane, spoken);
  frame->setGeometry(place);
  frame->setAttribute(Qt::WA_NoMousePropagation);
  Fill(frame, kEdge);
  // The images sit on a client that an edition's border insets.
  auto* client = new QWidget(frame);
  picker::SetAccessibleRole(client, QAccessible::List, spoken);
  client->setGeometry(0, 0, place.width(), place.height());
  Fill(client, kPage);
  frame->hide();
  owned_.emplace_back(frame);
  panels_[name] = frame;
  clients_[name] = client;
  return frame;
}

QLabel* TPickerPanels::MakeImage(QWidget* parent, const QRect& place, const QString& name,
                                 const TImageTarget& target) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setGeometry(place);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setMouseTracking(true);
  label->installEventFilter(filter_);
  targets_[label] = target;
  return label;
}

QFrame* TPickerPanels::Panel(const std::string& name) const {
  const auto found = panels_.find(name);
  return found == panels_.end() ? nullptr : found->second;
}

QLabel* TPickerPanels::Entry(int n) const {
  const auto found = entries_.find(n);
  return found == entries_.end() ? nullptr : found->second;
}

QLabel* TPickerPanels::Category(int k) const {
  const auto found = categories_.find(k);
  return found == categories_.end() ? nullptr : found->second;
}

QLabel* TPickerPanels::PageSwitch(const std::string& panel) const {
  const auto found = page_switches_.find(panel);
  return found == page_switches_.end() ? nullptr : found->second;
}

const TImageTarget* TPickerPanels::TargetOf(const QObject* label) const {
  const auto found = targets_.find(label);
  return found == targets_.end() ? nullptr : &found->second;
}

void TPickerPanels::Load(QLabel* label, const std::string& relative) const {
  const QString path = folder_ + "/" + QString::fromStdString(relative);
  QPixmap pixmap;
  if (!QFileInfo(path).isFile())
    throw TImageMissing("Cannot open file \"" + path.toStdString() + "\". No such file.");
  if (!pixmap.load(path, "BMP"))
    throw TImageMissing("Bitmap image is not valid: \"" + path.toStdString() + "\".");
  label->setPixmap(pixmap);
}

void TPickerPanels::Show(const std::string& panel) const {
  if (QFrame* frame = Panel(panel)) {
    frame->show();
    frame->raise();
  }
}

void TPickerPanels::Hide(const std::string& panel) const {
  if (QFrame* frame = Panel(panel)) frame->hide();
}

void TPickerPanels::HideAll() const {
  for (const auto& [name, frame] : panels_) frame->hide();
}

void TPickerPanels::HideSubPanels() const {
  for (const picker::TPanelDef& def : picker::Panels())
    if (def.group != 0) Hide(def.name);
}

void TPickerPanels::MoveBy(const QPoint& offset) {
  const QPoint step = offset - offset_;
  offset_ = offset;
  for (const auto& [name, frame] : panels_) frame->move(frame->pos() + step);
}

void TPickerPanels::ApplyEditionLayout(const std::string& panel, picker::TEditionLayout layout,
                                       bool restack) const {
  QFrame* frame = Panel(panel);
  const picker::TPanelDef* def = picker::FindPanel(panel);
  if (!frame || !def || layout == picker::TEditionLayout::kNone) return;
  frame->move(picker::kEditionLeft + offset_.x(), frame->y());
  if (layout == picker::TEditionLayout::kLeftOnly) return;
  // Flat with a single border: the frame's own colour rings a client inset
  // by one pixel, which hides the bitmaps' outer edges.
  QWidget* client = clients_.at(panel);
  client->setGeometry(1, 1, frame->width() - 2, frame->height() - 2);
  if (!restack) return;
  for (const picker::TPanelImage& image : def->images) {
    if (image.entry == 0) continue;
    if (QLabel* label = Entry(image.entry)) label->move(0, image.top + picker::kRestackShift);
  }
}

}  // namespace fp
