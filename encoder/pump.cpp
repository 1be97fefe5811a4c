/*
 * Runs one poll loop over child pipes. Readers hand each chunk they read to their data handler and
 * call their end handler at end of file. Sinks queue written data and drain it as POLLOUT allows.
 * A fed stream's producer gives a chunk each turn, but only while every open fed sink's queue is
 * below the low-water mark. The pump owns every descriptor it is given, and its destructor closes
 * any still open.
 */
#include "pump.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "stop_signal.h"

namespace encoder {
namespace {

constexpr size_t kReadBytes = 64 * 1024;
// A fed sink takes the next chunk once its queue is below this: enough slack
// for two readers of one stream that take it at slightly different paces.
constexpr size_t kFeedLowWater = 1024 * 1024;

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

TPump::~TPump() {
  for (TReader& r : readers_) CloseFd(r.fd);
  for (TSink& s : sinks_) CloseFd(s.fd);
}

void TPump::Read(int fd, TDataHandler on_data, TEndHandler on_end) {
  readers_.push_back({fd, std::move(on_data), std::move(on_end)});
}

int TPump::AddSink(int fd) {
  // Non-blocking, so a full pipe makes write return EAGAIN instead of stalling the loop.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  sinks_.push_back({fd, {}, false});
  return static_cast<int>(sinks_.size() - 1);
}

void TPump::Write(int sink, std::string_view data) {
  TSink& s = sinks_[static_cast<size_t>(sink)];
  // Data for a sink already closed (its reader gone) is dropped.
  if (s.fd >= 0) s.queue += data;
}

void TPump::CloseSink(int sink) {
  TSink& s = sinks_[static_cast<size_t>(sink)];
  s.closing = true;
  // With data still queued, FlushSink closes the sink once the queue drains.
  if (s.queue.empty()) CloseFd(s.fd);
}

void TPump::Feed(std::vector<int> sinks, TProducer produce) {
  fed_ = std::move(sinks);
  produce_ = std::move(produce);
}

void TPump::Produce() {
  if (!produce_) return;
  bool open = false;
  for (int k : fed_) {
    const TSink& s = sinks_[static_cast<size_t>(k)];
    if (s.fd < 0) continue;
    // One slow reader holds the stream back for all. With queues of 1.2 MiB and 0, no chunk is
    // made until the first drops below 1 MiB.
    if (s.queue.size() >= kFeedLowWater) return;
    open = true;
  }
  std::string chunk;
  if (!open || !produce_(chunk)) {
    // Every reader has gone, or the stream has ended.
    produce_ = nullptr;
    for (int k : fed_) CloseSink(k);
    return;
  }
  for (int k : fed_) Write(k, chunk);
}

void TPump::FlushSink(TSink& s) {
  while (!s.queue.empty()) {
    ssize_t n = write(s.fd, s.queue.data(), s.queue.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    // A zero-byte write counts as the reader having gone too.
    if (n <= 0) {  // the reader has gone (EPIPE): nobody wants the rest
      s.queue.clear();
      CloseFd(s.fd);
      return;
    }
    s.queue.erase(0, static_cast<size_t>(n));
  }
  if (s.closing) CloseFd(s.fd);
}

bool TPump::Run() {
  std::string buffer(kReadBytes, '\0');
  for (;;) {
    Produce();
    std::vector<pollfd> fds;
    std::vector<TReader*> reader_of;
    std::vector<TSink*> sink_of;
    // The stop descriptor takes slot 0, so reader_of[i] and sink_of[i] describe fds[i].
    fds.push_back({StopSignalFd(), POLLIN, 0});
    reader_of.push_back(nullptr);
    sink_of.push_back(nullptr);
    for (TReader& r : readers_) {
      if (r.fd < 0) continue;
      fds.push_back({r.fd, POLLIN, 0});
      reader_of.push_back(&r);
      sink_of.push_back(nullptr);
    }
    for (TSink& s : sinks_) {
      if (s.fd < 0 || s.queue.empty()) continue;
      fds.push_back({s.fd, POLLOUT, 0});
      reader_of.push_back(nullptr);
      sink_of.push_back(&s);
    }
    if (StopSignal() != 0) return false;
    // Only the stop descriptor is left: no reader is open and no sink has data queued.
    if (fds.size() == 1) return true;

    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return true;
    }
    // A stop wins over data that arrived in the same poll.
    if (fds[0].revents != 0 || StopSignal() != 0) return false;
    for (size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      if (TSink* s = sink_of[i]) {
        if (s->fd >= 0) FlushSink(*s);
        continue;
      }
      TReader& r = *reader_of[i];
      ssize_t n = read(r.fd, buffer.data(), buffer.size());
      // Any other read error, like end of file, closes the reader and ends it.
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n > 0) {
        r.on_data(std::string_view(buffer.data(), static_cast<size_t>(n)));
        continue;
      }
      CloseFd(r.fd);
      if (r.on_end) r.on_end();
    }
  }
}

}  // namespace encoder
