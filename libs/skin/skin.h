// The skin engine: a widget that paints a form of a skin file over a window
// and reports mouse events on the form's named objects. Its one door is this
// header: the interfaces the program calls and the events it handles.
#pragma once

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace skin {

// A failing ISkin call: a missing or unreadable skin file, an unknown form.
class TSkinError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ISkinText {
 public:
  virtual ~ISkinText() = default;
  // Replaces the shown text.
  virtual void SetText(const QString& text) = 0;
};

class ISkinControl {
 public:
  virtual ~ISkinControl() = default;
  // Shows a change at once.
  virtual void Redraw() = 0;
};

class ISkinSlider {
 public:
  virtual ~ISkinSlider() = default;
  // Thumb position on the scale 0..10000 (10000 = end); the user can drag it.
  virtual int GetPosition() const = 0;
  virtual void SetPosition(int position) = 0;
};

class ISkinObject {
 public:
  virtual ~ISkinObject() = default;
  // The object of that name among this object and its descendants, or null.
  virtual ISkinObject* FindObject(const QString& name) = 0;
  // The key of all dispatch; the form's root object has the form's name.
  virtual QString GetName() const = 0;
  // Facets; null when the object has none of that kind.
  virtual ISkinText* QueryText() = 0;
  virtual ISkinControl* QueryControl() = 0;
  virtual ISkinSlider* QuerySlider() = 0;
  // For window arrangements: a hidden object is not drawn and raises no
  // events; a moved one keeps its size. The place is the form's at its own
  // size, from which the object's anchors carry it in a larger window.
  virtual void SetVisible(bool visible) = 0;
  virtual void MoveTo(int left, int top) = 0;
};

class ISkin {
 public:
  virtual ~ISkin() = default;
  // Each raises TSkinError when it fails.
  virtual void LoadSkin(const QString& path) = 0;
  virtual void ApplySkin(QWidget* window) = 0;
  virtual void ApplyForm(QWidget* window, const QString& form_name) = 0;
  // The window's root object; objects live as long as the applied form.
  virtual ISkinObject* GetWindowObject(QWidget* window) = 0;
};

class TSkinEngine;

// The control placed on a window: paints the applied form over the window's
// whole client area, below the window's ordinary controls. The form's size
// is the window's least; as the window grows, the objects follow their
// anchors.
class TSkin : public QWidget, public ISkin {
  Q_OBJECT

 public:
  explicit TSkin(QWidget* parent = nullptr);
  ~TSkin() override;

  void LoadSkin(const QString& path) override;
  void ApplySkin(QWidget* window) override;
  void ApplyForm(QWidget* window, const QString& form_name) override;
  ISkinObject* GetWindowObject(QWidget* window) override;

  // The skin's colours as one style sheet for ordinary controls (drop-down
  // lists, menus, secondary windows); empty before a skin is loaded.
  QString StyleSheet() const;
  // What the skin tells in a tooltip over an object: its whole text when
  // its place shows only part of it, else nothing.
  QString ToolTipOf(const ISkinObject* object) const;

  // --- The keyboard and assistive technology ---
  // What an object is called where it shows no text, and what it does: its
  // tooltip and its description to assistive technology. Kept by name, so
  // it outlives a form put on again.
  void Describe(const QString& object_name, const QString& name, const QString& tip);
  // The object's text, else the name it was described with.
  QString NameOf(const ISkinObject* object) const;
  QString TipOf(const ISkinObject* object) const;
  // Which buttons stand for a setting that is on or off (nullopt: the
  // object is no such button); asked whenever the state is wanted.
  using TCheckedTest = std::function<std::optional<bool>(const QString& object_name)>;
  void SetCheckedTest(TCheckedTest test) { checked_test_ = std::move(test); }
  std::optional<bool> CheckedOf(const ISkinObject* object) const;
  // Shown buttons and sliders take the focus; the window orders its stops.
  bool CanFocus(const ISkinObject* object) const;
  // The object with the keyboard focus, null when the skin has none.
  ISkinObject* FocusedObject() const;
  // Gives the object the keyboard focus with the widget's; null takes the
  // object's focus away and leaves the widget's.
  void FocusObject(ISkinObject* object, Qt::FocusReason reason = Qt::TabFocusReason);
  // A button pressed by a key or assistive technology clicks as the mouse
  // does; a slider moved so is pressed, set and released at the position.
  void Press(ISkinObject* object);
  void Slide(ISkinObject* slider, int position);
  // The shown objects a person reads or uses (buttons, sliders, texts), in
  // drawing order.
  std::vector<ISkinObject*> UsableObjects() const;
  // An object's place on the skin; empty for one of no applied form.
  QRect RectOf(const ISkinObject* object) const;
  bool IsSlider(const ISkinObject* object) const;
  bool IsButton(const ISkinObject* object) const;
  // Counts the forms applied: objects of an older count are gone.
  int FormCount() const;

 signals:
  // Source is the object under the pointer, or the form's root object.
  void OnClick(TSkin* sender, ISkinObject* source);
  void OnMouseDown(TSkin* sender, ISkinObject* source, int button, int x, int y);
  void OnMouseUp(TSkin* sender, ISkinObject* source, int button, int x, int y);
  void OnMouseMove(TSkin* sender, ISkinObject* source, int x, int y);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  struct TDescription {
    QString name;
    QString tip;
  };
  void TellFocus();

  std::unique_ptr<TSkinEngine> engine_;
  bool watching_ = false;  // follows the window's size
  QHash<QString, TDescription> descriptions_;
  TCheckedTest checked_test_;
};

}  // namespace skin
