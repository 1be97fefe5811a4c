// The preview library as the driver calls it, so that tests can stand in
// for the player.
#pragma once

#include <functional>
#include <string>

#include "profiles/deinterlace.h"

class QWidget;

namespace fp {

class IPreviewLibrary {
 public:
  virtual ~IPreviewLibrary() = default;
  virtual void InitPreviewWindow(QWidget* window, int width, int height) = 0;
  virtual void SetEventFuntion(std::function<void(double)> callback) = 0;
  virtual void Seek(int seconds) = 0;
  // "" when it played to its end or was stopped, else why it could not play.
  virtual std::string Play(const char* source) = 0;
  virtual void Pause() = 0;
  virtual void Stop() = 0;
  virtual void DestroyPreviewWindow() = 0;
  // Shows sub-picture stream id (0 for none) of the DVD item playing, at once.
  virtual void ChooseSubPicture(int /*id*/) {}
};

// The player on libmpv.
IPreviewLibrary& MpvPreviewLibrary();

// How the player treats interlaced pictures from the next preview on.
void SetPreviewDeinterlace(TDeinterlace mode);

}  // namespace fp
