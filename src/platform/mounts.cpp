// The mounted optical discs; see mounts.h.
#include "platform/mounts.h"

#include "platform/files.h"

namespace kv::platform {

namespace {

// A mount table is a few kilobytes; this is far beyond any real one.
constexpr std::size_t kMountTableMax = 4 << 20;

bool IsOctal(char c) {
  return c >= '0' && c <= '7';
}

// "\040" and its kind back to the byte they stand for.
std::string Unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
        IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
      out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// The next field of a line: a run of bytes other than space and tab.
std::string_view NextField(std::string_view& line) {
  std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    line = {};
    return {};
  }
  line.remove_prefix(start);
  std::size_t end = line.find_first_of(" \t");
  std::string_view field = line.substr(0, end);
  line.remove_prefix(end == std::string_view::npos ? line.size() : end);
  return field;
}

}  // namespace

std::vector<std::string> OpticalDiscMountPoints(std::string_view table) {
  std::vector<std::string> points;
  while (!table.empty()) {
    std::size_t end = table.find('\n');
    std::string_view line = table.substr(0, end);
    table.remove_prefix(end == std::string_view::npos ? table.size() : end + 1);
    NextField(line);  // the device
    std::string_view point = NextField(line);
    std::string_view type = NextField(line);
    if (point.empty() || (type != "iso9660" && type != "udf")) continue;
    std::string path = Unescape(point);
    if (!path.ends_with('/')) path += '/';
    points.push_back(std::move(path));
  }
  return points;
}

std::vector<std::string> OpticalDiscMountPoints() {
  FileRead table = ReadWholeFile("/proc/self/mounts", kMountTableMax);
  if (table.status != FileStatus::kOk) return {};
  return OpticalDiscMountPoints(table.bytes);
}

}  // namespace kv::platform
