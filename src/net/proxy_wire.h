// The proxy conversation as both of its sides speak it: the browser's proxy
// sockets and the kestravon-proxy server.
//
// One conversation per connection, topic "HTTP", item "GET", text format. Each
// direction carries blocks: a 2-byte little-endian length n, then n bytes. The
// browser pokes its request as blocks; the server answers each of the browser's
// asynchronous requests with one block of the answer.
//
// How an answer ends:
//   - a request answered with no bytes at all: the answer is complete;
//   - a block with an end note: the answer ended as the note says (below);
//   - the conversation ending without either: the answer was cut short.
// An end note is text after the n bytes of a block, where readers that predate
// it never look: "end=" and a word (ProxyEnd_Word). A note on a block whose n
// bytes are not empty marks those bytes as the server's own page about the
// failure (for a reader that does not know notes); a reader that knows them
// drops the page and reports the failure by its meaning instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace kv {

inline constexpr std::size_t kProxyMaxBlockData = 65535;
inline constexpr platform::Millis kProxyPokeTimeout{5000};
inline constexpr std::string_view kProxyTopic = "HTTP";
inline constexpr std::string_view kProxyItem = "GET";

// A block of the wire format: the length, then the bytes (at most 65,535).
std::string Proxy_EncodeBlock(std::string_view bytes);
// The bytes a block carries: its length field, cut to what the block holds.
// nullopt for a block too short to hold its length field.
std::optional<std::string_view> Proxy_DecodeBlock(std::string_view block);

// What an end note says about the upstream answer.
enum class ProxyEnd {
  kComplete,        // the answer is whole
  kNoAddress,       // the server's name has no address
  kLookupTimedOut,  // the name's look-up took too long
  kCannotConnect,   // the server could not be reached
  kCannotSend,      // the request could not be sent
  kNoDataInTime,    // the server stopped sending
  kClosed,          // the server closed before its answer was complete
  kMalformed,       // the answer broke the rules of HTTP beyond repair
  kTooLarge,        // the answer was larger than the proxy will pass on
  kNoPassiveMode,   // an FTP server that offers no passive-mode data connection
};

std::string_view ProxyEnd_Word(ProxyEnd end);
// A block that carries `bytes` (the page for readers without notes) and the note.
std::string Proxy_EncodeEnd(ProxyEnd end, std::string_view bytes = {});
// The note of a block, if it has one that this reader knows. A note it does not
// know reads as a cut answer (kClosed): never as a whole one.
std::optional<ProxyEnd> Proxy_BlockEnd(std::string_view block);

}  // namespace kv
