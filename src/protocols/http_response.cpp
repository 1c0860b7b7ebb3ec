// Reading the response: the status line, the headers and what they say about the
// body, moves, the challenge cycle and Check200; see http_load_state.h.
#include <algorithm>
#include <charconv>
#include <climits>

#include "access/file_type.h"
#include "access/load_request.h"
#include "access/url.h"
#include "access/url_record.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/str.h"
#include "net/socket_table.h"
#include "protocols/ftp_login.h"
#include "protocols/http_headers.h"
#include "protocols/http_load_state.h"
#include "protocols/http_status.h"

namespace kv {

namespace {

constexpr int kMaxChallengeCycles = 3;

FormatAtom Atom(std::string_view type) {
  return Format_Atom(type);
}

// A length the body can be measured against: digits only, within an int. Anything
// else (a sign, a word, a number too large) leaves the length unknown.
int ContentLength(const HttpHeader* header) {
  if (!header || !header->value) return 0;
  std::string_view digits = *header->value;
  if (digits.empty() || digits[0] < '0' || digits[0] > '9') return 0;
  long long n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size() || n > INT_MAX) return 0;
  return static_cast<int>(n);
}

// The type of a document by its name: the file type table's answer for the last
// segment of the URL's path (a query is no part of a name).
FormatAtom TypeByName(std::string_view url, FormatAtom* encoding, int* parameter) {
  std::string path = Url_Resolve(url, "", URL_PATH | URL_PUNCT);
  path.resize(std::min(path.size(), path.find('?')));
  return FileType_ForFileName(path, encoding, parameter);
}

// Only network addresses are followed: a server may not send the browser to a
// local file or make it start a terminal program.
bool MayFollow(std::string_view url) {
  UrlParts parts = Url_Split(url);
  if (!parts.access) return false;
  for (std::string_view scheme : {"http", "ftp", "gopher"}) {
    if (Str_EqualNoCase(*parts.access, scheme)) return true;
  }
  return false;
}

// What the headers say: type, length, encoding, and a new address. Returns whether
// the URL record took a Location.
bool UseHeaders(HttpLoad& d) {
  LoadRequest& r = *d.request;
  const HttpMessage& m = *d.response;
  const std::string url = r.url->current;

  r.content_length = ContentLength(Http_FindHeader(m, "Content-Length"));
  const HttpHeader* coding = Http_FindHeader(m, "Content-Encoding");
  d.coding_name = coding && coding->raw ? *coding->raw : std::string();
  d.coding = ContentCoding_Of(d.coding_name);
  const HttpHeader* encoding = Http_FindHeader(m, "Content-Transfer-Encoding");
  r.transfer_encoding = encoding && encoding->value ? Format_TypeAtom(*encoding->value) : 0;

  const HttpHeader* type_header = Http_FindHeader(m, "Content-Type");
  FormatAtom type = type_header && type_header->value ? Format_TypeAtom(*type_header->value) : 0;
  if (type == 0) {
    type = TypeByName(url, &r.transfer_encoding, &r.content_type_parameter);
  } else if (r.url->use_proxy &&
             (type == Atom("text/plain") || type == Atom("application/octet-stream"))) {
    // A proxy often gives these for anything it cannot type itself; the file name
    // may know better.
    FormatAtom encoding_by_name = 0;
    int parameter = 0;
    FormatAtom by_name = TypeByName(url, &encoding_by_name, &parameter);
    if (by_name != Atom("text/plain") && by_name != Atom("application/octet-stream")) {
      type = by_name;
      r.transfer_encoding = encoding_by_name;
    }
  }
  r.content_type = type;
  // The coding the body names for itself; the reader of the document heeds it.
  r.charset.clear();
  if (type_header) {
    for (const HttpParam& param : type_header->params)
      if (param.name && Str_EqualNoCase(*param.name, "charset") && param.value)
        r.charset = *param.value;
  }

  const HttpHeader* location = Http_FindHeader(m, "Location");
  if (!location || !location->raw) return false;
  // A relative Location names a place on the server that sent it.
  std::string target = Url_Resolve(*location->raw, url, URL_ALL);
  if (!MayFollow(target)) return false;
  UrlRecord_SetCurrent(*r.url, target);
  return true;
}

// Two Content-Length fields that disagree: whichever one is believed, a body cut
// at the other could pass for whole.
bool LengthsDisagree(const HttpMessage& m) {
  std::optional<std::string> first;
  for (const HttpHeader& h : m.headers) {
    if (!Str_EqualNoCase(h.name, "Content-Length")) continue;
    std::string value = h.raw ? *h.raw : h.value.value_or("");
    if (first && *first != value) return true;
    if (!first) first = std::move(value);
  }
  return false;
}

void ParseHeaders(BrowserWindow* window, HttpLoad& d) {
  std::optional<HttpMessage> parsed;
  try {
    parsed = ParseHttpHeaders(*d.input);
  } catch (const std::bad_alloc&) {
    Http_ReportOutOfMemory(window);
  }
  // A block that does not parse leaves the response without headers.
  d.response = std::make_unique<HttpMessage>(parsed ? std::move(*parsed) : HttpMessage{});
}

void Check200(BrowserWindow* window, HttpLoad& d, long status) {
  SchemeMatch match = SecurityModules_FindScheme(window, status, *d.response);
  if (!match.module) return;
  int answer = SecurityModules_Check200(d.context, *match.module, *match.header, *d.request_message,
                                        *d.response);
  if (answer == SPM_UNWRAP) {
    Error_Report(window, kMsgText,
                 Message_Format(Http_TextOf(HttpText::kUnwrapRefused),
                                {match.module->name, kHttpProgramName}));
  }
}

int Challenge(BrowserWindow* window, HttpLoad& d, long status) {
  if (d.attempts >= kMaxChallengeCycles) {
    Error_Report(window, kMsgText, Http_TextOf(HttpText::kTooManyAttempts));
    return Http_Deliver(window, d);
  }
  ++d.attempts;
  SchemeMatch match = SecurityModules_FindScheme(window, status, *d.response);
  if (!match.module) return Http_Deliver(window, d);
  d.module = match.module;
  d.challenge = match.header;
  d.replacement.reset();
  d.decision = SecurityModules_ProcessResponse(
      d.context, *d.module, *d.challenge, *d.request_message, *d.response, &d.replacement, true);
  if (d.decision == SPM_WANT_MODAL) {
    return Http_CallModally(window, d, HttpText::kProcessing, kHttpAfterModalResponse, [&d] {
      return SecurityModules_ProcessResponse(d.context, *d.module, *d.challenge, *d.request_message,
                                             *d.response, &d.replacement, false);
    });
  }
  return Http_ActOnChallenge(window, d);
}

}  // namespace

