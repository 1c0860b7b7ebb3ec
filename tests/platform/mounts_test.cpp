// The mounted discs as a mount table lists them.
#include "platform/mounts.h"

#include <gtest/gtest.h>

namespace kv::platform {
namespace {

// Only iso9660 and udf rows are kept, in table order. A loop device whose path merely contains
// iso9660 is dropped, as is a line with no type. The octal escapes \040, \011 and \134 become a
// space, a tab and a backslash. A trailing slash is added, but never doubled.
TEST(MountsTest, DiscFileSystemsInTheTablesOrder) {
  const char* table =
      "/dev/sda1 / ext4 rw,relatime 0 0\n"
      "/dev/sr0 /media/user/SITE\\040DISC iso9660 ro,nosuid 0 0\n"
      "proc /proc proc rw 0 0\n"
      "/dev/sr1 /mnt/dvd/ udf ro 0 0\n"
      "/dev/loop0 /mnt/iso9660-image ext4 ro 0 0\n"
      "broken-line-without-type\n"
      "/dev/sr2 /mnt/tab\\011and\\134back iso9660 ro 0 0";
  EXPECT_EQ(
      OpticalDiscMountPoints(table),
      (std::vector<std::string>{"/media/user/SITE DISC/", "/mnt/dvd/", "/mnt/tab\tand\\back/"}));
}

}  // namespace
}  // namespace kv::platform
