// Passing the origin server's answer on; see response_filter.h.
#include "response_filter.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "http_text.h"

namespace kv::proxy {

namespace {

// Chunk sizes beyond this are not a real body but a broken or hostile server.
constexpr std::uint64_t kMaxChunk = std::uint64_t{1} << 40;
constexpr std::size_t kMaxChunkLine = 4096;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ChunkedDecoder::Feed(std::string_view in, std::string& out) {
  std::size_t i = 0;
  while (i < in.size() && state_ != State::kDone && state_ != State::kFailed) {
    char c = in[i];
    switch (state_) {
      case State::kSize: {
        if (++line_length_ > kMaxChunkLine) {
          state_ = State::kFailed;
          break;
        }
        int v = HexValue(c);
        if (v >= 0) {
          if (remaining_ > kMaxChunk) {
            state_ = State::kFailed;
            break;
          }
          remaining_ = remaining_ * 16 + static_cast<std::uint64_t>(v);
          size_digits_ = true;
        } else if (size_digits_ && (c == ';' || c == ' ' || c == '\t')) {
          state_ = State::kExtension;
        } else if (size_digits_ && c == '\n') {
          state_ = remaining_ == 0 ? State::kTrailer : State::kData;
          line_length_ = 0;
        } else if (!(size_digits_ && c == '\r')) {  // a CR before the line's end is fine
          state_ = State::kFailed;
          break;
        }
        ++i;
        break;
      }
      case State::kExtension:
        if (c == '\n') {
          state_ = remaining_ == 0 ? State::kTrailer : State::kData;
          line_length_ = 0;
        } else if (++line_length_ > kMaxChunkLine) {
          state_ = State::kFailed;
        }
        ++i;
        break;
      case State::kData: {
        std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>(remaining_, static_cast<std::uint64_t>(in.size() - i)));
        out.append(in.substr(i, n));
        remaining_ -= n;
        i += n;
        if (remaining_ == 0) {
          state_ = State::kDataEnd;
          saw_cr_ = false;
        }
        break;
      }
      case State::kDataEnd:
        if (c == '\r' && !saw_cr_) {
          saw_cr_ = true;
        } else if (c == '\n') {
          state_ = State::kSize;
          size_digits_ = false;
          line_length_ = 0;
        } else {
          state_ = State::kFailed;
          break;
        }
        ++i;
        break;
      case State::kTrailer:
        // Trailer fields are dropped; an empty line ends the body.
        if (c == '\n') {
          if (line_length_ == 0) state_ = State::kDone;
          line_length_ = 0;
        } else if (c != '\r' && ++line_length_ > kMaxChunkLine) {
          state_ = State::kFailed;
        }
        ++i;
        break;
      case State::kDone:
      case State::kFailed:
        break;
    }
  }
  return state_ != State::kFailed;
}

bool ResponseFilter::Feed(std::string_view in, std::string& out) {
  if (failed_) return false;
  if (complete_) return true;  // anything after a complete answer is dropped
  if (head_done_) {
    Body(in, out);
    return !failed_;
  }
  head_.append(in);
  constexpr std::string_view kMagic = "HTTP/";
  std::size_t n = std::min(head_.size(), kMagic.size());
  if (std::string_view(head_).substr(0, n) != kMagic.substr(0, n)) {
    // A simple response: no head, the bytes are the document.
    passthrough_ = head_done_ = true;
    std::string body = std::move(head_);
    head_.clear();
    Body(body, out);
    return true;
  }
  std::size_t end = HeadEnd(head_);
  if (end == std::string::npos) {
    if (head_.size() > kMaxResponseHead) failed_ = true;
    return !failed_;
  }
  if (end > kMaxResponseHead) {
    failed_ = true;
    return false;
  }
  std::string rest = head_.substr(end);
  head_.resize(end);
  if (!TakeHead(out)) return false;
  Body(rest, out);
  return !failed_;
}

bool ResponseFilter::TakeHead(std::string& out) {
  head_done_ = true;
  std::vector<std::string_view> lines = SplitLines(head_);
  // "HTTP/1.x SSS reason"
  std::string_view status_line = lines.empty() ? std::string_view() : lines[0];
  std::size_t sp = status_line.find(' ');
  if (sp != std::string_view::npos && status_line.size() >= sp + 4) {
    int code = 0;
    auto [p, ec] = std::from_chars(status_line.data() + sp + 1, status_line.data() + sp + 4, code);
    if (ec == std::errc() && p == status_line.data() + sp + 4) status_ = code;
  }
  std::optional<std::uint64_t> length;
  bool length_conflict = false;
  bool lengths_differ = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::size_t colon = lines[i].find(':');
    if (colon == std::string_view::npos) continue;  // the empty line at the end, too
    std::string_view name = Trim(lines[i].substr(0, colon));
    std::string_view value = Trim(lines[i].substr(colon + 1));
    if (EqualNoCase(name, "Transfer-Encoding")) {
      // Chunked when it is the last coding applied.
      std::string_view last =
          value.substr(value.rfind(',') == std::string_view::npos ? 0 : value.rfind(',') + 1);
      chunked_ = EqualNoCase(Trim(last), "chunked");
    } else if (EqualNoCase(name, "Content-Length")) {
      std::uint64_t n = 0;
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      if (ec != std::errc() || p != value.data() + value.size() || value.empty()) {
        length_conflict = true;
      } else if (length && *length != n) {
        lengths_differ = true;
      } else {
        length = n;
      }
    }
  }
  bool no_body =
      head_only_ || (status_ >= 100 && status_ < 200) || status_ == 204 || status_ == 304;
  if (lengths_differ && !no_body && !chunked_) {
    // Two lengths: whichever is taken, the other reader of this answer may take
    // the other one, and a body could pass for whole when it is not.
    failed_ = true;
    return false;
  }
  if (chunked_ && !no_body) {
    // The coding is removed, so the headers that describe it go too.
    out += status_line;
    out += "\r\n";
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (lines[i].empty()) continue;  // the head's own end is written below
      std::string_view name = Trim(lines[i].substr(0, lines[i].find(':')));
      if (EqualNoCase(name, "Transfer-Encoding") || EqualNoCase(name, "Content-Length")) continue;
      out += lines[i];
      out += "\r\n";
    }
    out += "\r\n";
  } else {
    chunked_ = false;
    out += head_;
    if (!length_conflict) content_length_ = length;
  }
  head_.clear();
  if (no_body || (content_length_ && *content_length_ == 0)) complete_ = true;
  return true;
}

void ResponseFilter::Body(std::string_view in, std::string& out) {
  if (complete_ || in.empty()) return;
  if (chunked_) {
    std::size_t before = out.size();
    if (!chunks_.Feed(in, out)) failed_ = true;
    body_bytes_ += out.size() - before;
    if (chunks_.done()) complete_ = true;
    return;
  }
  if (content_length_) {
    std::uint64_t left = *content_length_ - body_bytes_;
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, in.size()));
    out.append(in.substr(0, n));
    body_bytes_ += n;
    if (body_bytes_ == *content_length_) complete_ = true;
    return;
  }
  out.append(in);
  body_bytes_ += in.size();
}

bool ResponseFilter::Finish(std::string& out) {
  if (failed_) return false;
  if (!head_done_) {
    // The server closed inside the head (or before "HTTP/" was even complete):
    // what came goes on, marked as cut short.
    out += head_;
    head_.clear();
    return false;
  }
  if (complete_) return true;
  if (chunked_) return false;
  if (content_length_) return body_bytes_ == *content_length_;
  return true;
}

}  // namespace kv::proxy
