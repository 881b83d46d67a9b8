// The home directory in the password database, for a run without HOME (a service, a cron job).
// The file /etc/passwd is read here, not through getpwuid: a statically linked program that asks
// the C library would load the system's name-service modules, built for the shared C library,
// and may crash in them. Users that only a directory service knows have HOME set by their login.
#include <unistd.h>

#include <charconv>
#include <string>
#include <string_view>

#include "platform/posix/platform.h"
#include "platform/posix/text_file.h"

namespace dirhop {
namespace {

// Field `index` (from 0) of a line of ":"-separated fields; empty when the line has fewer.
std::string_view field(std::string_view line, int index) {
  for (; index > 0; --index) {
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {};
    line.remove_prefix(colon + 1);
  }
  return line.substr(0, line.find(':'));
}

}  // namespace

std::string homeDirectoryOf(std::string_view passwd, unsigned long uid) {
  while (!passwd.empty()) {
    std::string_view line = takeLine(passwd);
    std::string_view id = field(line, 2);
    unsigned long value = 0;
    auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), value);
    if (id.empty() || error != std::errc() || end != id.data() + id.size() || value != uid) {
      continue;
    }
    return std::string(field(line, 5));  // the first entry of the user, as the C library takes it
  }
  return "";
}

std::string passwordHomeDirectory() {
  return homeDirectoryOf(readWholeFile("/etc/passwd"), getuid());
}

}  // namespace dirhop
