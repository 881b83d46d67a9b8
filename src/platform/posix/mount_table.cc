/*
 * Turns the mount table's text into Mount records and works out which mounts may stall. Each line
 * is cut into fields from its front, and a file system's type gives the first remote marks. Marks
 * then spread through madeFrom: a mount made from a path on a remote mount becomes remote too,
 * pass after pass until nothing changes. readMountTable adds the backing files of loop devices
 * afterwards, so it has to spread the marks a second time.
 */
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
    // A backslash without three octal digits after it is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && isOctal(i + 1) && isOctal(i + 2) &&
        isOctal(i + 3)) {
      // For "\040": 0 * 64 + 4 * 8 + 0 = 32, a space.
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
  // Without a space, find gives npos, so the minimum makes the rest of the line the last field.
  std::size_t end = std::min(line.find(' '), line.size());
  std::string_view field = line.substr(0, end);
  line.remove_prefix(std::min(line.size(), end + 1));
  return field;
}

// Both numbers must fill their side of the colon: "8:1" gives 8 and 1, while "8:1x" and ":1" fail.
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
  // The number of optional fields varies, so the separator is searched for rather than counted to.
  std::size_t dash = line.find(" - ");
  if (dash == std::string_view::npos) return false;
  line.remove_prefix(dash + 3);
  std::string_view type = nextField(line);
  if (type.empty()) return false;
  nextField(line);  // SOURCE
  // Unescaped only after the split: a space restored earlier would have cut the path in two.
  mount.point = unescape(point);
  mount.type = unescape(type);
  if (mount.type == "overlay") mount.madeFrom = overlayLayers(unescape(nextField(line)));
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

std::vector<std::string> overlayLayers(std::string_view options) {
  std::vector<std::string> layers;
  // Options are separated by ','; within lowerdir, layers by ':'; either may be escaped by '\'.
  auto split = [](std::string_view text, char separator) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\\' && i + 1 < text.size()) {
        parts.back() += text[++i];
      } else if (text[i] == separator) {
        parts.emplace_back();
      } else {
        parts.back() += text[i];
      }
    }
    return parts;
  };
  for (std::size_t at = 0; at <= options.size();) {
    // An escaped comma does not end the option. A backslash at the very end steps one past the
    // size, which the minimum below corrects.
    std::size_t end = at;
    while (end < options.size() && options[end] != ',') end += options[end] == '\\' ? 2 : 1;
    end = std::min(end, options.size());
    std::string_view option = options.substr(at, end - at);
    for (std::string_view key : {"lowerdir=", "upperdir=", "workdir="}) {
      if (option.substr(0, key.size()) != key) continue;
      std::string_view value = option.substr(key.size());
      // Only lowerdir is a list: "/a\:b:/c" gives "/a:b" and "/c". The other two hold one path, so
      // a colon in them stays.
      for (std::string& layer : split(value, key == "lowerdir=" ? ':' : '\0')) {
        // Relative layers are dropped, since liesUnder compares full paths.
        if (!layer.empty() && layer[0] == '/') layers.push_back(std::move(layer));
      }
    }
    at = end + 1;
  }
  return layers;
}

// Ends because a mark is only ever set, never cleared: each pass but the last marks at least one
// more mount.
void markStacked(std::vector<Mount>& mounts) {
  // Each pass marks what lies on a mount marked by the one before.
  for (bool changed = true; changed;) {
    changed = false;
    for (Mount& mount : mounts) {
      if (mount.remote) continue;
      for (const std::string& part : mount.madeFrom) {
        bool onRemote = std::any_of(mounts.begin(), mounts.end(), [&](const Mount& other) {
          return other.remote && liesUnder(part, other.point);
        });
        if (onRemote) {
          mount.remote = changed = true;
          break;
        }
      }
    }
  }
}

std::vector<Mount> parseMountInfo(std::string_view text) {
  std::vector<Mount> mounts;
  while (!text.empty()) {
    Mount mount;
    if (parseLine(takeLine(text), mount)) mounts.push_back(std::move(mount));
  }
  // Runs once all lines are in, as a layer may lie on a mount listed later.
  markStacked(mounts);
  return mounts;
}

std::vector<Mount> readMountTable() {
  std::string text = readWholeFile("/proc/self/mountinfo");
  std::vector<Mount> mounts = parseMountInfo(text);
  // A loop device's backing file, as the system names it; asked only where some mount may stall.
  if (std::none_of(mounts.begin(), mounts.end(), [](const Mount& m) { return m.remote; })) {
    // With no remote mount, no backing file could change a mark.
    return mounts;
  }
  bool more = false;
  for (Mount& mount : mounts) {
    if (mount.major != 7) continue;  // the loop devices' number
    std::string backing = readWholeFile(("/sys/dev/block/" + std::to_string(mount.major) + ":" +
                                         std::to_string(mount.minor) + "/loop/backing_file")
                                            .c_str());
    while (!backing.empty() && backing.back() == '\n') backing.pop_back();
    if (!backing.empty() && backing[0] == '/') {
      mount.madeFrom.push_back(std::move(backing));
      more = true;
    }
  }
  // The marking in parseMountInfo ran before these backing files were known.
  if (more) markStacked(mounts);
  return mounts;
}

// The match must end at a path boundary: "/mnt/a/b" lies under "/mnt/a", "/mnt/ab" does not.
bool liesUnder(std::string_view path, std::string_view point) {
  // "/" already ends in the slash, so the boundary test below would refuse "/usr".
  if (point == "/") return !path.empty() && path[0] == '/';
  return path.substr(0, point.size()) == point &&
         (path.size() == point.size() || path[point.size()] == '/');
}

}  // namespace dirhop
