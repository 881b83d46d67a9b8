/*
 * Turns environment text into checked settings for the search and the platform, and supplies the
 * drive defaults of an interactive run. The readers share one convention: unset or empty keeps the
 * default, while a refused value fills `message` and makes readSettings return false at once. The
 * first bad value is thus the one reported, and the outputs are then only partly filled. Settings
 * that fall back to the interactive flag are read after it, and the platform gets its copy of the
 * exclusions last, once the list is complete.
 */
#include "search/settings.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "search/level.h"
#include "search/messages.h"

namespace dirhop {
namespace {

// "NAME" and its value shown in a message.
std::string badValue(const char* name, std::string_view value, const char* accepted) {
  std::string text = msg::kBadSetting;
  text.replace(text.find("NAME"), 4, name);
  text.replace(text.find("VALUE"), 5, shownCutShort(value));
  text.replace(text.find("ACCEPTED"), 8, accepted);
  return text;
}

// The index of the value of `name` among `choices`: 0, the default, when unset or empty; -1 with
// the message when it is none of them.
int choose(const EnvironmentLookup& env, const char* name,
           std::initializer_list<std::string_view> choices, const char* accepted,
           std::string& message) {
  const char* value = env(name);
  // Settles the empty value before the loop, so a list that starts with "" moves the real choices
  // up by one: for {"", "0", "1"}, unset gives 0, "0" gives 1 and "1" gives 2.
  if (value == nullptr || value[0] == '\0') return 0;
  int index = 0;
  for (std::string_view choice : choices) {
    if (choice == value) return index;
    ++index;
  }
  message = badValue(name, value, accepted);
  return -1;
}

// A whole number from 0 to `most`; `number` stays the default when unset or empty.
bool readNumber(const EnvironmentLookup& env, const char* name, long most, const char* accepted,
                long& number, std::string& message) {
  const char* value = env(name);
  if (value == nullptr || value[0] == '\0') return true;
  std::string_view digits = value;
  long n = 0;
  for (char c : digits) {
    // Testing `n > most` before the next digit is added bounds the product, so a long run of
    // digits cannot overflow: with a limit of 64, "650" reaches 65 and stops at the "0". A sign or
    // a space is refused here too.
    if (c < '0' || c > '9' || n > most) {
      n = -1;
      break;
    }
    n = n * 10 + (c - '0');
  }
  if (n < 0 || n > most) {
    message = badValue(name, value, accepted);
    return false;
  }
  // Written only on success, so the caller's default survives a refused value.
  number = n;
  return true;
}

// A time limit in whole milliseconds, from 0 (none) to kLongestLimit.
bool readLimit(const EnvironmentLookup& env, const char* name, long& limit, std::string& message) {
  return readNumber(env, name, kLongestLimit,
                    "a whole number of milliseconds from 0 (no limit) to 86400000", limit, message);
}

// A ":"-separated list: an entry with a "/" is an absolute path, one without a name. Empty
// entries are left out.
bool readExclusions(const EnvironmentLookup& env, Exclusions& excluded, std::string& message) {
  const char* value = env("DIRHOP_SKIP");
  if (value == nullptr) return true;
  std::string_view rest = value;
  while (!rest.empty()) {
    // Without a further ":" the entry is the whole rest. "a::/b" yields "a", an empty entry and
    // "/b"; the empty one holds no "/" and is dropped among the names.
    std::size_t end = std::min(rest.find(':'), rest.size());
    std::string entry(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (entry.find('/') == std::string::npos) {
      lowerCase(entry);
      if (!entry.empty()) excluded.names.push_back(std::move(entry));
      continue;
    }
    // The entry holds a "/" and so is not empty. One such as "a/b" is neither a name nor an
    // absolute path, and refuses the whole setting.
    if (entry[0] != '/') {
      message = badValue("DIRHOP_SKIP", value, "absolute paths and names, separated by ':'");
      return false;
    }
    // One separator between components and none at the end, as full paths are written.
    std::erase_if(entry, [&, prev = '\0'](char c) mutable {
      bool doubled = c == '/' && prev == '/';
      prev = c;
      return doubled;
    });
    // The size test keeps the root, "/", from becoming an empty path.
    if (entry.size() > 1 && entry.back() == '/') entry.pop_back();
    excluded.paths.push_back(std::move(entry));
  }
  return true;
}

bool isSet(const char* value) { return value != nullptr && value[0] != '\0'; }

}  // namespace

EnvironmentLookup withDriveDefaults(EnvironmentLookup env,
                                    std::function<std::string()> passwordHome) {
  struct Defaults {
    bool homeRead = false;
    std::string home;
  };
  // Shared by the copies of the returned lookup, so the home directory is worked out once for all
  // of them. The string does not change after that, which keeps the pointer from c_str() valid
  // while a copy lives.
  auto defaults = std::make_shared<Defaults>();
  return [env = std::move(env), passwordHome = std::move(passwordHome),
          defaults](const char* name) -> const char* {
    std::string_view asked = name;
    // kHomeDriveChosen is no real variable: the question is answered from DIRHOP_DRIVE_H, which
    // must be unset or empty for the answer "1".
    const char* value = env(asked == kHomeDriveChosen ? "DIRHOP_DRIVE_H" : name);
    if (asked == kHomeDriveChosen) {
      const char* interactive = env("DIRHOP_INTERACTIVE");
      bool chosen = !isSet(value) && interactive != nullptr && std::string_view(interactive) == "1";
      return chosen ? "1" : nullptr;
    }
    // A value the caller gave wins, and names other than the two drives pass through untouched, so
    // an unset one stays nullptr.
    if (isSet(value) || (asked != "DIRHOP_DRIVE_H" && asked != "DIRHOP_DRIVE_C")) return value;
    const char* interactive = env("DIRHOP_INTERACTIVE");
    if (interactive == nullptr || std::string_view(interactive) != "1") return value;
    if (asked == "DIRHOP_DRIVE_C") return "/";
    if (!defaults->homeRead) {
      const char* home = env("HOME");
      defaults->home = isSet(home) ? home : passwordHome();
      defaults->homeRead = true;
    }
    return defaults->home.c_str();
  };
}

std::string shownOnScreen(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there, and the
    // letters of UTF-8 text would turn into '?'.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}

std::string shownCutShort(std::string_view value) {
  if (value.size() <= kMostValueShown) return shownOnScreen(value);
  // The value is longer than the limit, so value[cut] exists. If a three-byte character fills
  // bytes 62 to 64, the cut moves back from 64 to 62 and drops it whole.
  std::size_t cut = kMostValueShown;
  // Not inside a character of several bytes.
  while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
  return shownOnScreen(value.substr(0, cut)) + "...";
}

bool readSettings(const EnvironmentLookup& env, OutputForm commandForm, Settings& settings,
                  PlatformSettings& platform, std::string& message) {
  // Starting from fresh defaults lets the readers leave a field alone when its variable is unset.
  settings = Settings{};
  platform = PlatformSettings{};
  int output = choose(env, "DIRHOP_OUTPUT", {"command", "path"}, "command or path", message);
  if (output < 0) return false;
  int matches = choose(env, "DIRHOP_MATCHES", {"first", "all"}, "first or all", message);
  if (matches < 0) return false;
  if (!readNumber(env, "DIRHOP_MOST_MATCHES", kMostMatchesSetting,
                  "a whole number of matches from 0 (no limit) to 1000000", settings.mostMatches,
                  message)) {
    return false;
  }
  int endLine = choose(env, "DIRHOP_END_LINE", {"0", "1"}, "0 or 1", message);
  if (endLine < 0) return false;
  if (!readExclusions(env, settings.excluded, message)) return false;
  if (!readLimit(env, "DIRHOP_TIMEOUT", platform.limits.directoryMs, message)) return false;
  if (!readLimit(env, "DIRHOP_RUN_TIMEOUT", settings.runMs, message)) return false;
  // The search and the platform's waits keep the same run limit, so both get the one value read.
  platform.limits.runMs = settings.runMs;
  int quiet = choose(env, "DIRHOP_QUIET", {"0", "1"}, "0 or 1", message);
  if (quiet < 0) return false;
  settings.quiet = quiet == 1;
  // readNumber writes a long, while readAhead is an int; the limit of 64 makes the later cast
  // lossless.
  long workers = platform.readAhead;
  if (!readNumber(env, "DIRHOP_READ_AHEAD", kMostReadAhead,
                  "a whole number of workers from 0 (none) to 64", workers, message)) {
    return false;
  }
  platform.readAhead = static_cast<int>(workers);
  const char* asked = env("DIRHOP_READ_AHEAD");
  // True only when the caller left the choice open: an explicit number, even 0, turns it off.
  platform.readAheadWhenCold = asked == nullptr || asked[0] == '\0';
  int interactive = choose(env, "DIRHOP_INTERACTIVE", {"0", "1"}, "0 or 1", message);
  if (interactive < 0) return false;
  // Must be set before the three settings below that take it as their default.
  settings.interactive = interactive == 1;
  if (!readNumber(env, "DIRHOP_PROGRESS_DELAY_MS", kLongestLimit,
                  "a whole number of milliseconds from 0 to 86400000", settings.progressDelayMs,
                  message)) {
    return false;
  }
  int globstar = choose(env, "DIRHOP_GLOBSTAR", {"0", "1"}, "0 or 1", message);
  if (globstar < 0) return false;
  settings.spanLevels = globstar == 1;
  // Unset: as DIRHOP_INTERACTIVE.
  int anyDepth = choose(env, "DIRHOP_ANY_DEPTH", {"", "0", "1"}, "0 or 1", message);
  if (anyDepth < 0) return false;
  // The leading "" tells unset (0) from an explicit "0" (1), so a caller can turn this off in an
  // interactive run.
  settings.anyDepth = anyDepth == 0 ? settings.interactive : anyDepth == 2;
  int hidden = choose(env, "DIRHOP_HIDDEN", {"", "0", "1"}, "0 or 1", message);
  if (hidden < 0) return false;
  settings.hiddenLast = hidden == 0 ? settings.interactive : hidden == 2;
  int usual = choose(env, "DIRHOP_SKIP_USUAL", {"", "0", "1"}, "0 or 1", message);
  if (usual < 0) return false;
  if (usual == 0 ? settings.interactive : usual == 2) {
    Exclusions& ex = settings.excluded;
    // Added to the caller's own entries, ahead of them, not in place of them.
    ex.paths.insert(ex.paths.begin(), std::begin(kUsualSkippedPaths), std::end(kUsualSkippedPaths));
    ex.names.insert(ex.names.begin(), std::begin(kUsualSkippedNames), std::end(kUsualSkippedNames));
  }
  // Copied after the usual entries went in, so the platform skips what the search skips.
  platform.skippedPaths = settings.excluded.paths;
  platform.skippedNames = settings.excluded.names;
  int memory = choose(env, "DIRHOP_MEMORY", {"0", "1"}, "0 or 1", message);
  if (memory < 0) return false;
  settings.memory = memory == 1;
  settings.everyMatch = matches == 1;
  settings.endLine = endLine == 1;
  // Every match is a list, whatever the form asked for.
  if (settings.everyMatch) {
    settings.form = OutputForm::kPathList;
  } else {
    // DIRHOP_OUTPUT counts only here, though a wrong value was refused above even when all matches
    // are listed.
    settings.form = output == 1 ? OutputForm::kPath : commandForm;
  }
  return true;
}

}  // namespace dirhop
