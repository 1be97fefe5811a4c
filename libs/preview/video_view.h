// The video window: draws mpv's frames, rendered in software on the UI
// thread, scaled into the window with black bars. It keeps to the edges of
// the window it lies in, so it grows and shrinks with it.
#pragma once

#include <QImage>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

struct mpv_handle;
struct mpv_render_context;

namespace preview {

class TVideoView : public QWidget {
 public:
  explicit TVideoView(QWidget* parent);
  ~TVideoView() override;

  // Starts drawing what mpv plays; false when mpv offers no software
  // renderer. wake is called from mpv's thread when a frame is due, and
  // RenderDue is then to be called on the UI thread.
  bool Attach(mpv_handle* mpv, std::function<void()> wake);
  // Stops drawing; must come before the mpv handle goes.
  void Detach();
  // True when it drew a new frame.
  bool RenderDue();
  // Draws the current frame again, as after a change of what lies over it.
  void Redraw() { Render(); }
  // Paints over each frame once mpv has drawn it (the sub-pictures).
  void SetOverlay(std::function<void(QImage&)> overlay) { overlay_ = std::move(overlay); }
  int FramesShown() const { return frames_shown_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  static void OnUpdate(void* context);
  bool Render();

  mpv_render_context* render_ = nullptr;
  std::function<void()> wake_;
  std::function<void(QImage&)> overlay_;
  std::atomic<bool> frame_due_{false};
  struct TFree {
    void operator()(unsigned char* p) const;
  };
  std::unique_ptr<unsigned char, TFree> pixels_;
  QImage frame_;
  bool has_frame_ = false;
  int frames_shown_ = 0;
};

}  // namespace preview
