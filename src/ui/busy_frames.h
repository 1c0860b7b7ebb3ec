// The pictures of the busy animation. The program has 16 frames of its own; the
// preferences may name the user's own ([Main] Vandrel, a file name with one "%d"
// for the frame index, and Vandrel_Count). The name is never used as a format:
// only a single "%d", or "%0Nd" with a width N of 1 to 9, is replaced, and a
// name with any other '%' means no custom frames. The user's files are BMP
// pictures of 4 bits per pixel, checked here before any decoder sees them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/preferences.h"

namespace kv {

inline constexpr int kBuiltinBusyFrames = 16;
inline constexpr int kMaxBusyFrames = 512;
// The largest frame file read, and the largest side of its picture.
inline constexpr std::size_t kBusyFrameFileMax = 256 * 1024;
inline constexpr int kBusyFrameSideMax = 256;

// How many frames the animation has: 16 without usable custom frames, else
// Vandrel_Count within 1 to 512.
int BusyFrames_Count(const Preferences& prefs);
// True when Vandrel names custom frames in the accepted form.
bool BusyFrames_HasCustom(const Preferences& prefs);
// The file name of frame `index` from the pattern, or nothing when the pattern is
// not of the accepted form.
std::optional<std::string> BusyFrames_FileName(std::string_view pattern, int index);

// Whether the bytes of a frame file may be decoded: the "BM" signature, a core
// (12-byte) or information (40 bytes or more) header that fits, 4 bits per pixel
// without compression, sides of 1 to kBusyFrameSideMax, and the colour table and
// every pixel row within the bytes read.
bool BusyFrames_CheckBmp(std::span<const unsigned char> bytes);

}  // namespace kv
