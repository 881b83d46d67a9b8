#include "platform/posix/mount_table.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "platform/posix/text_file.h"

namespace dirhop {
namespace {

// "\040" and the like in the mount table stand for the byte of that octal value.
std::string unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    auto isOctal = [&](std::size_t at) { return field[at] >= '0' && field[at] <= '7'; };
    if (field[i] == '\\' && i + 3 < field.size() && isOctal(i + 1) && isOctal(i + 2) &&
        isOctal(i + 3)) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// The next field of `line` separated by a space, taken from its front.
std::string_view nextField(std::string_view& line) {
  std::size_t end = std::min(line.find(' '), line.size());
  std::string_view field = line.substr(0, end);
  line.remove_prefix(std::min(line.size(), end + 1));
  return field;
}

bool parseDevice(std::string_view field, unsigned& major, unsigned& minor) {
  std::size_t colon = field.find(':');
  if (colon == std::string_view::npos) return false;
  const char* end = field.data() + field.size();
  auto [afterMajor, e1] = std::from_chars(field.data(), field.data() + colon, major);
  auto [afterMinor, e2] = std::from_chars(field.data() + colon + 1, end, minor);
  return e1 == std::errc() && e2 == std::errc() && afterMajor == field.data() + colon &&
         afterMinor == end;
}

// One line: ID PARENT MAJOR:MINOR ROOT MOUNTPOINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER
bool parseLine(std::string_view line, Mount& mount) {
  nextField(line);  // ID
  nextField(line);  // PARENT
  if (!parseDevice(nextField(line), mount.major, mount.minor)) return false;
  nextField(line);  // ROOT
  std::string_view point = nextField(line);
  if (point.empty() || point[0] != '/') return false;
  std::size_t dash = line.find(" - ");
  if (dash == std::string_view::npos) return false;
  line.remove_prefix(dash + 3);
  std::string_view type = nextField(line);
  if (type.empty()) return false;
  mount.point = unescape(point);
  mount.type = unescape(type);
  mount.remote = isRemoteType(mount.type);
  mount.proc = mount.type == "proc";
  return true;
}

}  // namespace

bool isRemoteType(std::string_view type) {
  // FUSE file systems are named "fuse", "fuseblk" or "fuse.NAME" (sshfs shows as "fuse.sshfs").
  static constexpr std::string_view kTypes[] = {
      "fuse",   "fuseblk",   "nfs",      "nfs4",   "cifs",     "smb3",  "smbfs",  "9p",
      "ceph",   "glusterfs", "afs",      "coda",   "ncpfs",    "davfs", "lustre", "gpfs",
      "autofs", "sshfs",     "virtiofs", "beegfs", "orangefs", "ocfs2", "gfs2"};
  return type.substr(0, 5) == "fuse." ||
         std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

std::vector<Mount> parseMountInfo(std::string_view text) {
  std::vector<Mount> mounts;
  while (!text.empty()) {
    Mount mount;
    if (parseLine(takeLine(text), mount)) mounts.push_back(std::move(mount));
  }
  return mounts;
}

std::vector<Mount> readMountTable() {
  return parseMountInfo(readWholeFile("/proc/self/mountinfo"));
}

bool liesUnder(std::string_view path, std::string_view point) {
  if (point == "/") return !path.empty() && path[0] == '/';
  return path.substr(0, point.size()) == point &&
         (path.size() == point.size() || path[point.size()] == '/');
}

}  // namespace dirhop
