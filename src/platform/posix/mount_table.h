// The mount table: which file systems are mounted where, and which of them may stall a call for
// good (network, FUSE and automount file systems), so that only calls on those go through the
// stall guard. The parser is pure: it reads the text of /proc/self/mountinfo.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace dirhop {

struct Mount {
  std::string point;   // where it is mounted, as a full physical path
  std::string type;    // "ext4", "fuse.sshfs", ...
  unsigned major = 0;  // the device id its files report (st_dev)
  unsigned minor = 0;
  bool remote = false;  // a call on it may stall for good, itself or through what it lies on
  bool proc = false;    // a proc file system: its links lead into other processes' views
  // What it is made from, where a call on it becomes a call on those: an overlay's layers, a loop
  // device's backing file. Full paths.
  std::vector<std::string> madeFrom;
};

// Whether a file system of type `type` (as the mount table names it) may stall a call for good.
bool isRemoteType(std::string_view type);

// The mounts that `text`, in the form of /proc/self/mountinfo, lists; lines that do not have that
// form are left out. A mount made from what lies on one that may stall may stall too.
std::vector<Mount> parseMountInfo(std::string_view text);

// The layers an overlay's options (lowerdir=A:B,upperdir=C,workdir=D) name.
std::vector<std::string> overlayLayers(std::string_view options);

// Marks as remote each mount made from a path on a remote one, however deep the stacking.
void markStacked(std::vector<Mount>& mounts);

// The mounts of this process's view of the tree; empty where the system has no such table.
std::vector<Mount> readMountTable();

// Whether the full path `path` is `point` or lies below it.
bool liesUnder(std::string_view path, std::string_view point);

}  // namespace dirhop
