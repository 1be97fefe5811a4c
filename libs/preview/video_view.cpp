#include "video_view.h"

#include <mpv/render.h>

#include <QPainter>
#include <QResizeEvent>
#include <QSysInfo>
#include <cstdlib>

namespace preview {
namespace {

// mpv's software scaler runs its fast paths on 64-byte aligned lines.
constexpr int kAlign = 64;

int AlignedStride(int width) {
  return (width * 4 + kAlign - 1) / kAlign * kAlign;
}

// mpv's layout of QImage::Format_RGB32 (0xffRRGGBB in the machine's order),
// so that a frame goes into the window as it is, not converted each time.
constexpr const char* kMpvFormat = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "bgr0" : "0rgb";

// mpv leaves the padding byte 0; Qt takes the format's alpha as opaque only
// when it is 0xff.
void MakeOpaque(unsigned char* pixels, int stride, int width, int height) {
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<quint32*>(pixels + size_t(stride) * y);
    for (int x = 0; x < width; ++x) line[x] |= 0xff000000u;
  }
}

}  // namespace

void TVideoView::TFree::operator()(unsigned char* p) const {
  std::free(p);
}

TVideoView::TVideoView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (parent) parent->installEventFilter(this);
}

bool TVideoView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    const auto* resize = static_cast<QResizeEvent*>(event);
    if (resize->oldSize().isValid()) this->resize(size() + resize->size() - resize->oldSize());
  }
  return QWidget::eventFilter(watched, event);
}

TVideoView::~TVideoView() {
  Detach();
}

bool TVideoView::Attach(mpv_handle* mpv, std::function<void()> wake) {
  Detach();
  wake_ = std::move(wake);
  mpv_render_param params[] = {
      {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
      {MPV_RENDER_PARAM_INVALID, nullptr},
  };
  if (mpv_render_context_create(&render_, mpv, params) < 0) {
    render_ = nullptr;
    return false;
  }
  mpv_render_context_set_update_callback(render_, &TVideoView::OnUpdate, this);
  return true;
}

void TVideoView::Detach() {
  // Once freed, mpv calls OnUpdate no more.
  if (render_) mpv_render_context_free(render_);
  render_ = nullptr;
}

// On mpv's thread: only hand the work to the UI thread.
void TVideoView::OnUpdate(void* context) {
  auto* view = static_cast<TVideoView*>(context);
  view->frame_due_ = true;
  view->wake_();
}

bool TVideoView::RenderDue() {
  if (!frame_due_.exchange(false) || !render_) return false;
  return (mpv_render_context_update(render_) & MPV_RENDER_UPDATE_FRAME) && Render();
}

bool TVideoView::Render() {
  const int w = width(), h = height();
  if (!render_ || w <= 0 || h <= 0) return false;
  const int stride = AlignedStride(w);
  if (frame_.width() != w || frame_.height() != h) {
    pixels_.reset(static_cast<unsigned char*>(std::aligned_alloc(kAlign, size_t(stride) * h)));
    frame_ = QImage(pixels_.get(), w, h, stride, QImage::Format_RGB32);
  }
  int size[2] = {w, h};
  size_t line = static_cast<size_t>(stride);
  int block = 0;  // on the UI thread: never wait for the frame's time
  mpv_render_param params[] = {
      {MPV_RENDER_PARAM_SW_SIZE, size},
      {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>(kMpvFormat)},
      {MPV_RENDER_PARAM_SW_STRIDE, &line},
      {MPV_RENDER_PARAM_SW_POINTER, pixels_.get()},
      {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
      {MPV_RENDER_PARAM_INVALID, nullptr},
  };
  if (mpv_render_context_render(render_, params) < 0) return false;
  MakeOpaque(pixels_.get(), stride, w, h);
  if (overlay_) overlay_(frame_);
  has_frame_ = true;
  ++frames_shown_;
  // Painted now: a posted update would take the event loop round once more
  // for every frame.
  repaint();
  return true;
}

void TVideoView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (has_frame_ && frame_.size() == size())
    painter.drawImage(0, 0, frame_);
  else
    painter.fillRect(rect(), Qt::black);
}

void TVideoView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  has_frame_ = false;
  Render();
}

}  // namespace preview
