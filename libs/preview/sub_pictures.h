// A DVD sub-picture stream as the disc shows it: its pictures decoded with
// the colours and contrast of the chain's palette, which mpv cannot be given
// for a stream it reads through a callback (it would guess grey levels).
#pragma once

#include <QImage>
#include <QRect>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "vts/vts.h"

namespace preview {

class TSubPictures {
 public:
  // Reads the address's sectors for sub-picture stream id on a thread of
  // its own, from byte from on to the end and then from the start, so that
  // pictures near a position in the middle come first.
  TSubPictures(const vts::TAddress& address, int id, int64_t from);
  ~TSubPictures();
  TSubPictures(const TSubPictures&) = delete;
  TSubPictures& operator=(const TSubPictures&) = delete;

  int Id() const { return id_; }

  // The picture shown at seconds (the stream's clock), placed on a canvas
  // of the disc's picture size; false when none is.
  bool At(double seconds, QImage& picture, QRect& place, QSize& canvas) const;

 private:
  struct TPicture {
    double start = 0;
    double end = 0;  // the next picture's start when the stream tells none
    QImage image;
    QRect place;
  };

  void Run(vts::TAddress address, int64_t from);
  void Add(TPicture picture);

  const int id_;
  QSize canvas_{720, 576};
  mutable std::mutex mutex_;
  std::vector<TPicture> pictures_;  // by start
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace preview
