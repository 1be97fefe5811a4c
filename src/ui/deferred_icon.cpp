#include "ui/deferred_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <memory>

namespace fp {

namespace {

class TDeferredEngine : public QIconEngine {
 public:
  explicit TDeferredEngine(std::function<QIcon()> make)
      : made_(std::make_shared<TMade>(TMade{std::move(make), {}})) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  // The sizes come in device pixels; a ratio of 1 hands them to the made
  // icon's own engine as they are.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, 1.0, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    if (!(scale > 1.0)) return pixmap(size, mode, state);
    return Icon().pixmap(size / scale, scale, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  bool isNull() override { return Icon().isNull(); }
  QString key() const override { return QStringLiteral("fp_deferred"); }
  // Copies share the one made icon.
  QIconEngine* clone() const override { return new TDeferredEngine(made_); }

 private:
  struct TMade {
    std::function<QIcon()> make;
    QIcon icon;
  };
  explicit TDeferredEngine(std::shared_ptr<TMade> made) : made_(std::move(made)) {}

  const QIcon& Icon() {
    if (made_->make) {
      made_->icon = made_->make();
      made_->make = nullptr;
    }
    return made_->icon;
  }

  std::shared_ptr<TMade> made_;
};

}  // namespace

QIcon DeferredIcon(std::function<QIcon()> make) {
  return QIcon(new TDeferredEngine(std::move(make)));
}

}  // namespace fp
