// What TSkin does, apart from being a widget: the loaded skin, the window it
// is applied to, the applied form's objects, hit-testing and the pointer's
// states (hover, pressed, a slider drag).
#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <memory>

#include "skin/skin_file.h"
#include "skin/skin_object.h"

class QPainter;

namespace skin {

class TSkinEngine {
 public:
  // `surface` is the widget that shows the form and gets repainted.
  explicit TSkinEngine(QWidget& surface);
  ~TSkinEngine();

  void LoadSkin(const QString& path);
  void ApplySkin(QWidget* window);
  // The applied form's size.
  QSize ApplyForm(QWidget* window, const QString& form_name);
  TSkinObject* GetWindowObject(QWidget* window);
  QString StyleSheet() const;
  bool HasForm() const { return root_ != nullptr; }
  // Counts the forms applied, so a caller sees when its objects went away.
  int FormCount() const { return form_count_; }

  // The window's size: the objects take their anchored places in it. A
  // window smaller than the form shows the form's top-left part.
  void Resize(const QSize& size);
  // How much larger than the applied form the window is.
  QSize Added() const { return added_; }

  void Paint(QPainter& painter, const QRect& dirty) const;
  // The whole text of a shown object whose text is cut in its normal look,
  // for a tooltip: of the object itself, or of the topmost one at pos.
  QString CutText(const TSkinObject& object) const;
  QString CutTextAt(const QPoint& pos) const;

  // Pointer input in surface pixels. Each answers the event's source: the
  // object under the pointer, the root where there is none, or the slider
  // being dragged, which keeps the pointer until the button is released.
  TSkinObject* Press(const QPoint& pos, bool left_button);
  TSkinObject* Move(const QPoint& pos);
  struct TRelease {
    TSkinObject* source = nullptr;
    bool click = false;  // pressed and released on the same object
  };
  TRelease Release(const QPoint& pos, bool left_button);
  void Leave();

  // The topmost object that answers the pointer at pos, or null.
  TSkinObject* HitAt(const QPoint& pos) const { return ObjectAt(pos); }
  // The form's root object, or null before a form is applied.
  TSkinObject* Root() const { return root_.get(); }
  // The object that has the keyboard focus, ringed while the surface has
  // Qt's focus; null for none. A hidden object loses it.
  TSkinObject* Focus() const { return focus_; }
  void SetFocus(TSkinObject* object);
  // Where the ring around an object is drawn: just outside its place.
  QRect FocusRect(const TSkinObject& object) const;

  // Called by the objects.
  void Repaint(const QRect& rect);
  void Hidden(TSkinObject* object);

 private:
  TSkinObject* ObjectAt(const QPoint& pos) const;
  TSkinObject* SourceOf(TSkinObject* hit) const { return hit ? hit : root_.get(); }
  const TLook& LookOf(const TSkinObject& object) const;
  void SetHover(TSkinObject* object);
  void CheckWindow(QWidget* window) const;
  TLook FocusLook(const TSkinObject& object) const;
  int RingOutset() const;

  QWidget& surface_;
  std::shared_ptr<const TSkinData> skin_;
  QPointer<QWidget> window_;
  std::shared_ptr<const TSkinData> form_skin_;  // keeps the applied form alive across loads
  const TFormDef* form_ = nullptr;
  std::unique_ptr<TSkinObject> root_;
  TSkinObject* hover_ = nullptr;
  TSkinObject* pressed_ = nullptr;  // may be the root: a click on no object
  TSkinObject* focus_ = nullptr;
  bool dragging_ = false;
  int form_count_ = 0;
  QSize window_size_;
  QSize added_{0, 0};
};

}  // namespace skin
