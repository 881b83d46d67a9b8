#include "search/memory_command.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/memory_file.h"
#include "search/any_depth.h"
#include "search/globstar.h"
#include "search/jump_rank.h"
#include "search/memory_records.h"
#include "search/messages.h"
#include "search/name_match.h"
#include "search/settings.h"

namespace dirhop {
namespace {

std::string withValue(const char* message, std::string_view key, std::string_view value) {
  std::string text = message;
  text.replace(text.find(key), key.size(), value);
  return text;
}

// Reads the memory for a list; false after telling why it cannot be used.
bool readToList(MemoryFile& file, Console& console, std::string_view& text, std::int64_t& changed) {
  MemoryFile::State state = file.read(text, changed);
  if (state == MemoryFile::State::kRefused || state == MemoryFile::State::kMayStall) {
    const char* reason =
        state == MemoryFile::State::kRefused ? msg::kMemoryRefused : msg::kMemoryMayStall;
    console.screen(withValue(withValue(msg::kMemoryNote, "REASON", reason).c_str(), "PATH",
                             shownOnScreen(file.where())));
    return false;
  }
  return true;
}

int listMemory(MemoryFile& file, Console& console) {
  std::string_view text;
  std::int64_t changed = 0;
  if (!readToList(file, console, text, changed)) return 1;
  bool damaged = false;
  std::vector<Remembered> entries = rememberedIn(text, changed, damaged);
  const std::int64_t now = file.now();
  rankRemembered(entries, now);
  // Control bytes as the screen shows them, so that a path ends no line.
  for (Remembered& entry : entries) {
    entry.path = shownOnScreen(entry.path);
    console.out(listedEntry(entry, now, '\n'));
  }
  if (!console.flushOutput()) {
    console.screen(msg::kOutputFailed);
    return 1;
  }
  return 0;
}

// Whether the words of `pattern` reach `path` below `root` (full paths): in order at any depth,
// the last word its last name.
bool wordsReach(const SpanPattern& pattern, std::string_view path, std::string_view root) {
  if (!path.starts_with(root) || path.size() <= root.size()) return false;
  std::string_view rest = path.substr(root.size());
  if (root.back() != '/') {
    if (rest[0] != '/') return false;
    rest.remove_prefix(1);
  }
  Matched at = pattern.start();
  std::string name;
  while (!rest.empty() && at != 0) {
    std::size_t end = std::min(rest.find('/'), rest.size());
    name.assign(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
    lowerCase(name);
    std::int32_t position = 0;
    at = pattern.next(at, name, position);
  }
  return rest.empty() && pattern.complete(at);
}

// The remembered directories that `words` reach from the home directory or "/" (as a person's
// jump does), in the order a jump takes them.
int listReached(MemoryFile& file, std::vector<std::string> words, const MemoryPlaces& places,
                Console& console) {
  std::string_view text;
  std::int64_t changed = 0;
  if (!readToList(file, console, text, changed)) return 1;
  for (std::string& word : words) lowerCase(word);
  const std::int64_t now = file.now();
  Corrections corrections{now, '/'};
  bool damaged = false;
  std::vector<Remembered> entries = rememberedIn(text, changed, damaged, &corrections);
  const std::string key = jumpKey(words, false);
  std::vector<std::string> spanning = anyDepthWords(words);
  std::vector<Place> reached;
  if (spanning.size() <= kMostSpanningAbbrevs) {
    SpanPattern pattern(spanning);
    const std::string_view roots[] = {places.home, "/"};
    for (const Remembered& e : entries) {
      for (std::size_t r = 0; r < 2; ++r) {
        if (roots[r].empty() || !wordsReach(pattern, e.path, roots[r])) continue;
        bool taught =
            std::any_of(corrections.taught.begin(), corrections.taught.end(),
                        [&](const Taught& t) { return t.key == key && t.path == e.path; });
        reached.push_back({e.path, r, roots[r].size(), e.count, e.last, taught});
        break;
      }
    }
  }
  rankPlaces(reached, {words.back(), places.here, '/', now});
  for (const Place& p : reached) {
    console.out(listedEntry({std::string(p.path), p.count, p.last}, now, '\n'));
  }
  if (!console.flushOutput()) {
    console.screen(msg::kOutputFailed);
    return 1;
  }
  return 0;
}

// `path` as a full path: "~" and "~/..." from the home directory, any other that is not full from
// the current directory (plainPath then takes out "." and ".." names).
std::string fullPathOf(std::string_view path, const MemoryPlaces& places) {
  if (path == "~" || path.starts_with("~/")) return places.home + std::string(path.substr(1));
  if (path.starts_with("/")) return std::string(path);
  return places.here + '/' + std::string(path);
}

int forgetDirectory(MemoryFile& file, std::string_view given, char separator, Console& console) {
  const std::string path = plainPath(given, separator);
  bool held = false;
  const std::int64_t now = file.now();
  bool done = file.rewrite([&](std::string_view text) {
    bool damaged = false;
    Corrections corrections{now, separator};
    std::vector<Remembered> entries = rememberedIn(text, now, damaged, &corrections);
    held = std::erase_if(entries, [&](const Remembered& e) { return e.path == path; }) > 0;
    if (corrections.awaiting.path == path) {
      held = true;
      corrections.awaiting = {};  // the one visit it was
    }
    return compactedMemory(std::move(entries), now, kMostRemembered, &corrections);
  });
  if (!done) {
    console.screen(withValue(withValue(msg::kMemoryNote, "REASON", msg::kMemoryUnwritable).c_str(),
                             "PATH", shownOnScreen(file.where())));
    return 1;
  }
  if (!held) console.screen(withValue(msg::kNotRemembered, "PATH", shownOnScreen(given)));
  return held ? 0 : 1;
}

// A score at the start of `line`, digits with an optional fraction ("12", "3.5"), taken off it.
// False when the line starts with none. (Written out: not every C++ library reads a floating
// number with from_chars.)
bool readScore(std::string_view& line, double& score) {
  std::size_t i = 0;
  bool digits = false;
  double value = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    value = std::min(value * 10 + (line[i] - '0'), 1e15);
    digits = true;
  }
  if (i < line.size() && line[i] == '.') {
    double scale = 0.1;
    for (++i; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, scale /= 10) {
      value += (line[i] - '0') * scale;
      digits = true;
    }
  }
  if (!digits) return false;
  line.remove_prefix(i);
  score = value;
  return true;
}

// Lines "SCORE PATH" (blanks before and between), a score of 0.5 or more counting as that many
// visits, rounded, made now. A line whose path is not a full one, holds a NUL or is longer than a
// path may be is passed over; paths are kept plain (plainPath). An input beyond kMostImportBytes
// is refused whole: one that never ends is cut there.
int importScores(MemoryFile& file, std::string_view input, char separator, Console& console) {
  if (input.size() > kMostImportBytes) {
    console.screen(msg::kImportTooLarge);
    return 1;
  }
  const std::int64_t now = file.now();
  std::string records;
  long taken = 0, passed = 0;
  while (!input.empty()) {
    std::size_t end = std::min(input.find('\n'), input.size());
    std::string_view line = input.substr(0, end);
    input.remove_prefix(std::min(end + 1, input.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) continue;
    line.remove_prefix(start);
    double score = 0;
    bool numbered = readScore(line, score);
    std::size_t at = line.find_first_not_of(" \t");
    std::string path = numbered && at != 0 && at != std::string_view::npos
                           ? plainPath(line.substr(at), separator)
                           : std::string();
    if (path.empty() || !(score >= 0.5 && score < 4e9)) {
      ++passed;
      continue;
    }
    records += memoryRecord('=', static_cast<std::uint32_t>(score + 0.5), now, path);
    ++taken;
  }
  bool done = file.rewrite([&](std::string_view text) {
    bool damaged = false;
    std::string all(text);
    all += '\0';  // a visit appended last stays whole: its NUL is followed by a NUL
    all += records;
    Corrections corrections{now, separator};
    std::vector<Remembered> entries = rememberedIn(all, now, damaged, &corrections);
    return compactedMemory(std::move(entries), now, kMostRemembered, &corrections);
  });
  if (!done) {
    console.screen(withValue(withValue(msg::kMemoryNote, "REASON", msg::kMemoryUnwritable).c_str(),
                             "PATH", shownOnScreen(file.where())));
    return 1;
  }
  console.screen(withValue(withValue(msg::kImported, "TAKEN", std::to_string(taken)).c_str(),
                           "PASSED", std::to_string(passed)));
  return 0;
}

}  // namespace

int memoryCommand(const std::vector<std::string>& argv, MemoryFile* file,
                  const std::function<std::string()>& input, Console& console,
                  const MemoryPlaces& places) {
  const std::string what = argv.size() >= 3 ? argv[2] : "";
  const char separator = places.separator;
  const bool withPath = argv.size() == 4 && !plainPath(argv[3], separator).empty();
  // Forget takes a place as the user names it, where it can be told (on a system of drives, a
  // full path only).
  const bool named =
      argv.size() == 4 && !argv[3].empty() &&
      (withPath ||
       (separator == '/' && (argv[3][0] == '~' ? !places.home.empty() : !places.here.empty())));
  if (!((argv.size() == 3 && (what == "list" || what == "import")) ||
        (argv.size() > 3 && what == "list") || (named && what == "forget") ||
        (withPath && what == "add"))) {
    console.screen(msg::kMemoryUsage);
    return 1;
  }
  if (file == nullptr) {
    console.screen(msg::kMemoryOff);
    return 1;
  }
  if (what == "list" && argv.size() > 3) {
    return listReached(*file, {argv.begin() + 3, argv.end()}, places, console);
  }
  if (what == "list") return listMemory(*file, console);
  if (what == "forget") {
    const std::string given = separator == '/' ? fullPathOf(argv[3], places) : argv[3];
    return forgetDirectory(*file, given, separator, console);
  }
  if (what == "import") return importScores(*file, input(), separator, console);
  // add: a shell's visit, when it cannot append itself (no file yet). Quiet: the shell goes on.
  const std::string path = plainPath(argv[3], separator);
  return !path.empty() && file->append(appendedVisit(file->now(), path)) ? 0 : 1;
}

}  // namespace dirhop
