// A small poll loop over the pipes of one or two ffmpeg children: reads what
// they print, feeds what they read, and ends early on a stop signal.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace encoder {

class TPump {
 public:
  using TDataHandler = std::function<void(std::string_view)>;
  using TEndHandler = std::function<void()>;
  // Fills chunk with the next piece of a stream; false at its end.
  using TProducer = std::function<bool(std::string& chunk)>;

  ~TPump();

  // Reads fd until end of file; the pump owns and closes it.
  void Read(int fd, TDataHandler on_data, TEndHandler on_end = {});
  // A pipe we write into; the pump owns it. Returns its handle for Write.
  int AddSink(int fd);
  // Queues data; it is dropped once the reader has gone.
  void Write(int sink, std::string_view data);
  // Closes the sink once its queue is written.
  void CloseSink(int sink);
  // Supplies the sinks with one stream, each chunk to every sink still open,
  // at the pace of the slowest reader; closes them at the stream's end.
  void Feed(std::vector<int> sinks, TProducer produce);

  // Runs until every reader has reached its end and every closed sink is
  // drained. Returns false when a stop signal arrived first.
  bool Run();

 private:
  struct TReader {
    int fd;
    TDataHandler on_data;
    TEndHandler on_end;
  };
  struct TSink {
    int fd;
    std::string queue;
    bool closing = false;
  };
  void FlushSink(TSink& sink);
  void Produce();

  std::vector<TReader> readers_;
  std::vector<TSink> sinks_;
  std::vector<int> fed_;
  TProducer produce_;
};

}  // namespace encoder
