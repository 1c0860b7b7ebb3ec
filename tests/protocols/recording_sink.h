// A FetchSink for the tests of the proxy server's own clients: it keeps the answer's
// bytes and how it ended, and never holds the client back.
#pragma once

#include <optional>
#include <string>

#include "protocols/fetch_sink.h"

namespace kv::test {

struct FetchOutcome {
  std::string answer;
  int status = 0;  // of the end, 0 when it failed
  std::optional<ProxyEnd> failure;
  std::string reason;
  bool done = false;
  // The body: the answer after its head.
  std::string Body() const {
    std::size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
  }
};

class RecordingSink final : public FetchSink {
 public:
  explicit RecordingSink(FetchOutcome* outcome) : outcome_(outcome) {}
  void BeginStep(Step) override {}
  void Answer(std::string_view bytes) override { outcome_->answer.append(bytes); }
  void End(int status, std::uint64_t) override {
    outcome_->status = status;
    outcome_->done = true;
  }
  void Fail(int, const std::string& reason, ProxyEnd end) override {
    outcome_->failure = end;
    outcome_->reason = reason;
    outcome_->done = true;
  }
  bool Full() const override { return false; }
  void Pause() override {}

 private:
  FetchOutcome* outcome_;
};

}  // namespace kv::test
