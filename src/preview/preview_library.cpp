#include "preview/preview_library.h"

#include "preview/preview.h"

namespace fp {
namespace {

class TMpvPreviewLibrary : public IPreviewLibrary {
 public:
  void InitPreviewWindow(QWidget* window, int width, int height) override {
    preview::InitPreviewWindow(window, width, height);
  }
  void SetEventFuntion(std::function<void(double)> callback) override {
    preview::SetEventFuntion(std::move(callback));
  }
  void Seek(int seconds) override { preview::Seek(seconds); }
  std::string Play(const char* source) override { return preview::Play(source); }
  void Pause() override { preview::Pause(); }
  void Stop() override { preview::Stop(); }
  void DestroyPreviewWindow() override { preview::DestroyPreviewWindow(); }
  void ChooseSubPicture(int id) override { preview::ChooseSubPicture(id); }
};

}  // namespace

void SetPreviewDeinterlace(TDeinterlace mode) {
  switch (mode) {
    case TDeinterlace::Always:
      return preview::SetDeinterlace(preview::TDeinterlace::Always);
    case TDeinterlace::Never:
      return preview::SetDeinterlace(preview::TDeinterlace::Never);
    case TDeinterlace::Automatic:
      break;
  }
  preview::SetDeinterlace(preview::TDeinterlace::Flagged);
}

IPreviewLibrary& MpvPreviewLibrary() {
  static TMpvPreviewLibrary library;
  return library;
}

}  // namespace fp
