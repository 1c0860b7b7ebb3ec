// A scripted connection for tests: it is installed as the receive step and answers
// each receive with the next piece of its script, one receive per thread step, the
// way the connection layer's receive frame does. After the script, the data ends.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "access/chunk_receive.h"
#include "core/async.h"

namespace kv::test {

class FakeConnection {
 public:
  // A piece is either bytes or a receive result without bytes (0 end, -1 error).
  struct Piece {
    Piece(std::string b) : bytes(std::move(b)) {}  // NOLINT: pieces read as strings
    Piece(const char* b) : bytes(b) {}             // NOLINT
    static Piece Result(int r) {
      Piece p("");
      p.result = r;
      return p;
    }
    std::string bytes;
    int result = 1;  // 1: deliver the bytes
  };

  explicit FakeConnection(std::vector<Piece> script) : script_(std::move(script)) {
    Chunk_SetReceiveStep([this](int, std::span<char> buffer, int* result) {
      Async_PushFrame(Deliver, std::make_unique<Receive>(this, buffer, result));
      return true;
    });
  }
  ~FakeConnection() { Chunk_SetReceiveStep(nullptr); }
  FakeConnection(const FakeConnection&) = delete;
  FakeConnection& operator=(const FakeConnection&) = delete;

  int receives = 0;   // receives answered so far
  bool hang = false;  // while set, a receive waits (its thread is blocked)

 private:
  struct Receive : FrameData {
    Receive(FakeConnection* c, std::span<char> b, int* r) : connection(c), buffer(b), result(r) {}
    FakeConnection* connection;
    std::span<char> buffer;
    int* result;
  };

  static int Deliver(BrowserWindow*, int state, FrameDataPtr& data) {
    auto& d = FrameData_As<Receive>(data);
    FakeConnection& c = *d.connection;
    if (state == STATE_ABORT) {
      *d.result = -1;
      return STATE_DONE;
    }
    if (c.hang) {
      Async_BlockThread(Async_CurrentThread());
      return 1;
    }
    ++c.receives;
    if (c.next_ == c.script_.size()) {
      *d.result = 0;
      return STATE_DONE;
    }
    Piece& piece = c.script_[c.next_];
    if (piece.result != 1) {
      ++c.next_;
      *d.result = piece.result;
      return STATE_DONE;
    }
    std::size_t n = std::min(piece.bytes.size(), d.buffer.size());
    std::memcpy(d.buffer.data(), piece.bytes.data(), n);
    piece.bytes.erase(0, n);
    if (piece.bytes.empty()) ++c.next_;
    *d.result = static_cast<int>(n);
    return STATE_DONE;
  }

  std::vector<Piece> script_;
  std::size_t next_ = 0;
};

}  // namespace kv::test
