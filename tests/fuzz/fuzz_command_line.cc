// The whole program on the in-memory platform: a random small tree on drives C and D (files,
// hidden entries, directories that cannot be listed, entered, or that vanish once listed), a
// random current directory and a random command line. A result must name a directory that the
// abbreviations reach through directories that can be entered; "not found" must mean that no
// such directory exists; standard output holds the result command or nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "byte_reader.h"
#include "platform/fake_platform.h"
#include "search/messages.h"
#include "search/search_state.h"

namespace {

using dirhop::fuzz::ByteReader;
using dirhop::fuzz::require;
using dirhop::testing::FakeFileSystem;

// Few letters in both cases make matches common, as well as names that are equal but for case.
constexpr std::string_view kNameBytes = "abAB*.& \x80";

struct Entry {
  std::string path;  // "C:\a\b"
  unsigned kind;     // 0 directory, 1 file, 2 hidden, 3 unlistable, 4 not enterable, 5 vanishing
};

struct Case {
  std::vector<Entry> entries;
  std::string current;  // "C:" or "D:\a"
  bool failCurrentDir = false;
  std::vector<std::string> args;
};

// Each entry that is not a file joins `dirs`, so later entries and the current directory can lie
// below it, even where it cannot be listed or entered. The same path may be drawn twice, and both
// kinds then act on one node of the tree.
Case readCase(ByteReader& in) {
  Case c;
  std::vector<std::string> dirs{"C:", "D:"};
  for (std::size_t n = in.pick(13); n > 0; --n) {
    std::string name = in.text(3, kNameBytes);
    // A listing never holds "." or "..": the platform leaves them out.
    if (name.empty() || name == "." || name == "..") name = "a";
    // Five bytes in eight give a plain directory at once and the rest draw among all six kinds, so
    // about 11 in 16 are plain.
    unsigned kind = in.chance(5) ? 0 : in.pick(6);
    std::string path = dirs[in.pick(dirs.size())] + "\\" + name;
    c.entries.push_back({path, kind});
    if (kind != 1) dirs.push_back(path);
  }
  c.current = dirs[in.pick(dirs.size())];
  // `chance` holds for a zero byte, so this is set for one byte in eight and also once the input
  // has ended.
  c.failCurrentDir = in.chance(1);
  for (std::size_t n = in.pick(7); n > 0; --n) {
    switch (in.pick(8)) {
      case 0: {
        // Drive E is never set up, and the last two bytes are no letters. A text after the colon,
        // as in "c:a", still leaves a drive argument.
        std::string drive = "cdeCD\x80:";
        c.args.push_back(std::string(1, drive[in.pick(drive.size())]) + ":" + in.text(1, "a"));
        break;
      }
      case 1:
        c.args.push_back("." + in.text(2, kNameBytes));
        break;
      case 2:
        c.args.push_back(in.text(2, "ab/\\"));
        break;
      default:
        c.args.push_back(in.text(2, kNameBytes));
    }
  }
  return c;
}

// Each check needs a tree of its own: a run or a walk moves the current directory, and its
// listings remove the vanishing directories.
FakeFileSystem makePlatform(const Case& c) {
  FakeFileSystem fs;
  fs.drive('D');
  for (const Entry& e : c.entries) {
    switch (e.kind) {
      case 1:
        fs.file(e.path);
        break;
      case 2:
        fs.hiddenDir(e.path);
        break;
      case 3:
        fs.failListing(e.path);
        break;
      case 4:
        fs.failEntering(e.path);
        break;
      case 5:
        fs.vanishAfterListing(e.path);
        break;
      default:
        fs.dir(e.path);
    }
  }
  // This comes last because it makes the path a directory again where a second entry of the same
  // name had turned it into a file.
  fs.current(c.current);
  fs.failCurrentDir = c.failCurrentDir;
  return fs;
}

std::string lower(std::string text) {
  for (char& ch : text) ch = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch;
  return text;
}

// An empty abbreviation admits every name, since it is found at position 0. A star counts only as
// the first byte: "*b" admits everything, while "a*" admits only names that hold "a*".
bool admits(const std::string& abbrev, const std::string& name) {
  std::string a = lower(abbrev);
  return lower(name).find(a) != std::string::npos || (!a.empty() && a[0] == '*');
}

class Recorder final : public dirhop::ListingSink {
 public:
  std::vector<std::string> directories;
  void entry(std::string_view name, dirhop::EntryKind kind, dirhop::EntryResolver& r) override {
    if (name == "." || name == "..") return;
    // The kind is asked of `r`, because the platform ends the run when its own calls are made from
    // inside a listing.
    if (kind == dirhop::EntryKind::kUnknown) kind = r.resolve(name);
    if (kind == dirhop::EntryKind::kDirectory) directories.emplace_back(name);
  }
};

bool enter(FakeFileSystem& fs, const std::string& path) {
  return path.empty() ? fs.changeToRoot() : fs.changeDir(path.c_str());
}

// A listing that fails gives an empty list. The names are copies, so a caller may change directory
// while it goes through them.
std::vector<std::string> listDirectories(FakeFileSystem& fs) {
  Recorder r;
  fs.listCurrent(r);
  return r.directories;
}

// Whether some chain of names below `start` ("" the root) is admitted level by level, each but the
// last entered and listed on the way.
bool chainExists(FakeFileSystem& fs, const std::string& start,
                 const std::vector<std::string>& abbrevs, std::size_t at) {
  // With the abbreviations a and b and the directory \ab\xb, the root lists ab, the call for "\ab"
  // lists xb, and the last abbreviation admits it. That last name need only be listed, so a
  // vanishing directory can end a chain but cannot lie in the middle of one.
  if (!enter(fs, start)) return false;
  for (const std::string& name : listDirectories(fs)) {
    if (!admits(abbrevs[at], name)) continue;
    if (at + 1 == abbrevs.size() || chainExists(fs, start + "\\" + name, abbrevs, at + 1))
      return true;
  }
  return false;
}

// Whether `names` below `start` is such a chain.
bool isChain(FakeFileSystem& fs, std::string start, const std::vector<std::string>& names,
             const std::vector<std::string>& abbrevs) {
  // The loop indexes both lists by the same `i`, so their lengths must agree first.
  if (names.size() != abbrevs.size()) return false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // What is entered is the parent of names[i]. `start` grows by one name per round, and the last
    // name is never entered.
    if (!enter(fs, start) || !admits(abbrevs[i], names[i])) return false;
    bool listed = false;
    for (const std::string& name : listDirectories(fs))
      listed = listed || lower(name) == lower(names[i]);
    if (!listed) return false;
    start += "\\" + names[i];
  }
  return true;
}

