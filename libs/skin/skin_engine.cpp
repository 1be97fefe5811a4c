/*
 * Holds the loaded skin and the window it is applied to, builds the applied form's root object,
 * lays it out for the window's size, paints it and turns pointer input into hover, pressed and
 * drag states. LoadSkin must come before ApplySkin, and ApplySkin with the same window before
 * ApplyForm or GetWindowObject, which check it through CheckWindow. Painting walks the root's
 * children in list order, so later ones lie on top, and hit-tests walk them backwards. The hover,
 * pressed and focus pointers point into the tree that root_ owns, so each step that replaces or
 * drops root_ clears them first.
 */
#include "skin/skin_engine.h"

#include <QPainter>
#include <cmath>

#include "skin/skin_json.h"
#include "skin/skin_paint.h"
#include "skin/skin_style_sheet.h"

namespace skin {

TSkinEngine::TSkinEngine(QWidget& surface) : surface_(surface) {}

TSkinEngine::~TSkinEngine() = default;

void TSkinEngine::LoadSkin(const QString& path) {
  skin_ = ReadSkinFile(path);
}

void TSkinEngine::ApplySkin(QWidget* window) {
  if (!skin_) Fail("no skin file is loaded");
  if (!window) Fail("no window to apply the skin to");
  // Only a change of window drops the form and its objects and bumps form_count_. Applying again
  // to the same window keeps the form, even after a new LoadSkin.
  if (window_ != window) {
    hover_ = pressed_ = focus_ = nullptr;
    dragging_ = false;
    root_.reset();
    form_ = nullptr;
    ++form_count_;
  }
  window_ = window;
}

void TSkinEngine::CheckWindow(QWidget* window) const {
  if (!window || window_ != window) Fail("the skin was not applied to this window");
}

QSize TSkinEngine::ApplyForm(QWidget* window, const QString& form_name) {
  CheckWindow(window);
  const TFormDef* form = skin_->FindForm(form_name);
  if (!form) Fail("no form \"" + form_name + "\" in skin file " + skin_->path);
  hover_ = pressed_ = focus_ = nullptr;
  dragging_ = false;
  root_ = std::make_unique<TSkinObject>(*this, *form);
  form_ = form;
  // form_ points into this data, so holding it here keeps the form alive after a later LoadSkin
  // replaces skin_.
  form_skin_ = skin_;
  ++form_count_;
  surface_.unsetCursor();
  // Lays the new objects out for the last size the window reported. Before any Resize that is
  // QSize's default of -1 by -1, which gives an added size of 0 by 0.
  Resize(window_size_);
  return form->size;
}

void TSkinEngine::Resize(const QSize& size) {
  window_size_ = size;
  if (!form_) return;
  // Only growth past the form counts. A 900 by 500 window on a 750 by 540 form gives 150 by 0, so
  // the missing height clips the form instead of shrinking objects.
  added_ = (size - form_->size).expandedTo(QSize(0, 0));
  root_->Lay(added_);
  surface_.update();
}

TSkinObject* TSkinEngine::GetWindowObject(QWidget* window) {
  CheckWindow(window);
  if (!root_) Fail("no form is applied to this window");
  return root_.get();
}

QString TSkinEngine::StyleSheet() const {
  return skin_ ? BuildStyleSheet(skin_->controls) : QString();
}

const TLook& TSkinEngine::LookOf(const TSkinObject& object) const {
  const TLooks& looks = object.Def().looks;
  const bool over = hover_ == &object;
  // A pressed object shows its pressed look while the pointer is on it, or anywhere during a
  // slider drag.
  if (pressed_ == &object && (over || dragging_)) return looks.pressed;
  // An object hovered while another is pressed stays normal, so dragging off one button over
  // another does not light the second.
  if (over && (!pressed_ || pressed_ == &object)) return looks.hover;
  return looks.normal;
}

void TSkinEngine::Paint(QPainter& painter, const QRect& dirty) const {
  if (!form_) return;
  const TSkinData& data = *form_skin_;
  // The background is painted whole on every call; only decor and objects are skipped when they
  // miss the dirty rectangle.
  PaintLook(painter, data, form_->background, root_->Rect(), QString());
  for (const TObjectDef& decor : form_->decor) {
    const QRect rect = Anchored(decor.rect, decor.anchor, added_);
    if (rect.intersects(dirty)) PaintLook(painter, data, decor.looks.normal, rect, decor.text);
  }
  for (const auto& object : root_->Children()) {
    if (!object->Visible() || !object->Rect().intersects(dirty)) continue;
    const TLook& look = LookOf(*object);
    if (object->IsSlider())
      PaintSlider(painter, look, object->Rect(), object->GetPosition());
    else
      PaintLook(painter, data, look, object->Rect(), object->Text());
  }
  // The ring is painted last, above every object, and only while the surface itself has Qt's
  // focus.
  if (focus_ && focus_->Visible() && surface_.hasFocus())
    PaintLook(painter, data, FocusLook(*focus_), FocusRect(*focus_), QString());
}

// The skin's "focus" style, or a ring in its accent colour; rounded as the
// object is, so that the ring follows its shape.
TLook TSkinEngine::FocusLook(const TSkinObject& object) const {
  TLook look;
  if (form_skin_->focus) {
    look = *form_skin_->focus;
  } else {
    look.border = form_skin_->controls.colors.value(QStringLiteral("accent"), QColor(0x2f6feb));
    look.border_width = 2;
  }
  // The ring draws only a border: fill and icon are cleared even when the focus style sets them.
  look.fill = look.fill_bottom = QColor();
  look.icon.clear();
  // The outset is RingOutset. With a normal radius of 4 and a 2-pixel border it is 3, giving a
  // ring radius of 7 whose curve runs parallel to the object's.
  const qreal outset = (FocusRect(object).width() - object.Rect().width()) / 2.0;
  if (look.radius <= 0) look.radius = object.Def().looks.normal.radius + outset;
  return look;
}

int TSkinEngine::RingOutset() const {
  qreal width = 2;
  if (form_skin_ && form_skin_->focus) width = form_skin_->focus->border_width;
  // The whole border width rounded up, plus one pixel of gap. A 1.5 border gives ceil(1.5) + 1 =
  // 3.
  return static_cast<int>(std::ceil(width)) + 1;
}

QRect TSkinEngine::FocusRect(const TSkinObject& object) const {
  const int outset = RingOutset();
  return object.Rect().adjusted(-outset, -outset, outset, outset);
}

void TSkinEngine::SetFocus(TSkinObject* object) {
  // The root never takes the focus; asking for it clears the focus instead.
  if (object && object->IsRoot()) object = nullptr;
  if (focus_ == object) return;
  // Both the old and the new ring areas are repainted, so the old ring is erased.
  if (focus_) Repaint(FocusRect(*focus_));
  focus_ = object;
  if (focus_) Repaint(FocusRect(*focus_));
}

QString TSkinEngine::CutText(const TSkinObject& object) const {
  if (object.IsRoot() || !object.Visible() || object.IsSlider() || object.Text().isEmpty())
    return {};
  const TLook& look = object.Def().looks.normal;
  const QRect box = TextBox(look, object.Rect());
  // Judged in the normal look's text box only, so the whole text is returned just when it does not
  // fit there.
  return FitText(look, object.Text(), box.width(), box.height()).fits ? QString() : object.Text();
}

QString TSkinEngine::CutTextAt(const QPoint& pos) const {
  if (!root_) return {};
  const auto& objects = root_->Children();
  // Walked backwards so the topmost object under the pointer answers first.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    if ((*it)->Visible() && (*it)->Rect().contains(pos))
      if (const QString text = CutText(**it); !text.isEmpty()) return text;
  return {};
}

TSkinObject* TSkinEngine::ObjectAt(const QPoint& pos) const {
  if (!root_) return nullptr;
  const auto& objects = root_->Children();
  for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    if ((*it)->AnswersPointer() && (*it)->Rect().contains(pos)) return it->get();
  return nullptr;
}

void TSkinEngine::SetHover(TSkinObject* object) {
  if (hover_ == object) return;
  if (hover_) Repaint(hover_->Rect());
  hover_ = object;
  if (hover_) Repaint(hover_->Rect());
  // Of the four kinds, only buttons and sliders get the pointing-hand cursor.
  const bool active =
      hover_ && hover_->Def().kind != TKind::kText && hover_->Def().kind != TKind::kImage;
  if (active)
    surface_.setCursor(Qt::PointingHandCursor);
  else
    surface_.unsetCursor();
}

TSkinObject* TSkinEngine::Press(const QPoint& pos, bool left_button) {
  TSkinObject* hit = ObjectAt(pos);
  SetHover(hit);
  if (left_button) {
    // A press on empty space marks the root as pressed, so a release there counts as a click on
    // the root.
    pressed_ = SourceOf(hit);
    if (hit) Repaint(hit->Rect());
    if (hit && hit->IsSlider()) {
      dragging_ = true;
      // The slider's position jumps to the pointer at once, before any move.
      hit->DragTo(pos.x());
    }
  }
  return SourceOf(hit);
}

TSkinObject* TSkinEngine::Move(const QPoint& pos) {
  TSkinObject* hit = ObjectAt(pos);
  SetHover(hit);
  // During a drag the slider stays the source of every move, even once the pointer has left it.
  if (dragging_ && pressed_) {
    pressed_->DragTo(pos.x());
    return pressed_;
  }
  return SourceOf(hit);
}

TSkinEngine::TRelease TSkinEngine::Release(const QPoint& pos, bool left_button) {
  TSkinObject* hit = ObjectAt(pos);
  // Releases of other buttons leave the pressed and drag state as they were.
  if (!left_button) return {SourceOf(hit), false};
  TSkinObject* pressed = pressed_;
  // A click needs the press and the release on the same source; press and release on empty space
  // are a click on the root.
  TRelease release{SourceOf(hit), pressed && pressed == SourceOf(hit)};
  if (dragging_ && pressed) {
    pressed->DragTo(pos.x());
    // The drag's last position is set, and the slider, not what lies under the pointer, is the
    // source.
    release.source = pressed;
  }
  pressed_ = nullptr;
  dragging_ = false;
  // Paint never gives the root a look of its own, so its pressed state needs no repaint.
  if (pressed && !pressed->IsRoot()) Repaint(pressed->Rect());
  // Hover is set only after the drag ends, so an object under a released drag lights up now.
  SetHover(hit);
  return release;
}

void TSkinEngine::Leave() {
  // During a drag the hover is kept; Move or Release updates it later.
  if (!dragging_) SetHover(nullptr);
}

// With the room of a focus ring, so that a ringed object that moves or
// hides takes its ring along.
void TSkinEngine::Repaint(const QRect& rect) {
  // The outset applies whenever any object holds the focus, whichever object is being repainted.
  const int outset = focus_ ? RingOutset() : 0;
  surface_.update(rect.adjusted(-outset, -outset, outset, outset));
}

void TSkinEngine::Hidden(TSkinObject* object) {
  // Every state that names the hidden object is cleared, so it shows no hover or ring and can no
  // longer be dragged.
  if (hover_ == object) SetHover(nullptr);
  if (focus_ == object) SetFocus(nullptr);
  if (pressed_ == object) {
    pressed_ = nullptr;
    dragging_ = false;
  }
}

}  // namespace skin
