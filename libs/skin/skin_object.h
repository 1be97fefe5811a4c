// An object of an applied form, or the form's root, with every facet its kind
// has: text for buttons and texts, the slider facet for sliders, and the
// control facet for all.
#pragma once

#include <QRect>
#include <QString>
#include <memory>
#include <vector>

#include "skin/skin.h"
#include "skin/skin_file.h"

namespace skin {

class TSkinEngine;

class TSkinObject final : public ISkinObject,
                          public ISkinText,
                          public ISkinControl,
                          public ISkinSlider {
 public:
  // The root object of a form, holding one object per definition.
  TSkinObject(TSkinEngine& engine, const TFormDef& form);
  // One object of the form.
  TSkinObject(TSkinEngine& engine, const TObjectDef& def);

  ISkinObject* FindObject(const QString& name) override;
  QString GetName() const override { return name_; }
  ISkinText* QueryText() override;
  ISkinControl* QueryControl() override { return this; }
  ISkinSlider* QuerySlider() override;
  void SetVisible(bool visible) override;
  void MoveTo(int left, int top) override;

  void SetText(const QString& text) override { text_ = text; }
  void Redraw() override;
  int GetPosition() const override { return position_; }
  void SetPosition(int position) override;

  // Takes the place its anchors give it in a window `added` larger than the form.
  void Lay(const QSize& added);

  bool IsRoot() const { return def_ == nullptr; }
  const TObjectDef& Def() const { return *def_; }  // not for the root
  QRect Rect() const { return rect_; }
  bool Visible() const { return visible_; }
  const QString& Text() const { return text_; }
  // Visible and not marked to let the pointer through.
  bool AnswersPointer() const { return def_ && visible_ && def_->mouse; }
  bool IsSlider() const { return def_ && def_->kind == TKind::kSlider; }
  // A slider follows the pointer to x.
  void DragTo(int x);

  const std::vector<std::unique_ptr<TSkinObject>>& Children() const { return children_; }

 private:
  TSkinEngine& engine_;
  const TObjectDef* def_ = nullptr;
  QString name_;
  QRect base_;  // where it lies in the form at the form's own size
  QRect rect_;
  QString text_;
  bool visible_ = true;
  int position_ = 0;
  std::vector<std::unique_ptr<TSkinObject>> children_;
};

}  // namespace skin
