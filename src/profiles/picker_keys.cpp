// The picker by keyboard. Keys point at images as the pointer does, so the
// highlight, the sub-panels and the page switches behave the same.
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <algorithm>

#include "profiles/picker.h"
#include "profiles/picker_accessible.h"
#include "profiles/picker_panels.h"
#include "profiles/picker_shape.h"
#include "profiles/profile_table.h"

namespace fp {

namespace {

using picker::TImageKind;

// The profiles a key can point at, top to bottom: no fillers, blank or
// inert images or page switches.
std::vector<int> KeyEntries(const picker::TPanelDef& panel) {
  // Groups always qualify, and entries only when they have a display name; both must also answer
  // the pointer. The list keeps the panel's image order, which is the order Up and Down walk.
  std::vector<int> entries;
  for (const picker::TPanelImage& image : panel.images)
    if ((image.kind == TImageKind::kGroup ||
         (image.kind == TImageKind::kEntry && ProfileDisplayName(image.entry))) &&
        picker::AnswersPointer(image.entry))
      entries.push_back(image.entry);
  return entries;
}

bool HasImage(const picker::TPanelDef& panel, TImageKind kind) {
  return std::any_of(panel.images.begin(), panel.images.end(),
                     [kind](const picker::TPanelImage& image) { return image.kind == kind; });
}

}  // namespace

// The column wins over any panel; failing it, the first shown panel in Panels() order takes the
// focus. With nothing shown, nothing is taken and key_panel_ stays null. The earlier focus is
// remembered only when it lies outside the target, so reopening cannot record the panel itself as
// the place to go back to.
void TProfilePicker::TakeKeyboard() {
  key_entry_ = 0;
  key_panel_ = nullptr;
  QWidget* target = ColumnShown() ? panels_->Panel("pl_main") : nullptr;
  for (const picker::TPanelDef& def : picker::Panels())
    if (!target && !panels_->Panel(def.name)->isHidden()) target = panels_->Panel(def.name);
  if (!target) return;
  QWidget* before = target->window()->focusWidget();
  if (before && !target->isAncestorOf(before)) focus_before_ = before;
  key_panel_ = target;
  target->installEventFilter(this);
  target->setFocus(Qt::OtherFocusReason);
  TellKeyTarget();
}

void TProfilePicker::ReturnKeyboard() {
  // key_panel_ is cleared before TellKeyTarget, so the target becomes null and the last item is
  // told it lost the focus. The focus is handed back only if the panel still holds it, so a focus
  // moved elsewhere meanwhile is left alone.
  QWidget* panel = key_panel_;
  key_panel_ = nullptr;
  key_entry_ = 0;
  TellKeyTarget();
  if (panel && panel->window()->focusWidget() == panel && focus_before_)
    focus_before_->setFocus(Qt::OtherFocusReason);
}

void TProfilePicker::TellKeyTarget() {
  QWidget* target = nullptr;
  // An entry the keys point at wins; at zero, the highlighted category counts only while the
  // column is shown.
  if (key_panel_)
    target = key_entry_ != 0                              ? panels_->Entry(key_entry_)
             : ColumnShown() && shown_category_ >= 1 ? panels_->Category(shown_category_)
                                                          : nullptr;
  picker::MoveAccessibleFocus(told_, target);
  told_ = target;
}

bool TProfilePicker::ColumnShown() const {
  return !panels_->Panel("pl_main")->isHidden();
}

const picker::TPanelDef* TProfilePicker::KeyPanel() const {
  // An entry decides its own panel. In the column, the visible page of the shown category is
  // taken, page1 before page2. Otherwise the first shown panel in table order is taken.
  if (key_entry_ != 0) return picker::PanelOfEntry(key_entry_);
  if (ColumnShown()) {
    const picker::TCategoryDef* category = picker::FindCategory(shown_category_);
    if (!category) return nullptr;
    for (const char* page : {category->page1, category->page2})
      if (page && !panels_->Panel(page)->isHidden()) return picker::FindPanel(page);
    return nullptr;
  }
  for (const picker::TPanelDef& def : picker::Panels())
    if (!panels_->Panel(def.name)->isHidden()) return &def;
  return nullptr;
}

void TProfilePicker::KeyMoveTo(int entry) {
  Guarded([this, entry] { PointerOverEntry(entry); });
  key_entry_ = entry;
}

void TProfilePicker::KeyStep(int direction) {
  // In the column, Up and Down move between categories, clamped to 1..kCategoryCount without
  // wrapping. For example, Up on category 1 gives clamp(0, 1, N) = 1, so nothing moves. With no
  // category highlighted, either key starts at 1.
  if (key_entry_ == 0 && ColumnShown()) {
    const int k = shown_category_ < 1
                      ? 1
                      : std::clamp(shown_category_ + direction, 1, picker::kCategoryCount);
    Guarded([this, k] { PointerOverCategory(k); });
    return;
  }
  const picker::TPanelDef* panel = KeyPanel();
  if (!panel) return;
  const std::vector<int> entries = KeyEntries(*panel);
  if (entries.empty()) return;
  const auto at = std::find(entries.begin(), entries.end(), key_entry_);
  // An entry that is not in this list, such as 0 on first entering, starts at the first entry
  // going down or the last going up.
  if (at == entries.end()) return KeyMoveTo(direction > 0 ? entries.front() : entries.back());
  // For example, with four entries and the keys on index 3, Down gives 4, which is past the end,
  // so the page switch below is tried.
  const long next = (at - entries.begin()) + direction;
  if (next >= 0 && next < static_cast<long>(entries.size())) return KeyMoveTo(entries[next]);
  // Past the end of a page: on to the other page, where there is one.
  if (!HasImage(*panel, direction > 0 ? TImageKind::kNextPage : TImageKind::kPreviousPage)) return;
  SwitchPage(panel->name);
  // Resetting key_entry_ first makes KeyPanel find the page now shown rather than the old entry's
  // panel; if no other page appears, the keys point at no entry.
  key_entry_ = 0;
  if (const picker::TPanelDef* page = KeyPanel(); page && page != panel)
    if (const std::vector<int> shown = KeyEntries(*page); !shown.empty())
      KeyMoveTo(direction > 0 ? shown.front() : shown.back());
}

void TProfilePicker::KeySide(int direction) {
  if (direction > 0) {
    // Right on a group enters the first item of its sub-panel, Right from the column enters the
    // first entry of the shown page, and Right on a plain entry does nothing. Left from a
    // sub-panel item returns to its group; Left from any other entry returns to the column only
    // while the column is shown.
    if (picker::IsGroupEntry(key_entry_)) {
      if (const std::vector<int> sub = KeyEntries(*picker::SubPanelOfGroup(key_entry_));
          !sub.empty())
        KeyMoveTo(sub.front());
      return;
    }
    if (key_entry_ == 0)
      if (const picker::TPanelDef* panel = KeyPanel())
        if (const std::vector<int> entries = KeyEntries(*panel); !entries.empty())
          KeyMoveTo(entries.front());
    return;
  }
  if (const int group = picker::GroupOfSubEntry(key_entry_); group != 0)
    KeyMoveTo(group);
  else if (key_entry_ != 0 && ColumnShown())
    key_entry_ = 0;  // back to the categories; the entry stays lit as the pointer leaves it
}

void TProfilePicker::KeyChoose() {
  // On the column or on a group, Return acts as Right: it opens rather than applies.
  if (key_entry_ == 0 || picker::IsGroupEntry(key_entry_)) return KeySide(1);
  const int entry = key_entry_;
  Guarded([this, entry] { ClickEntry(entry); });
}

bool TProfilePicker::KeyPressed(QKeyEvent* event) {
  // A key with any modifier but the keypad one is passed on, except Backtab, which arrives with
  // Shift held.
  if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier &&
      event->key() != Qt::Key_Backtab)
    return false;
  const int key = event->key();
  const bool ours = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left ||
                    key == Qt::Key_Right || key == Qt::Key_Return || key == Qt::Key_Enter ||
                    key == Qt::Key_Space || key == Qt::Key_Escape || key == Qt::Key_Tab ||
                    key == Qt::Key_Backtab;
  if (!ours) return false;
  // The window's shortcuts (Escape stops a queue) wait while the picker is open.
  event->accept();
  // Accepting ShortcutOverride makes Qt deliver the key as an ordinary press instead of firing a
  // shortcut. The action waits for that press, so each key acts only once.
  if (event->type() == QEvent::ShortcutOverride) return true;
  switch (key) {
    case Qt::Key_Up:
      KeyStep(-1);
      break;
    case Qt::Key_Down:
      KeyStep(1);
      break;
    case Qt::Key_Left:
      KeySide(-1);
      break;
    case Qt::Key_Right:
      KeySide(1);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      KeyChoose();
      break;
    default:  // Escape, Tab: closed without choosing
      Close();
      break;
  }
  // The reader is told the current target after every handled key, including after Close.
  TellKeyTarget();
  return true;
}

}  // namespace fp
