// A stream for tests: it writes what it receives and how it ended into a Recording
// that outlives it, and answers put_block with a chosen value.
#pragma once

#include <string>
#include <vector>

#include "access/stream.h"

namespace kv::test {

struct Recording {
  std::string bytes;
  std::vector<std::size_t> blocks;  // the size of every block received
  int finished = 0;
  int aborted = 0;
  int abort_code = 1;
  int answer = 1;  // what PutBlock answers
};

class RecordingStream : public Stream {
 public:
  RecordingStream(const StreamClass& stream_class, Recording* recording)
      : Stream(stream_class), recording_(recording) {}

  int PutBlock(std::span<const char> bytes) override {
    recording_->bytes.append(bytes.data(), bytes.size());
    recording_->blocks.push_back(bytes.size());
    return recording_->answer;
  }

 protected:
  void Finish() override { ++recording_->finished; }
  void Abort(int code) override {
    ++recording_->aborted;
    recording_->abort_code = code;
  }

 private:
  Recording* recording_;
};

}  // namespace kv::test