// Empty parts are dropped, so "\", "" and a doubled separator need no special care: "\a\\b" gives
// a and b.
std::vector<std::string> split(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (from <= path.size()) {
    std::size_t to = path.find('\\', from);
    if (to == std::string_view::npos) to = path.size();
    if (to > from) parts.emplace_back(path.substr(from, to - from));
    from = to + 1;
  }
  return parts;
}

// The length is compared first, as the unsigned subtraction would otherwise wrap and substr would
// throw.
bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

// The general rules hold for every run. The command line is then read a second time, independently
// of the program, and a result is checked by isChain, a "not found" by chainExists. Other failures
// end with the general rules.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  Case c = readCase(in);
  FakeFileSystem fs = makePlatform(c);
  auto r = dirhop::testing::runProgram(fs, c.args);

  require(r.exitCode == 0 || r.exitCode == 1, "an exit code other than 0 and 1");
  require(r.steps <= dirhop::kStepBudget, "more steps than the budget");
  require((r.exitCode == 0) == !r.output.empty(), "standard output disagrees with the exit code");

  // The command line as the program reads it: drive arguments, then abbreviations.
  std::size_t first = 0;
  std::string drives;
  // Only leading arguments count as drives; after the first abbreviation, "d:" is an abbreviation
  // too.
  for (; first < c.args.size() && c.args[first].size() >= 2 && c.args[first][1] == ':'; ++first) {
    auto u = static_cast<unsigned char>(c.args[first][0]);
    // The whole range 0x61 to 0x7F moves down by 0x20, so c (0x63) becomes C (0x43), while 0x80
    // stays as it is.
    drives += static_cast<char>((u >= 0x61 && u <= 0x7F) ? u - 0x20 : u);
  }
  if (first == c.args.size()) return 0;  // usage
  std::vector<std::string> abbrevs(c.args.begin() + static_cast<long>(first), c.args.end());
  bool relative = !abbrevs[0].empty() && abbrevs[0][0] == '.';
  // A leading dot searches below the current directory and overrides the drive arguments: "d:"
  // ".a" leaves no drives and the abbreviation "a". A lone dot leaves an empty one, which admits
  // every name.
  if (relative) {
    abbrevs[0].erase(0, 1);
    drives.clear();
  }
  std::string start;  // "" for the root of a drive
  if (relative) {
    // "D:\a" gives "\a\" and, with the last separator removed, "\a". "D:" is left empty by that
    // removal and becomes "\" again.
    start = "\\";
    for (const std::string& part : split(c.current.substr(2))) start += part + "\\";
    start.pop_back();
    if (start.empty()) start = "\\";
  }
  char currentDrive = c.current[0];

  if (r.exitCode == 0) {
    std::string_view out = r.output;
    char drive = currentDrive;
    // A drive line is four bytes, such as "D:\r\n", because the console puts a carriage return
    // before each line feed.
    if (out.size() >= 4 && out[1] == ':' && out.substr(2, 2) == "\r\n") {
      require(!drives.empty(), "a drive line without drive arguments");
      drive = out[0];
      out.remove_prefix(4);
    } else {
      require(drives.empty(), "no drive line after drive arguments");
    }
    require(out.substr(0, 3) == "cd ", "the result command does not begin with cd");
    out.remove_prefix(3);
    if (!out.empty() && out.front() == '"') {
      require(out.size() >= 2 && out.back() == '"', "an open double quote");
      out = out.substr(1, out.size() - 2);
    }
    std::vector<std::string> names = split(out);
    // From D:\a\b with one abbreviation the result must have 2 + 1 names. The count is checked
    // before `names` is indexed below.
    std::size_t depth = relative ? split(start).size() : 0;
    require(names.size() == depth + abbrevs.size(), "the result is not one level per abbreviation");
    std::string prefix;
    for (std::size_t i = 0; i < depth; ++i) prefix += "\\" + names[i];
    require(!relative || lower(prefix) == lower(start == "\\" ? "" : start),
            "a relative result lies outside the current directory");
    names.erase(names.begin(), names.begin() + static_cast<long>(depth));
    // The run has already removed the vanishing directories it listed from `fs`, so the result is
    // judged on an untouched tree.
    FakeFileSystem fresh = makePlatform(c);
    require(fresh.selectDrive(drive), "the result names a drive that is not there");
    require(isChain(fresh, relative ? start : "", names, abbrevs),
            "the result is not reached by the abbreviations");
  } else if (endsWith(r.screen, dirhop::msg::kNotFound)) {
    if (relative) {
      FakeFileSystem fresh = makePlatform(c);
      require(!chainExists(fresh, start, abbrevs, 0), "not found, yet a directory matches");
    } else {
      // Without drive arguments the current drive alone is searched. Otherwise "not found" speaks
      // for each drive given, so each must exist and hold no chain.
      if (drives.empty()) drives = std::string(1, currentDrive);
      for (char drive : drives) {
        FakeFileSystem fresh = makePlatform(c);
        require(fresh.selectDrive(drive), "not found on a drive that is not there");
        require(!chainExists(fresh, "", abbrevs, 0), "not found, yet a directory matches");
      }
    }
  }
  return 0;
}