int Http_ActOnChallenge(BrowserWindow* window, HttpLoad& d) {
  switch (d.decision) {
    case SPM_REPLACE:
      if (!d.replacement) {
        Error_Report(window, kMsgText,
                     Message_Format(Http_TextOf(HttpText::kNoReplacement), {d.module->name}));
        return Http_Finish(window, d, kLoadNetworkFailure);
      }
      d.request_message = std::move(d.replacement);
      return Http_SendAgain(window, d);
    case SPM_RESEND:
      return Http_SendAgain(window, d);
    default:
      return Http_Deliver(window, d);
  }
}

int Http_ReadResponse(BrowserWindow* window, HttpLoad& d) {
  InputChunk& in = *d.input;
  // A receive that failed says why, whatever came before it.
  if (d.step < 0) return Http_ReceiveFailed(window, d, d.step);
  if (d.step < 1 && Chunk_Unread(in).empty() && !in.next) {
    return Http_Finish(window, d, kLoadNetworkFailure);
  }
  d.input_ended = d.step == 0;

  std::optional<std::string> line = Chunk_ReadStatusLine(in);
  if (!line) {
    // A bare document (HTTP/0.9): typed by its name, or as HTML when the name says
    // nothing and the data looks like text.
    LoadRequest& r = *d.request;
    FormatAtom type = TypeByName(r.url->current, &r.transfer_encoding, &r.content_type_parameter);
    if (type == Atom("application/octet-stream") && !Chunk_LooksBinary(in)) {
      type = Atom("text/html");
    }
    r.content_type = type;
    return Http_Deliver(window, d);
  }
  d.status_line = std::move(*line);
  long status = Http_StatusOf(d.status_line).value_or(0);
  HttpStatusRule rule = Http_ClassifyStatus(status);
  if (rule.action == HttpAction::kNoContent || rule.action == HttpAction::kReport) {
    return Http_Report(window, d, rule.pair);
  }
  ParseHeaders(window, d);
  if (LengthsDisagree(*d.response)) return Http_ReceiveFailed(window, d, -NET_EBADANSWER);
  bool relocated = UseHeaders(d);
  switch (rule.action) {
    case HttpAction::kMoved:
      // A move that says nowhere to go is shown as the document it came with.
      if (relocated) return Http_Finish(window, d, kLoadMoved);
      return Http_Deliver(window, d);
    case HttpAction::kChallenge:
      if (status == 401 && FtpLogin_IsQuestion(d)) return FtpLogin_Ask(window, d);
      return Challenge(window, d, status);
    default:
      Check200(window, d, status);
      return Http_Deliver(window, d);
  }
}

}  // namespace kv
