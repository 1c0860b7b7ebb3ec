// Progress texts and size texts; see progress.h.
#include "access/progress.h"

#include <charconv>

#include "access/load_request.h"
#include "access/stream.h"
#include "access/url.h"
#include "access/url_record.h"
#include "core/status.h"

namespace kv {

namespace {

std::string Number(std::int64_t n, int min_digits = 1) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  std::string digits(buf, end);
  if (static_cast<int>(digits.size()) < min_digits) {
    digits.insert(0, static_cast<std::size_t>(min_digits) - digits.size(), '0');
  }
  return digits;
}

// Puts the arguments in place of the "%s" of a format of our own, in order; the
// arguments are only ever text, never a format.
std::string FillIn(std::string_view format, std::string_view first, std::string_view second) {
  std::string out;
  int used = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      out += used == 0 ? first : second;
      ++used;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

}  // namespace

std::string Size_Text(std::int64_t size) {
  constexpr std::int64_t kMega = 1048576;
  if (size <= 998) return Number(size) + " bytes";
  if (size <= 9998) return Number(size / 1000) + "," + Number(size % 1000, 3) + " bytes";
  if (size <= 1022975) return Number(size / 1024) + " KB";
  // Tenths of the megabyte that is under way, rounded down.
  return Number(size / kMega) + "." + Number(size % kMega * 10 / kMega) + " MB";
}

std::string Progress_Text(const StreamClass& stream_class, std::int64_t length,
                          std::string_view url) {
  std::string shown = Url_ForDisplay(url);
  if (length > 0) return FillIn(stream_class.progress_text_sized, Size_Text(length), shown);
  return FillIn(stream_class.progress_text, shown, {});
}

void Progress_Begin(BrowserWindow* window, const Stream& stream, const LoadRequest& request) {
  std::string_view url = request.url ? std::string_view(request.url->current) : "";
  std::string text = Progress_Text(stream.Class(), request.content_length, url);
  if (!text.empty()) Status_SetText(window, -1, text);
  if (request.content_length > 0) Status_SetRange(window, 0, 100, request.content_length);
}

}  // namespace kv
