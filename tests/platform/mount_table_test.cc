/*
 * Checks, on literal mount table text, how parseMountInfo turns lines into Mount records and which
 * of them end up marked remote, meaning that calls on them may stall. The two rules behind that
 * mark are also tested alone: isRemoteType judges a type name, and liesUnder judges whether a path
 * belongs to a mount point. The last two tests cover the mark passing from one mount to another,
 * first within a parse, then through madeFrom and a call of markStacked. No test reads the
 * system's own table, so the results do not depend on the machine.
 */
#include "platform/posix/mount_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dirhop {
namespace {

TEST(MountTableTest, ReadsEachLineOfTheTable) {
  struct Row {
    const char* line;
    // When false, the line must yield no mount at all, and the fields after this one are not
    // compared.
    bool listed;
    const char* point;
    const char* type;
    unsigned major;
    unsigned minor;
    // Wider than network types: fuseblk on /dev/sdb1 and autofs are expected true as well.
    bool remote;
    bool proc;
  };
  const Row rows[] = {
      {"22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw", true, "/", "ext4", 8, 1, false,
       false},
      // No optional fields, and several of them.
      {"40 22 0:35 / /mnt/nfs rw - nfs4 srv:/x rw", true, "/mnt/nfs", "nfs4", 0, 35, true, false},
      {"41 22 0:36 / /n rw shared:5 master:3 propagate_from:2 - nfs srv:/y rw", true, "/n", "nfs",
       0, 36, true, false},
      // Spaces, tabs, line breaks and backslashes in a mount point are octal escapes.
      {"50 22 0:50 / /home/u/My\\040Drive rw - fuse.sshfs u@h: rw", true, "/home/u/My Drive",
       "fuse.sshfs", 0, 50, true, false},
      {"51 22 0:51 / /a\\011b\\012c\\134d rw - cifs //s/x rw", true, "/a\tb\nc\\d", "cifs", 0, 51,
       true, false},
      // A backslash not followed by three octal digits is itself.
      {"52 22 0:52 / /a\\09b\\ rw - tmpfs tmpfs rw", true, "/a\\09b\\", "tmpfs", 0, 52, false,
       false},
      // A mount point " - " inside would be escaped; the separator is found after it.
      {"53 22 0:53 / /x\\040-\\040y rw - 9p h rw", true, "/x - y", "9p", 0, 53, true, false},
      {"60 22 0:5 / /proc rw,nosuid - proc proc rw", true, "/proc", "proc", 0, 5, false, true},
      {"61 22 0:61 / /run/user/1000/doc rw - fuse.portal portal rw", true, "/run/user/1000/doc",
       "fuse.portal", 0, 61, true, false},
      {"62 22 0:62 / /net rw - autofs -hosts rw", true, "/net", "autofs", 0, 62, true, false},
      {"63 22 0:63 / /sys/fs/fuse/connections rw - fusectl fusectl rw", true,
       "/sys/fs/fuse/connections", "fusectl", 0, 63, false, false},
      {"64 22 259:3 / /media/usb rw - fuseblk /dev/sdb1 rw", true, "/media/usb", "fuseblk", 259, 3,
       true, false},
      // Lines of another form are left out.
      {"", false, "", "", 0, 0, false, false},
      {"70 22 0:70 / /no/separator rw nfs srv:/ rw", false, "", "", 0, 0, false, false},
      {"71 22 zero / /bad/device rw - nfs srv:/ rw", false, "", "", 0, 0, false, false},
      {"72 22 0:72 / relative rw - nfs srv:/ rw", false, "", "", 0, 0, false, false},
      {"73 22 0:73 / /no/type rw - ", false, "", "", 0, 0, false, false},
  };
  // Each line is parsed by itself, so no other mount can influence its remote mark.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    std::vector<Mount> mounts = parseMountInfo(row.line);
    // An assertion that stops the test, because mounts[0] below must exist.
    ASSERT_EQ(mounts.size(), row.listed ? 1u : 0u);
    if (!row.listed) continue;
    EXPECT_EQ(mounts[0].point, row.point);
    EXPECT_EQ(mounts[0].type, row.type);
    EXPECT_EQ(mounts[0].major, row.major);
    EXPECT_EQ(mounts[0].minor, row.minor);
    EXPECT_EQ(mounts[0].remote, row.remote);
    EXPECT_EQ(mounts[0].proc, row.proc);
  }
}

TEST(MountTableTest, ReadsEveryLineInOrder) {
  // Four lines give three mounts: the malformed second one is dropped without ending the parse.
  std::vector<Mount> mounts = parseMountInfo(
      "1 0 8:1 / / rw - ext4 a rw\n"
      "garbage\n"
      "2 1 0:9 / /m rw - fuse b rw\n"
      "3 1 0:10 / /last rw - nfs c rw");  // no line break at the end
  ASSERT_EQ(mounts.size(), 3u);
  EXPECT_EQ(mounts[0].point, "/");
  EXPECT_EQ(mounts[1].point, "/m");
  EXPECT_TRUE(mounts[1].remote);
  EXPECT_EQ(mounts[2].point, "/last");
}

