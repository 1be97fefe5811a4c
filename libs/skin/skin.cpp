#include "skin/skin.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <algorithm>

#include "skin/skin_accessible.h"
#include "skin/skin_engine.h"

namespace skin {

namespace {

// The applied form's object behind an interface pointer, or null.
TSkinObject* Own(const TSkinEngine& engine, const ISkinObject* object) {
  const TSkinObject* root = engine.Root();
  if (!root || !object) return nullptr;
  for (const auto& child : root->Children())
    if (child.get() == object) return child.get();
  return nullptr;
}

// Keys that move a slider: a step, a page, or an end.
std::optional<int> SlidTo(int key, int position) {
  constexpr int kStep = 100, kPage = 1000;
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Down:
      return position - kStep;
    case Qt::Key_Right:
    case Qt::Key_Up:
      return position + kStep;
    case Qt::Key_PageDown:
      return position - kPage;
    case Qt::Key_PageUp:
      return position + kPage;
    case Qt::Key_Home:
      return 0;
    case Qt::Key_End:
      return 10000;
    default:
      return std::nullopt;
  }
}

}  // namespace

TSkin::TSkin(QWidget* parent) : QWidget(parent), engine_(std::make_unique<TSkinEngine>(*this)) {
  InstallSkinAccessibility();
  // Tab reaches the objects; a click does not take the focus from a list.
  setFocusPolicy(Qt::TabFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Nothing to show until a form is applied.
  hide();
}

TSkin::~TSkin() = default;

void TSkin::LoadSkin(const QString& path) {
  engine_->LoadSkin(path);
}

void TSkin::ApplySkin(QWidget* window) {
  engine_->ApplySkin(window);
  if (parentWidget() != window) setParent(window);
  lower();
}

// The window starts at the form's size, its least; the skin covers the
// window as it grows.
void TSkin::ApplyForm(QWidget* window, const QString& form_name) {
  const QSize size = engine_->ApplyForm(window, form_name);
  window->setMinimumSize(size);
  window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  window->resize(size);
  if (!watching_) {
    window->installEventFilter(this);
    watching_ = true;
  }
  setGeometry(window->rect());
  engine_->Resize(window->size());
  lower();
  show();
  update();
}

bool TSkin::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == parentWidget())
    setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void TSkin::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  engine_->Resize(size());
}

ISkinObject* TSkin::GetWindowObject(QWidget* window) {
  return engine_->GetWindowObject(window);
}

QString TSkin::StyleSheet() const {
  return engine_->StyleSheet();
}

QString TSkin::ToolTipOf(const ISkinObject* object) const {
  const auto* own = dynamic_cast<const TSkinObject*>(object);
  return own ? engine_->CutText(*own) : QString();
}

bool TSkin::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  QString text = engine_->CutTextAt(help->pos());
  if (text.isEmpty()) text = TipOf(engine_->HitAt(help->pos()));
  if (text.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(help->globalPos(), text, this);
  return true;
}

void TSkin::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  engine_->Paint(painter, event->rect());
}

// Buttons travel as Qt's values: 1 left, 2 right, 4 middle.
void TSkin::mousePressEvent(QMouseEvent* event) {
  if (!engine_->HasForm()) return;
  const QPoint pos = event->position().toPoint();
  ISkinObject* source = engine_->Press(pos, event->button() == Qt::LeftButton);
  emit OnMouseDown(this, source, static_cast<int>(event->button()), pos.x(), pos.y());
}

void TSkin::mouseReleaseEvent(QMouseEvent* event) {
  if (!engine_->HasForm()) return;
  const QPoint pos = event->position().toPoint();
  const TSkinEngine::TRelease release = engine_->Release(pos, event->button() == Qt::LeftButton);
  // A handler may run a nested event loop or put another form on; the click
  // goes out only while the released object still exists.
  QPointer<TSkin> alive(this);
  const int form = engine_->FormCount();
  emit OnMouseUp(this, release.source, static_cast<int>(event->button()), pos.x(), pos.y());
  if (!alive || !release.click || engine_->FormCount() != form) return;
  emit OnClick(this, release.source);
}

void TSkin::mouseMoveEvent(QMouseEvent* event) {
  if (!engine_->HasForm()) return;
  const QPoint pos = event->position().toPoint();
  emit OnMouseMove(this, engine_->Move(pos), pos.x(), pos.y());
}

void TSkin::leaveEvent(QEvent* event) {
  engine_->Leave();
  QWidget::leaveEvent(event);
}

