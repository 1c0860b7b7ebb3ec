// The optical discs (CD-ROM, DVD, Blu-ray) mounted now, as the system's mount table
// lists them: a site pressed on a disc is read from under its mount point.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv::platform {

// The mount points of the mounted disc file systems (ISO 9660 and UDF), each ending
// with '/', in the order of the mount table (/proc/self/mounts).
std::vector<std::string> OpticalDiscMountPoints();
// The same from the text of a mount table: one file system a line, "device mount-point
// type options ...", with spaces, tabs, line ends and backslashes in the names
// written as three octal digits after a backslash.
std::vector<std::string> OpticalDiscMountPoints(std::string_view mount_table);

}  // namespace kv::platform
