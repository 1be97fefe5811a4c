#include "skin/skin.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

#include "skin/skin_engine.h"

namespace skin {

TSkin::TSkin(QWidget* parent) : QWidget(parent), engine_(std::make_unique<TSkinEngine>(*this)) {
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
  const QString text = engine_->CutTextAt(help->pos());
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

}  // namespace skin