void TSkin::Describe(const QString& object_name, const QString& name, const QString& tip) {
  descriptions_.insert(object_name, {name, tip});
}

QString TSkin::NameOf(const ISkinObject* object) const {
  const TSkinObject* own = Own(*engine_, object);
  if (!own) return {};
  if (!own->Text().trimmed().isEmpty() && !own->IsSlider()) return own->Text();
  return descriptions_.value(own->GetName()).name;
}

QString TSkin::TipOf(const ISkinObject* object) const {
  const TSkinObject* own = Own(*engine_, object);
  return own ? descriptions_.value(own->GetName()).tip : QString();
}

std::optional<bool> TSkin::CheckedOf(const ISkinObject* object) const {
  const TSkinObject* own = Own(*engine_, object);
  if (!own || !checked_test_) return std::nullopt;
  return checked_test_(own->GetName());
}

bool TSkin::CanFocus(const ISkinObject* object) const {
  const TSkinObject* own = Own(*engine_, object);
  return own && own->AnswersPointer() &&
         (own->Def().kind == TKind::kButton || own->Def().kind == TKind::kSlider);
}

ISkinObject* TSkin::FocusedObject() const {
  return engine_->Focus();
}

void TSkin::FocusObject(ISkinObject* object, Qt::FocusReason reason) {
  TSkinObject* own = CanFocus(object) ? Own(*engine_, object) : nullptr;
  engine_->SetFocus(own);
  if (!own) return;
  if (!hasFocus())
    setFocus(reason);  // focusInEvent tells assistive technology
  else
    TellFocus();
}

void TSkin::TellFocus() {
  if (!QAccessible::isActive() || !hasFocus()) return;
  const std::vector<ISkinObject*> objects = UsableObjects();
  for (int i = 0; i < static_cast<int>(objects.size()); ++i) {
    if (objects[i] != engine_->Focus()) continue;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(i);
    QAccessible::updateAccessibility(&event);
  }
}

void TSkin::Press(ISkinObject* object) {
  TSkinObject* own = Own(*engine_, object);
  if (!own || !own->AnswersPointer() || own->Def().kind != TKind::kButton) return;
  emit OnClick(this, own);
}

void TSkin::Slide(ISkinObject* slider, int position) {
  TSkinObject* own = Own(*engine_, slider);
  if (!own || !own->AnswersPointer() || !own->IsSlider()) return;
  QPointer<TSkin> alive(this);
  const int form = engine_->FormCount();
  const QPoint at = own->Rect().center();
  emit OnMouseDown(this, own, Qt::LeftButton, at.x(), at.y());
  if (!alive || engine_->FormCount() != form) return;
  own->SetPosition(position);
  own->Redraw();
  emit OnMouseUp(this, own, Qt::LeftButton, at.x(), at.y());
}

std::vector<ISkinObject*> TSkin::UsableObjects() const {
  std::vector<ISkinObject*> objects;
  if (const TSkinObject* root = engine_->Root())
    for (const auto& child : root->Children())
      if (child->Visible() && child->Def().kind != TKind::kImage) objects.push_back(child.get());
  return objects;
}

QRect TSkin::RectOf(const ISkinObject* object) const {
  const TSkinObject* own = Own(*engine_, object);
  return own ? own->Rect() : QRect();
}

bool TSkin::IsSlider(const ISkinObject* object) const {
  const TSkinObject* own = Own(*engine_, object);
  return own && own->IsSlider();
}

bool TSkin::IsButton(const ISkinObject* object) const {
  const TSkinObject* own = Own(*engine_, object);
  return own && own->Def().kind == TKind::kButton;
}

int TSkin::FormCount() const {
  return engine_->FormCount();
}

// Space and Return press the focused button; arrows, pages and the ends
// move the focused slider. Other keys go on to the window.
void TSkin::keyPressEvent(QKeyEvent* event) {
  TSkinObject* focus = engine_->Focus();
  const int key = event->key();
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (focus && plain && focus->Def().kind == TKind::kButton &&
      (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
    Press(focus);
    return;
  }
  if (focus && plain && focus->IsSlider())
    if (const std::optional<int> position = SlidTo(key, focus->GetPosition())) {
      Slide(focus, std::clamp(*position, 0, 10000));
      return;
    }
  QWidget::keyPressEvent(event);
}

void TSkin::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (TSkinObject* focus = engine_->Focus()) {
    engine_->Repaint(focus->Rect());
    TellFocus();
  }
}

void TSkin::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  if (TSkinObject* focus = engine_->Focus()) engine_->Repaint(focus->Rect());
}

}  // namespace skin
