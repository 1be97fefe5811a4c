/*
 * Builds and owns the picker's widgets: a frame with a client widget for the category column and
 * for each table panel, and a label for each category, entry and page switch. Each label is
 * recorded with a target and routed to the picker's event filter. Apart from the icon made in the
 * constructor, everything is built by the first lookup, which then adds any MoveBy offset and runs
 * the loads queued by LoadWhenMade. Prepare checks a bitmap file first; an uncompressed 24-bit BMP
 * is decoded when its label first shows, and other files are decoded by Qt at once. Decoded
 * pixmaps are shared through QPixmapCache.
 */
#include "profiles/picker_panels.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPixmapCache>
#include <cstdint>
#include <functional>
#include <optional>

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
  // A sub-panel is named by its group, and a panel of an unknown category by its object name. For
  // a two-page category, the panel named page2 gets ", page 2" and the other page gets ", page 1".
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
  // Entries and inert images that answer the pointer are list items, and the rest are static text.
  // An entry without a display name falls through, as does any other kind, to a nameless
  // separator.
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

// Little-endian fields of a bitmap's headers.
uint32_t Field32(const uchar* at) {
  // Assembles least significant byte first; for example, bytes 36 00 00 00 give 54.
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
uint16_t Field16(const uchar* at) {
  return uint16_t(at[0] | at[1] << 8);
}

// The 14-byte BMP file header is followed by the 40-byte info header, so the caller reads 54 bytes
// before checking.
constexpr int kFileHeader = 14, kInfoHeader = 40;

// Where the rows of an uncompressed 24-bit bitmap lie: the kind the build
// draws. Qt's reader takes them a pixel at a time, and the window has some
// 150 of them as it first shows.
struct TPlainBitmap {
  int width = 0, rows = 0;
  bool top_down = false;
  qint64 offset = 0, stride = 0;
};

// False for any other kind (Qt's reader then takes it) and for a file
// shorter than its rows.
bool ReadPlainHeader(const uchar* bytes, qint64 file_size, TPlainBitmap& plain) {
  // Per the BMP layout, offset 10 gives the start of the pixels, and the info header gives width
  // at +4, height at +8 (negative for top-down), planes at +12, bits per pixel at +14 and
  // compression at +16.
  if (bytes[0] != 'B' || bytes[1] != 'M') return false;
  const uchar* info = bytes + kFileHeader;
  const uint32_t offset = Field32(bytes + 10);
  const uint32_t info_size = Field32(info);
  const auto width = static_cast<int32_t>(Field32(info + 4));
  const auto height = static_cast<int32_t>(Field32(info + 8));
  // The bound keeps the pixel block modest: at most 49152 bytes per row times 16384 rows.
  constexpr int32_t kMost = 16384;
  if (info_size < kInfoHeader || Field16(info + 12) != 1 || Field16(info + 14) != 24 ||
      Field32(info + 16) != 0 || width <= 0 || width > kMost || height == 0 || height > kMost ||
      height < -kMost || offset < kFileHeader + info_size)
    return false;
  plain.width = width;
  plain.top_down = height < 0;
  plain.rows = plain.top_down ? -height : height;
  plain.offset = offset;
  // Rows are padded to a multiple of four bytes; for example, width 10 needs 30 bytes, which round
  // to 32.
  plain.stride = (qint64(width) * 3 + 3) / 4 * 4;
  // The whole pixel block must lie inside the file; otherwise false hands the file to Qt's reader.
  return plain.offset + plain.stride * plain.rows <= file_size;
}

// The rows in the screen's format; null when the file no longer holds them.
QImage ReadPlainRows(QFile& file, const TPlainBitmap& plain) {
  if (!file.seek(plain.offset)) return {};
  const QByteArray data = file.read(plain.stride * plain.rows);
  // A short read means the file shrank after its header was checked.
  if (data.size() != plain.stride * plain.rows) return {};
  QImage image(plain.width, plain.rows, QImage::Format_RGB32);
  if (image.isNull()) return {};
  const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
  for (int y = 0; y < plain.rows; ++y) {
    // A bottom-up file stores the last screen row first, so screen row y comes from stored row
    // rows-1-y unless top_down.
    const uchar* from = bytes + plain.stride * (plain.top_down ? y : plain.rows - 1 - y);
    auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
    // Each pixel is stored blue, green, red; stepping by stride skips each row's padding bytes.
    for (int x = 0; x < plain.width; ++x, from += 3) to[x] = qRgb(from[2], from[1], from[0]);
  }
  return image;
}

// An image of the picker. Its panels stay hidden until the picker opens, so
// a checked plain bitmap is read into pixels when the label first shows, or
// when somebody asks what it shows.
class TBitmapLabel : public QLabel {
 public:
  using QLabel::QLabel;

  // A visible label decodes at once; a hidden one waits for showEvent or Picture. A later SetNow
  // drops the pending load, so the older file cannot overwrite the newer picture.
  void SetPending(const QString& path, const QString& key, const TPlainBitmap& plain) {
    pending_ = {path, key, plain};
    if (isVisible()) Realize();
  }
  void SetNow(const QPixmap& pixmap) {
    pending_.reset();
    setPixmap(pixmap);
  }
  void Realize() {
    if (!pending_) return;
    // The request is copied and cleared before decoding, so a failure is not retried and the label
    // keeps its earlier pixmap.
    const TPending pending = *pending_;
    pending_.reset();
    QPixmap pixmap;
    // Another label may already have decoded this file; the key holds the path, modification time
    // and size.
    if (!QPixmapCache::find(pending.key, &pixmap)) {
      QFile file(pending.path);
      QImage image;
      if (file.open(QIODevice::ReadOnly)) image = ReadPlainRows(file, pending.plain);
      if (image.isNull()) return;  // gone since it was checked
      pixmap = QPixmap::fromImage(std::move(image));
      QPixmapCache::insert(pending.key, pixmap);
    }
    setPixmap(pixmap);
  }

 protected:
  // Decoding before QLabel::showEvent lets the first paint already have the pixmap.
  void showEvent(QShowEvent* event) override {
    Realize();
    QLabel::showEvent(event);
  }

 private:
  struct TPending {
    QString path, key;
    TPlainBitmap plain;
  };
  std::optional<TPending> pending_;
};

void Fill(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

}  // namespace

// Only the icon is made here, directly on the window; the panels wait for the first lookup. The
// icon is added to owned_ so the destructor deletes it together with the frames.
TPickerPanels::TPickerPanels(QWidget* window, QObject* filter, const QString& images_folder)
    : window_(window), filter_(filter), folder_(images_folder) {
  icon_ = MakeImage(window, layout::kPickerIcon, "im_mainico", {TImageTarget::kIcon, 0, {}, {}});
  picker::SetAccessibleRole(icon_, QAccessible::Button, QStringLiteral("Profile picker"));
  icon_->setAccessibleDescription(
      QStringLiteral("The category of the output profile; opens the picker"));
  icon_->setCursor(Qt::PointingHandCursor);
  icon_->raise();
  owned_.emplace_back(icon_);
}

// built_ is set before building, so a lookup reached while building returns what exists instead of
// building again.
void TPickerPanels::Build() const {
  if (built_) return;
  built_ = true;
  // Made on first asking, from const calls as well: a cache of this object,
  // which is never itself const.
  const_cast<TPickerPanels*>(this)->BuildPanels();
  // Where the window has grown meanwhile, and what was loaded meanwhile.
  for (const auto& [name, frame] : panels_) frame->move(frame->pos() + offset_);
  // Swapping empties later_ before the loads run; it stays empty, since LoadWhenMade loads
  // directly once built_ is set.
  std::vector<std::function<void()>> later;
  later.swap(later_);
  for (const std::function<void()>& load : later) load();
}

void TPickerPanels::BuildPanels() {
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
  // The decor label is made without MakeImage, so it has no target and no event filter, and
  // pointing at it does nothing.
  decor_ = new TBitmapLabel(column);
  decor_->setObjectName("img_bottom");
  picker::SetAccessibleRole(decor_, QAccessible::Separator, QString());
  decor_->setGeometry(0, picker::kDecorTop, picker::kColumnWidth, picker::kDecorHeight);

  for (const picker::TPanelDef& def : picker::Panels()) {
    MakePanel(def.name, layout::kPickerPanel, SpokenName(def));
    QWidget* client = clients_.at(def.name);
    for (const picker::TPanelImage& image : def.images) {
      const QRect place(0, image.top, picker::kPanelWidth, image.height);
      // One switch per panel is kept: a second switch in the same panel would replace the first in
      // page_switches_.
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
      // Only entries that answer a click get the hand cursor; the others still get a target and
      // the event filter.
      if (picker::AnswersClick(image.entry)) label->setCursor(Qt::PointingHandCursor);
      // If an entry number appears in two panels, the last label made is the one kept.
      entries_[image.entry] = label;
    }
  }
}

TPickerPanels::~TPickerPanels() {
  // The frames own their images and clients as Qt children, so deleting the frames and the icon
  // removes every widget. A QPointer already nulled by Qt yields a harmless delete of null.
  for (const QPointer<QWidget>& widget : owned_) delete widget.data();
}

QFrame* TPickerPanels::MakePanel(const std::string& name, const QRect& place,
                                 const QString& spoken) {
  auto* frame = new QFrame(window_);
  frame->setObjectName(QString::fromStdString(name));
  picker::SetAccessibleRole(frame, QAccessible::Pane, spoken);
  frame->setGeometry(place);
  // Mouse events on a panel do not reach the window behind it.
  frame->setAttribute(Qt::WA_NoMousePropagation);
  Fill(frame, kEdge);
  // The images sit on a client that an edition's border insets.
  auto* client = new QWidget(frame);
  picker::SetAccessibleRole(client, QAccessible::List, spoken);
  // The client covers the whole frame, so the edge colour shows only after ApplyEditionLayout
  // insets it.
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
  auto* label = new TBitmapLabel(parent);
  label->setObjectName(name);
  label->setGeometry(place);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setMouseTracking(true);
  label->installEventFilter(filter_);
  targets_[label] = target;
  return label;
}

QFrame* TPickerPanels::Panel(const std::string& name) const {
  Build();
  const auto found = panels_.find(name);
  return found == panels_.end() ? nullptr : found->second;
}

QLabel* TPickerPanels::Entry(int n) const {
  Build();
  const auto found = entries_.find(n);
  return found == entries_.end() ? nullptr : found->second;
}

QLabel* TPickerPanels::Category(int k) const {
  Build();
  const auto found = categories_.find(k);
  return found == categories_.end() ? nullptr : found->second;
}

QLabel* TPickerPanels::PageSwitch(const std::string& panel) const {
  Build();
  const auto found = page_switches_.find(panel);
  return found == page_switches_.end() ? nullptr : found->second;
}

const TImageTarget* TPickerPanels::TargetOf(const QObject* label) const {
  const auto found = targets_.find(label);
  return found == targets_.end() ? nullptr : &found->second;
}

// Checks and decodes now, so a missing or invalid file throws TImageMissing before any label
// changes. The returned function only applies the result.
std::function<void(QLabel*)> TPickerPanels::Prepare(const std::string& relative) const {
  const QString path = folder_ + "/" + QString::fromStdString(relative);
  const QFileInfo file(path);
  if (!file.isFile())
    throw TImageMissing("Cannot open file \"" + path.toStdString() + "\". No such file.");
  // Pointing at entries loads the same files again and again; a changed
  // file is read afresh.
  const QString key = QStringLiteral("fp_picker:%1:%2:%3")
                          .arg(path)
                          .arg(file.lastModified().toMSecsSinceEpoch())
                          .arg(file.size());
  QPixmap pixmap;
  if (!QPixmapCache::find(key, &pixmap)) {
    QFile in(path);
    uchar head[kFileHeader + kInfoHeader];
    TPlainBitmap plain;
    // A plain BMP that is not cached yet returns a deferred load carrying its path, key and
    // layout; its pixels are read when the label shows.
    if (in.open(QIODevice::ReadOnly) &&
        in.read(reinterpret_cast<char*>(head), sizeof head) == qint64(sizeof head) &&
        ReadPlainHeader(head, in.size(), plain))
      return [this, path, key, plain](QLabel* label) {
        auto* lazy = static_cast<TBitmapLabel*>(label);
        lazy->SetPending(path, key, plain);
        // The icon is cleared as well as loaded: it never waits.
        if (label == icon_) lazy->Realize();
      };
    // Other files go to Qt's BMP reader; one it cannot decode throws, and nothing is cached.
    if (!pixmap.load(path, "BMP"))
      throw TImageMissing("Bitmap image is not valid: \"" + path.toStdString() + "\".");
    QPixmapCache::insert(key, pixmap);
  }
  // A cached pixmap, or one just decoded by Qt, is set at once and cancels any pending load on the
  // label.
  return [pixmap](QLabel* label) { static_cast<TBitmapLabel*>(label)->SetNow(pixmap); };
}

void TPickerPanels::Load(QLabel* label, const std::string& relative) const {
  Prepare(relative)(label);
}

void TPickerPanels::LoadWhenMade(std::function<QLabel*()> label,
                                 const std::string& relative) const {
  // Prepare runs at once in both cases, so a bad file throws even before the panels exist. label
  // is a getter because the widget may not exist yet, and a null result skips the load.
  std::function<void(QLabel*)> load = Prepare(relative);
  if (built_)
    load(label());
  else
    later_.push_back([label = std::move(label), load = std::move(load)] {
      if (QLabel* made = label()) load(made);
    });
}

QPixmap TPickerPanels::Picture(QLabel* label) {
  // Realizing first makes a hidden label with a pending load report its picture rather than an
  // empty pixmap.
  static_cast<TBitmapLabel*>(label)->Realize();
  return label->pixmap();
}

QLabel* TPickerPanels::Decor() const {
  Build();
  return decor_;
}

void TPickerPanels::Show(const std::string& panel) const {
  if (QFrame* frame = Panel(panel)) {
    frame->show();
    frame->raise();
  }
}

void TPickerPanels::Hide(const std::string& panel) const {
  // Before the build every panel is hidden by construction, so hiding must not trigger a build.
  if (!built_) return;  // everything is made hidden
  if (QFrame* frame = Panel(panel)) frame->hide();
}

void TPickerPanels::HideAll() const {
  // The map is read directly, so this never builds; before the build it is empty and nothing
  // happens.
  for (const auto& [name, frame] : panels_) frame->hide();
}

void TPickerPanels::HideSubPanels() const {
  if (!built_) return;
  for (const picker::TPanelDef& def : picker::Panels())
    if (def.group != 0) Hide(def.name);
}

void TPickerPanels::MoveBy(const QPoint& offset) {
  // Only the change since the last call is applied, so calls do not add up. For example, offsets
  // (30,0) then (50,0) move the frames by 30, then by 20. Before the build, only offset_ is
  // recorded, and Build adds it later.
  const QPoint step = offset - offset_;
  offset_ = offset;
  for (const auto& [name, frame] : panels_) frame->move(frame->pos() + step);
}

void TPickerPanels::ApplyEditionLayout(const std::string& panel, picker::TEditionLayout layout,
                                       bool restack) const {
  QFrame* frame = Panel(panel);
  const picker::TPanelDef* def = picker::FindPanel(panel);
  if (!frame || !def || layout == picker::TEditionLayout::kNone) return;
  // x is set outright to kEditionLeft plus the window offset while y stays the same; kLeftOnly
  // ends after this move.
  frame->move(picker::kEditionLeft + offset_.x(), frame->y());
  if (layout == picker::TEditionLayout::kLeftOnly) return;
  // Flat with a single border: the frame's own colour rings a client inset
  // by one pixel, which hides the bitmaps' outer edges.
  QWidget* client = clients_.at(panel);
  // For example, a 200 by 300 frame gets a 198 by 298 client at (1,1), leaving a one-pixel ring of
  // kEdge.
  client->setGeometry(1, 1, frame->width() - 2, frame->height() - 2);
  if (!restack) return;
  for (const picker::TPanelImage& image : def->images) {
    // Images without an entry number keep their place; entries move to their table top plus
    // kRestackShift.
    if (image.entry == 0) continue;
    if (QLabel* label = Entry(image.entry)) label->move(0, image.top + picker::kRestackShift);
  }
}

}  // namespace fp
