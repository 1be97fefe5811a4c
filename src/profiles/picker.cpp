#include "profiles/picker.h"

#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <exception>

#include "profiles/picker_panels.h"
#include "profiles/picker_shape.h"

namespace fp {

namespace {

using picker::TImageKind;

bool IsEntry(int n) {
  return n >= 1 && n <= picker::kEntryCount;
}

}  // namespace

TProfilePicker::TProfilePicker(QWidget* window, TPickerHost host, const QString& images_folder,
                               const std::string& exe_name)
    : QObject(window), host_(std::move(host)), exe_name_(exe_name) {
  // Set only once built: the labels send events while they are made.
  panels_ = std::make_unique<TPickerPanels>(window, this, images_folder);
  im_mainico = panels_->Icon();
}

TProfilePicker::~TProfilePicker() = default;

QWidget* TProfilePicker::Panel(const QString& name) const {
  return panels_->Panel(name.toStdString());
}

QPixmap TProfilePicker::Picture(QWidget* image) const {
  auto* label = qobject_cast<QLabel*>(image);
  return label && panels_->TargetOf(label) ? TPickerPanels::Picture(label) : QPixmap();
}

QWidget* TProfilePicker::Entry(int n) const {
  return panels_->Entry(n);
}

QWidget* TProfilePicker::Category(int k) const {
  return panels_->Category(k);
}

QWidget* TProfilePicker::PageSwitch(const QString& panel) const {
  return panels_->PageSwitch(panel.toStdString());
}

void TProfilePicker::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const TImageMissing& missing) {
    if (host_.error) host_.error(missing.what());
  }
}

void TProfilePicker::LoadEntryImages() {
  // Checked now; the panels, hidden until the picker opens, get them when made.
  const TPickerPanels* panels = panels_.get();
  Guarded([panels] {
    for (int n = 1; n <= picker::kEntryCount; ++n) {
      if (picker::IsGroupEntry(n)) panels->Hide(picker::SubPanelOfGroup(n)->name);
      panels->LoadWhenMade([panels, n] { return panels->Entry(n); },
                           picker::EntryImagePath(n, false));
    }
    for (const picker::TCategoryDef& category : picker::Categories())
      panels->LoadWhenMade([panels, k = category.number] { return panels->Category(k); },
                           picker::CategoryImagePath(category.key, false));
    panels->LoadWhenMade([panels] { return panels->Decor(); }, picker::DecorPath());
    for (const picker::TPanelDef& def : picker::Panels())
      for (const picker::TPanelImage& image : def.images)
        if (image.entry == 0)
          panels->LoadWhenMade(
              [panels, name = std::string(def.name)] { return panels->PageSwitch(name); },
              picker::PageSwitchPath(image.kind));
  });
}

void TProfilePicker::SetCategoryIcon() {
  Guarded([this] {
    const int category = *host_.selected_category;
    if (category >= 1 && category <= picker::kIconCount)
      panels_->Load(im_mainico, picker::IconPath(category));
    else
      im_mainico->clear();
  });
}

void TProfilePicker::RestoreEntry(int n) {
  if (!IsEntry(n)) return;
  if (picker::IsGroupEntry(n)) panels_->Hide(picker::SubPanelOfGroup(n)->name);
  panels_->Load(panels_->Entry(n), picker::EntryImagePath(n, false));
}

void TProfilePicker::RestoreCategory() {
  if (const picker::TCategoryDef* category = picker::FindCategory(shown_category_)) {
    panels_->Load(panels_->Category(category->number),
                  picker::CategoryImagePath(category->key, false));
    panels_->Hide(category->page1);
    if (category->page2) panels_->Hide(category->page2);
  }
  shown_category_ = -1;
  panels_->HideSubPanels();
}

void TProfilePicker::ShowSubPanel(int group) {
  const QWidget* page = panels_->Panel("pl_video1");
  const std::string name = picker::SubPanelOfGroup(group)->name;
  panels_->Panel(name)->move(page->x() + *host_.sub_panel_offset, page->y());
  panels_->Show(name);
}

void TProfilePicker::PointerOverCategory(int k) {
  const picker::TCategoryDef* category = picker::FindCategory(k);
  if (!category || shown_category_ == k) return;
  RestoreCategory();
  panels_->Load(panels_->Category(k), picker::CategoryImagePath(category->key, true));
  shown_category_ = k;
  *host_.selected_category = k;
  const bool* flag = PageFlag(k);
  const bool first_page = flag ? *flag : true;
  panels_->Show(first_page || !category->page2 ? category->page1 : category->page2);
}

bool* TProfilePicker::PageFlag(int category) const {
  if (category == 1) return host_.video_page;
  if (category == 2) return host_.audio_page;
  if (category == picker::kFormatsCategory) return host_.formats_page;
  return nullptr;
}

void TProfilePicker::PointerOverEntry(int n) {
  int& selected = *host_.selected_profile;
  if (!picker::AnswersPointer(n) || selected == n) return;
  int previous = selected;
  // The first video page sees a code of a sub-panel as its group entry.
  int folded = 0;
  if (n <= 7 && picker::FoldToGroup(previous) != previous) {
    folded = previous;
    previous = picker::FoldToGroup(previous);
  }
  const bool group = picker::IsGroupEntry(n);
  if (group) {
    if (host_.show_preview) host_.show_preview(false);
    ShowSubPanel(n);
  }
  // Inside a sub-panel its group entry keeps the highlight, and the panel stays.
  if (const int owner = picker::GroupOfSubEntry(n); owner != 0 && previous == owner)
    previous = picker::SubPanelOfGroup(owner)->images.front().entry;
  // Back on the group entry from its own sub-panel, that sub-panel stays open.
  if (previous != n) RestoreEntry(previous);
  // A sub-panel never reopens with a stale highlight.
  if (folded != 0) RestoreEntry(folded);
  panels_->Load(panels_->Entry(n), picker::EntryImagePath(n, true));
  selected = n;
  if (group && host_.show_preview) host_.show_preview(true);
}

