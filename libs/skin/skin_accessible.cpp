#include "skin/skin_accessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <algorithm>
#include <map>

#include "skin/skin.h"

namespace skin {

namespace {

// One object of the applied form. It holds no pointer that could dangle:
// the object is looked up by name in the skin's current objects, and an
// interface of a form that went away is no longer valid.
class TObjectAccessible : public QAccessibleInterface,
                          public QAccessibleActionInterface,
                          public QAccessibleValueInterface {
 public:
  TObjectAccessible(TSkin* skin, const QString& name) : skin_(skin), name_(name), form_(Form()) {}

  bool isValid() const override { return Object() != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return skin_ ? skin_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return skin_ ? QAccessible::queryAccessibleInterface(skin_) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    ISkinObject* object = Object();
    if (!object) return {};
    switch (t) {
      case QAccessible::Name:
        return skin_->NameOf(object);
      case QAccessible::Description:
        return skin_->TipOf(object);
      case QAccessible::Value:
        if (skin_->IsSlider(object))
          return QStringLiteral("%1%").arg(object->QuerySlider()->GetPosition() / 100);
        return {};
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    ISkinObject* object = Object();
    if (!object) return {};
    const QRect place = skin_->RectOf(object);
    return QRect(skin_->mapToGlobal(place.topLeft()), place.size());
  }

  QAccessible::Role role() const override {
    ISkinObject* object = Object();
    if (!object) return QAccessible::NoRole;
    if (skin_->IsSlider(object)) return QAccessible::Slider;
    if (skin_->IsButton(object)) return QAccessible::Button;
    return QAccessible::StaticText;
  }

  QAccessible::State state() const override {
    QAccessible::State state;
    ISkinObject* object = Object();
    if (!object) {
      state.invalid = true;
      return state;
    }
    if (!skin_->isVisible()) state.invisible = true;
    if (!skin_->isEnabled()) state.disabled = true;
    if (skin_->CanFocus(object)) {
      state.focusable = true;
      state.focused = skin_->hasFocus() && skin_->FocusedObject() == object;
    }
    if (const std::optional<bool> checked = skin_->CheckedOf(object)) {
      state.checkable = true;
      state.checked = *checked;
    }
    if (!skin_->IsButton(object) && !skin_->IsSlider(object)) state.readOnly = true;
    return state;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    ISkinObject* object = Object();
    if (!object) return nullptr;
    const bool usable = skin_->IsButton(object) || skin_->IsSlider(object);
    if (type == QAccessible::ActionInterface && usable)
      return static_cast<QAccessibleActionInterface*>(this);
    if (type == QAccessible::ValueInterface && skin_->IsSlider(object))
      return static_cast<QAccessibleValueInterface*>(this);
    return nullptr;
  }

  // Actions: a button presses, a slider steps; both take the focus.
  QStringList actionNames() const override {
    ISkinObject* object = Object();
    if (!object) return {};
    if (skin_->IsSlider(object)) return {increaseAction(), decreaseAction(), setFocusAction()};
    if (skin_->IsButton(object)) {
      if (skin_->CheckedOf(object)) return {pressAction(), toggleAction(), setFocusAction()};
      return {pressAction(), setFocusAction()};
    }
    return {};
  }
  void doAction(const QString& action) override {
    ISkinObject* object = Object();
    if (!object) return;
    if (action == pressAction() || action == toggleAction()) {
      skin_->Press(object);
    } else if (action == setFocusAction()) {
      skin_->FocusObject(object, Qt::OtherFocusReason);
    } else if (skin_->IsSlider(object)) {
      const int step = action == increaseAction() ? 1000 : action == decreaseAction() ? -1000 : 0;
      if (step) skin_->Slide(object, std::clamp(Position() + step, 0, 10000));
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  QVariant currentValue() const override { return Position(); }
  void setCurrentValue(const QVariant& value) override {
    if (ISkinObject* object = Object()) skin_->Slide(object, std::clamp(value.toInt(), 0, 10000));
  }
  QVariant maximumValue() const override { return 10000; }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 100; }

 private:
  int Form() const { return skin_ ? skin_->FormCount() : -1; }
  ISkinObject* Object() const {
    if (!skin_ || skin_->FormCount() != form_) return nullptr;
    for (ISkinObject* object : skin_->UsableObjects())
      if (object->GetName() == name_) return object;
    return nullptr;
  }
  int Position() const {
    ISkinObject* object = Object();
    ISkinSlider* slider = object ? object->QuerySlider() : nullptr;
    return slider ? slider->GetPosition() : 0;
  }

  QPointer<TSkin> skin_;
  QString name_;
  int form_;
};

// The skin widget: a pane of its shown objects.
class TSkinAccessible : public QAccessibleWidget {
 public:
  explicit TSkinAccessible(TSkin* skin) : QAccessibleWidget(skin, QAccessible::Pane) {}

  int childCount() const override { return static_cast<int>(Skin()->UsableObjects().size()); }

  QAccessibleInterface* child(int index) const override {
    const std::vector<ISkinObject*> objects = Skin()->UsableObjects();
    if (index < 0 || index >= static_cast<int>(objects.size())) return nullptr;
    return InterfaceOf(objects[index]->GetName());
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    const std::vector<ISkinObject*> objects = Skin()->UsableObjects();
    for (int i = 0; i < static_cast<int>(objects.size()); ++i)
      if (InterfaceOf(objects[i]->GetName()) == child) return i;
    return -1;
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint at = Skin()->mapFromGlobal(QPoint(x, y));
    const std::vector<ISkinObject*> objects = Skin()->UsableObjects();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
      if (Skin()->RectOf(*it).contains(at)) return InterfaceOf((*it)->GetName());
    return nullptr;
  }

  QAccessibleInterface* focusChild() const override {
    ISkinObject* focused = Skin()->hasFocus() ? Skin()->FocusedObject() : nullptr;
    return focused ? InterfaceOf(focused->GetName()) : nullptr;
  }

 private:
  TSkin* Skin() const { return static_cast<TSkin*>(widget()); }

  // One interface per object and form, registered with Qt's cache so that
  // assistive technology can name it by id. The cache owns them and deletes
  // them at exit; one of a skin or a form that went away is merely invalid.
  QAccessibleInterface* InterfaceOf(const QString& name) const {
    const std::pair<int, QString> key(Skin()->FormCount(), name);
    if (const auto it = ids_.find(key); it != ids_.end())
      if (QAccessibleInterface* known = QAccessible::accessibleInterface(it->second)) return known;
    auto* made = new TObjectAccessible(Skin(), name);
    ids_[key] = QAccessible::registerAccessibleInterface(made);
    return made;
  }

  mutable std::map<std::pair<int, QString>, QAccessible::Id> ids_;
};

QAccessibleInterface* SkinFactory(const QString& class_name, QObject* object) {
  if (class_name != QLatin1String("skin::TSkin") || !object || !object->isWidgetType())
    return nullptr;
  return new TSkinAccessible(static_cast<TSkin*>(object));
}

}  // namespace

void InstallSkinAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(SkinFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace skin
