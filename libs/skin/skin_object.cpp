/*
 * Keeps the live objects of an applied form: the root constructor makes one child per TObjectDef,
 * and each child starts from its definition's rect, text, visibility and slider position. Children
 * never create children of their own, so the tree is one level deep. A child holds a pointer into
 * the form's object list, so that form definition must outlive the tree. Changes go back to the
 * engine as repaints of the old and new rectangles, and Lay recomputes every place from the form's
 * size plus the engine's added size.
 */
#include "skin/skin_object.h"

#include <algorithm>

#include "skin/skin_engine.h"
#include "skin/skin_paint.h"

namespace skin {

// The root has no definition, which is what IsRoot tests. It starts at the origin with the form's
// size.
TSkinObject::TSkinObject(TSkinEngine& engine, const TFormDef& form)
    : engine_(engine), name_(form.name), base_(QPoint(0, 0), form.size), rect_(base_) {
  for (const TObjectDef& def : form.objects)
    children_.push_back(std::make_unique<TSkinObject>(engine, def));
}

TSkinObject::TSkinObject(TSkinEngine& engine, const TObjectDef& def)
    : engine_(engine),
      def_(&def),
      name_(def.name),
      base_(def.rect),
      rect_(def.rect),
      text_(def.text),
      visible_(def.visible),
      position_(def.position) {}

// Searches depth first, with the object itself before its children, so with duplicate names the
// first match found wins.
ISkinObject* TSkinObject::FindObject(const QString& name) {
  if (name_ == name) return this;
  for (const auto& child : children_)
    if (ISkinObject* found = child->FindObject(name)) return found;
  return nullptr;
}

// Only text and button kinds have text; the root has none.
ISkinText* TSkinObject::QueryText() {
  if (!def_) return nullptr;
  return def_->kind == TKind::kText || def_->kind == TKind::kButton ? this : nullptr;
}

ISkinSlider* TSkinObject::QuerySlider() {
  return IsSlider() ? this : nullptr;
}

// The form itself always covers its window: hiding or moving the root does nothing.
void TSkinObject::SetVisible(bool visible) {
  // The old rectangle is repainted on both showing and hiding, but the engine's Hidden is told
  // only when the object is hidden.
  if (IsRoot() || visible_ == visible) return;
  visible_ = visible;
  engine_.Repaint(rect_);
  if (!visible_) engine_.Hidden(this);
}

// For a 400 x 300 form in a 500 x 340 window, `added` is (100, 40): the root becomes 500 x 340,
// and each child gets the same `added` through its anchors.
void TSkinObject::Lay(const QSize& added) {
  if (IsRoot()) {
    rect_ = QRect(QPoint(0, 0), base_.size() + added);
    for (const auto& child : children_) child->Lay(added);
  } else {
    rect_ = Anchored(base_, def_->anchor, added);
  }
}

// The place is the form's at its own size; the anchors carry it from there.
void TSkinObject::MoveTo(int left, int top) {
  // Moves the form-size place, then lays it out again with the current added size. Both the old
  // and the new area are repainted, but only when the object is shown.
  if (IsRoot()) return;
  const QRect old = rect_;
  base_.moveTo(left, top);
  Lay(engine_.Added());
  if (!visible_) return;
  engine_.Repaint(old);
  engine_.Repaint(rect_);
}

void TSkinObject::Redraw() {
  engine_.Repaint(rect_);
}

void TSkinObject::SetPosition(int position) {
  // Uses the same 0 to 10000 scale as PaintSlider and SliderPositionAt. It does not repaint;
  // Redraw does that.
  position_ = std::clamp(position, 0, 10000);
}

void TSkinObject::DragTo(int x) {
  // Maps x with the normal look's thumb size, and repaints only when the position changes. It must
  // not be called on the root, which has no definition.
  const int position = SliderPositionAt(def_->looks.normal, rect_, x);
  if (position == position_) return;
  position_ = position;
  engine_.Repaint(rect_);
}

}  // namespace skin