TEST(MountTableTest, KnowsTheFileSystemsThatMayStall) {
  for (const char* type :
       {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "fuse", "fuseblk", "fuse.sshfs",
        "fuse.gvfsd-fuse", "autofs", "sshfs", "ceph", "glusterfs", "afs", "davfs", "virtiofs"}) {
    EXPECT_TRUE(isRemoteType(type)) << type;
  }
  // Near misses: "fusectl" and "fuse_" begin with "fuse", and "nfsd" with "nfs", so matching by
  // bare prefix would wrongly accept them.
  for (const char* type : {"ext4", "xfs", "btrfs", "tmpfs", "proc", "sysfs", "overlay", "fusectl",
                           "devtmpfs", "nfsd", "", "fuse_"}) {
    EXPECT_FALSE(isRemoteType(type)) << type;
  }
}

TEST(MountTableTest, TellsWhetherAPathLiesUnderAMountPoint) {
  struct Row {
    const char* path;
    const char* point;
    bool under;
  };
  // A match must end at a path component: "/mnt/ab" starts with "/mnt/a", but its next character
  // is "b", not "/". The root needs care, since its point already ends in the separator.
  const Row rows[] = {
      {"/mnt/a", "/mnt/a", true},
      {"/mnt/a/b", "/mnt/a", true},
      {"/mnt/ab", "/mnt/a", false},
      {"/mnt", "/mnt/a", false},
      {"/x", "/", true},
      {"/", "/", true},
      {"relative", "/", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.path) + " under " + row.point);
    EXPECT_EQ(liesUnder(row.path, row.point), row.under);
  }
}

// A file system made from what lies on one that may stall may stall as well: calls on it are calls
// on that one.
TEST(MountTableTest, AMountStackedOnOneThatMayStallMayStall) {
  // /ov/net is reached through its second lower layer and /ov/up through its upper and work
  // directories. /ov/deeper names only /ov/net/x, so the mark has to travel two steps. In
  // /ov/escaped the escaped colon belongs to the name "/srv/a:b", and /mnt/nfs2 is a local mount
  // of its own, not a path under /mnt/nfs.
  std::vector<Mount> mounts = parseMountInfo(
      "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "40 22 0:40 / /mnt/nfs rw - nfs4 srv:/x rw\n"
      "41 22 0:41 / /ov/net rw - overlay overlay rw,lowerdir=/srv/a:/mnt/nfs/b,upperdir=/u,workdir=/w\n"
      "42 22 0:42 / /ov/up rw - overlay overlay rw,lowerdir=/srv/a,upperdir=/mnt/nfs/u,workdir=/mnt/nfs/w\n"
      "43 22 0:43 / /ov/local rw - overlay overlay rw,lowerdir=/srv/a:/srv/b,upperdir=/u,workdir=/w\n"
      "44 22 0:44 / /ov/deeper rw - overlay overlay rw,lowerdir=/ov/net/x\n"
      "45 22 0:45 / /ov/escaped rw - overlay overlay rw,lowerdir=/srv/a\\:b:/mnt/nfs2\n"
      "46 22 0:46 / /mnt/nfs2 rw - ext4 /dev/sdb1 rw\n");
  // Keeps the index within the eight rows of the expected list, which follows the table's order.
  ASSERT_EQ(mounts.size(), 8u);
  const std::pair<const char*, bool> want[] = {
      {"/", false},          {"/mnt/nfs", true},     {"/ov/net", true},
      {"/ov/up", true},      {"/ov/local", false},   {"/ov/deeper", true},
      {"/ov/escaped", false}, {"/mnt/nfs2", false},
  };
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    SCOPED_TRACE(mounts[i].point);
    EXPECT_EQ(mounts[i].point, want[i].first);
    EXPECT_EQ(mounts[i].remote, want[i].second);
  }
  // Layers come back as lower, upper, then work directories, with escaped colons and commas
  // restored; index=off adds none.
  EXPECT_EQ(overlayLayers("rw,lowerdir=/a\\:b:/c,upperdir=/u\\,v,workdir=/w,index=off"),
            (std::vector<std::string>{"/a:b", "/c", "/u,v", "/w"}));
}

// A loop device's backing file on a mount that may stall makes the file system on it one too.
TEST(MountTableTest, AFileSystemOnALoopDeviceBackedByARemoteFileMayStall) {
  std::vector<Mount> mounts = parseMountInfo(
      "40 22 0:40 / /mnt/nfs rw - nfs4 srv:/x rw\n"
      "41 22 7:0 / /mnt/image rw - ext4 /dev/loop0 rw\n");
  ASSERT_EQ(mounts.size(), 2u);
  // The line gives only ext4 and /dev/loop0, nothing that leads to /mnt/nfs, so parsing alone
  // leaves the mark off.
  EXPECT_FALSE(mounts[1].remote);
  // Supplying the backing path by hand spares the test a real loop device.
  mounts[1].madeFrom.push_back("/mnt/nfs/disk.img");
  // Updates the mounts in place: /mnt/nfs/disk.img lies under the remote /mnt/nfs, so the image's
  // mount takes over its mark.
  markStacked(mounts);
  EXPECT_TRUE(mounts[1].remote);
}

}  // namespace
}  // namespace dirhop