void TProfilePicker::ClickEntry(int n) {
  if (!picker::AnswersClick(n)) return;
  // A click comes with the pointer on the entry.
  PointerOverEntry(n);
  ReturnKeyboard();
  panels_->HideAll();
  open_ = false;
  QCoreApplication::instance()->removeEventFilter(this);
  if (!host_.apply_profile) return;
  try {
    host_.apply_profile(n);
  } catch (const std::exception& failure) {
    if (host_.error) host_.error(failure.what());
  }
}

void TProfilePicker::SwitchPage(const std::string& panel) {
  const picker::TEdition* edition = picker::EditionOf(exe_name_);
  const picker::TPanelDef* def = picker::FindPanel(panel);
  const picker::TCategoryDef* category = def ? picker::FindCategory(def->category) : nullptr;
  if (!category || !category->page2) return;
  const bool audio = category->number == 2;
  const bool next = panel == category->page1;
  const std::string target = next ? category->page2 : category->page1;
  const std::string other = panel;
  if (audio && edition && edition->panel && std::string(edition->panel) == "pl_audio1") {
    // The audio edition restyles the page it shows and keeps the page flag.
    panels_->ApplyEditionLayout(target, edition->layout, target == "pl_audio2");
    panels_->HideAll();
    panels_->Show(target);
    panels_->Hide(other);
    return;
  }
  if (category->number == 1) panels_->HideSubPanels();  // they belong beside the first page
  panels_->Show(target);
  panels_->Hide(other);
  if (bool* flag = PageFlag(category->number)) *flag = !next;
}

void TProfilePicker::Open(int applied) {
  if (host_.converting && host_.converting()) {
    if (host_.warn) host_.warn("Please first stop convert!");
    return;
  }
  open_ = true;
  category_at_open_ = *host_.selected_category;
  // Escape closes it, wherever the keyboard is.
  QCoreApplication::instance()->installEventFilter(this);
  Guarded([this, applied] {
    if (const picker::TEdition* edition = picker::EditionOf(exe_name_)) {
      panels_->HideAll();
      if (!edition->panel) return;
      panels_->ApplyEditionLayout(edition->panel, edition->layout,
                                  edition->layout == picker::TEditionLayout::kFlatRestacked);
      panels_->Show(edition->panel);
      return;
    }
    RestoreCategory();
    panels_->Show("pl_main");
    const picker::TOpenTarget target = picker::OpenTargetOf(applied);
    if (const picker::TCategoryDef* category = picker::FindCategory(target.category)) {
      panels_->Load(panels_->Category(category->number),
                    picker::CategoryImagePath(category->key, true));
      shown_category_ = category->number;
      *host_.selected_category = category_at_open_ = category->number;
    }
    if (target.panel) panels_->Show(target.panel);
    if (target.sub_panel) ShowSubPanel(picker::FindPanel(target.sub_panel)->group);
  });
  TakeKeyboard();
}

void TProfilePicker::MoveBy(const QPoint& offset) {
  panels_->MoveBy(offset);
}

void TProfilePicker::Close() {
  ReturnKeyboard();
  panels_->HideAll();
  if (!open_) return;
  open_ = false;
  QCoreApplication::instance()->removeEventFilter(this);
  // Pointing is not choosing: the current profile stays the applied one.
  Guarded([this] { RestoreHovered(); });
  *host_.selected_profile = *host_.applied_profile;
  *host_.selected_category = category_at_open_;
}

void TProfilePicker::RestoreHovered() {
  const int applied = *host_.applied_profile;
  const int hovered = *host_.selected_profile;
  const auto keeps = [applied](int n) {
    return n == applied || (n != 0 && n == picker::GroupOfSubEntry(applied));
  };
  if (hovered == applied) return;
  if (!keeps(hovered)) RestoreEntry(hovered);
  const int group = picker::GroupOfSubEntry(hovered);
  if (group != 0 && !keeps(group)) RestoreEntry(group);
}

bool TProfilePicker::InOurWindow(QObject* object) const {
  const auto* widget = qobject_cast<QWidget*>(object);
  const auto* window = qobject_cast<QWidget*>(parent());
  return widget && window && widget->window() == window->window();
}

bool TProfilePicker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == key_panel_ &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride))
    return KeyPressed(static_cast<QKeyEvent*>(event));
  if (open_ && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && InOurWindow(watched)) {
    // Taken before any shortcut of the window; the press closes.
    event->accept();
    if (event->type() == QEvent::KeyPress) Close();
    return true;
  }
  // Labels send events while they are being built.
  const TImageTarget* target = panels_ ? panels_->TargetOf(watched) : nullptr;
  if (!target) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseMove:
      if (target->kind == TImageTarget::kCategory)
        Guarded([this, target] { PointerOverCategory(target->number); });
      else if (target->kind == TImageTarget::kEntry)
        Guarded([this, target] { PointerOverEntry(target->number); });
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) pressed_ = watched;
      return true;
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const bool click =
          mouse->button() == Qt::LeftButton && pressed_ == watched &&
          static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint());
      pressed_ = nullptr;
      if (!click) return true;
      if (target->kind == TImageTarget::kIcon)
        Open(*host_.applied_profile);
      else if (target->kind == TImageTarget::kEntry)
        Guarded([this, target] { ClickEntry(target->number); });
      else if (target->kind == TImageTarget::kPageSwitch)
        SwitchPage(target->panel->name);
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace fp
