// Streaming the body of a response into the stream stack built for its type,
// beginning with the bytes that came with the header block; see
// http_load_state.h.
#include <algorithm>

#include "access/browser_window.h"
#include "access/chunk_receive.h"
#include "access/converter.h"
#include "access/load_request.h"
#include "access/net_to_text.h"
#include "access/progress.h"
#include "access/url.h"
#include "access/url_record.h"
#include "core/error.h"
#include "core/message_format.h"
#include "core/messages.h"
#include "core/status.h"
#include "core/str.h"
#include "net/socket_table.h"
#include "protocols/http_load_state.h"

namespace kv {

namespace {

// Text gets the network's line ends turned into the program's, unless the bytes
// are wanted as they are.
bool WantsNetToText(const LoadRequest& r) {
  if (r.flags & kLoadRawBytes) return false;
  if (Format_Matches(Format_Atom("text/*"), r.content_type)) return true;
  std::string_view encoding = Format_Name(r.transfer_encoding);
  return Str_EqualNoCase(encoding, "7bit") || Str_EqualNoCase(encoding, "8bit");
}

int Failed(BrowserWindow* window, HttpLoad& d) {
  d.decoder = nullptr;
  Stream_Abort(std::move(d.stream), 0);
  return Http_Finish(window, d, kLoadNetworkFailure);
}

// A compressed body that did not decode: broken, cut, or too large once decoded.
int DecodeFailed(BrowserWindow* window, HttpLoad& d) {
  DecodeState state = d.decoder->State();
  d.decoder = nullptr;
  Stream_Abort(std::move(d.stream), 0);
  HttpText text = state == DecodeState::kTooLarge ? HttpText::kTooLarge : HttpText::kBrokenCoding;
  Error_Report(window, kMsgText,
               Message_Format(Http_TextOf(text), {Url_ForDisplay(d.request->url->address)}));
  return Http_Finish(window, d, kLoadFailedReported);
}

int Done(BrowserWindow* window, HttpLoad& d) {
  if (d.decoder && d.decoder->State() != DecodeState::kComplete) return DecodeFailed(window, d);
  d.decoder = nullptr;
  Stream_Finish(std::move(d.stream));
  return Http_Finish(window, d, kLoadHandled);
}

// The end of the data. A body shorter than its length is a cut transfer, not a
// document.
int Ended(BrowserWindow* window, HttpLoad& d, std::int64_t length) {
  if (length > 0 && d.received < length) return Http_ReceiveFailed(window, d, -WSAECONNRESET);
  return Done(window, d);
}

}  // namespace

int Http_Deliver(BrowserWindow* window, HttpLoad& d) {
  LoadRequest& r = *d.request;
  // A file writer saves where the user or an automation client asked for the
  // window's load, also when this load is another of its requests.
  if (Window_Exists(window) && window->presentation && window->presentation.get() != &r) {
    r.save = window->presentation->save;
    r.save_path = window->presentation->save_path;
  }
  d.stream = Format_BuildStream(window, r.content_type, &r);
  if (!d.stream) return Http_Finish(window, d, kLoadNoStream);
  if (WantsNetToText(r)) d.stream = NetToText_New(std::move(d.stream));
  d.decoder = nullptr;
  if (d.coding == ContentCoding::kUnknown) {
    // Bytes in a coding nobody here can undo would show as garbage.
    Stream_Abort(std::move(d.stream), 0);
    Error_Report(window, kMsgText,
                 Message_Format(Http_TextOf(HttpText::kUnknownCoding),
                                {Url_ForDisplay(r.url->address), d.coding_name}));
    return Http_Finish(window, d, kLoadFailedReported);
  }
  if (d.coding != ContentCoding::kIdentity) {
    std::unique_ptr<ContentDecoder> decoder = ContentCoding_Wrap(d.coding, std::move(d.stream));
    d.decoder = decoder.get();
    d.stream = std::move(decoder);
  }
  Progress_Begin(window, *d.stream, r);
  d.received = 0;
  d.delivering = false;
  d.step = 1;
  // A start-up step (the file writer asking where to save) answers in d.step.
  Stream_PushStartup(d.stream.get(), &r, &d.step);
  return kHttpDelivering;
}

int Http_DeliverStep(BrowserWindow* window, HttpLoad& d) {
  const std::int64_t length = d.request->content_length;
  if (d.step < 0) return d.delivering ? Http_ReceiveFailed(window, d, d.step) : Failed(window, d);
  if (!d.delivering) {
    d.delivering = true;
    // The start-up step said not to deliver: the stream ends empty.
    if (d.step == 0) return Done(window, d);
  } else if (d.step == 0) {
    return Ended(window, d, length);
  }

  if (Http_PastDeadline(d)) return Http_TimeLimitReached(window, d);
  InputChunk& in = *d.input;
  for (;;) {
    std::span<const char> bytes = Chunk_Unread(in);
    if (length > 0) {
      // Bytes past the length belong to no document.
      std::int64_t wanted = std::max<std::int64_t>(length - d.received, 0);
      bytes = bytes.first(static_cast<std::size_t>(
          std::min<std::int64_t>(wanted, static_cast<std::int64_t>(bytes.size()))));
    }
    in.read_pos = in.end;
    if (!bytes.empty()) {
      d.received += static_cast<std::int64_t>(bytes.size());
      if (length > 0) Status_Advance(window, static_cast<int>(d.received));
      if (d.stream->PutBlock(bytes) == 0) return Done(window, d);
      if (d.decoder && d.decoder->State() == DecodeState::kComplete) return Done(window, d);
    }
    if (length > 0 && d.received >= length) return Done(window, d);
    if (Chunk_Advance(in) < 0) break;
  }
  // The end already came with the header block: asking again would wait for ever.
  if (d.input_ended) return Ended(window, d, length);
  Chunk_Reset(in);
  Chunk_PushReceive(&in, &d.step);
  return kHttpDelivering;
}

}  // namespace kv
