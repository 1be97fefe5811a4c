// What the batch prints on standard output as the caller's record: the JSON
// report, or a listing. A line that cannot be written (a full disc, a closed
// pipe) fails the run, told once on standard error; the conversions go on.
#pragma once

#include <cstdio>
#include <string>

namespace fp {

class TRecordStream {
 public:
  // name starts the line that tells a failure ("framepress").
  TRecordStream(FILE* stream, std::string name) : stream_(stream), name_(std::move(name)) {}
  // Writes text and flushes it, so that a reader has each line as it ends.
  void Write(const std::string& text);
  bool Failed() const { return failed_; }
  // The run's exit status: status, or a failure's when the record was lost.
  int Status(int status) const;

 private:
  FILE* stream_;
  std::string name_;
  bool failed_ = false;
};

}  // namespace fp
