// The settings a caller may give in the environment, read and checked once before any search:
// those the search reads, and those the platform takes (PlatformSettings), read together so that
// a wrong value of either is told alike. Unset and empty mean the default.
#pragma once

#include <functional>
#include <string>

#include "platform/environment.h"
#include "platform/platform_settings.h"
#include "search/result_command.h"
#include "search/search_state.h"

namespace dirhop {

// What the search reads.
struct Settings {
  OutputForm form = OutputForm::kShellCommand;  // DIRHOP_OUTPUT (command, path)
  bool everyMatch = false;                      // DIRHOP_MATCHES (first, all)
  bool endLine = false;                         // DIRHOP_END_LINE (0, 1)
  Exclusions excluded;                          // DIRHOP_SKIP (paths and names, ":" between)
  long runMs = 30000;                           // DIRHOP_RUN_TIMEOUT (milliseconds, 0 none)
  bool quiet = false;                           // DIRHOP_QUIET (0, 1): nothing on the screen
  // DIRHOP_INTERACTIVE (0, 1): a person waits at a terminal. Progress only when a search is slow,
  // a hint after a miss, and the drive defaults of withDriveDefaults.
  bool interactive = false;
  long progressDelayMs = 300;  // DIRHOP_PROGRESS_DELAY_MS (milliseconds), for tests
  bool spanLevels = false;     // DIRHOP_GLOBSTAR (0, 1): "**" spans levels
  // Where the words find nothing level by level: DIRHOP_ANY_DEPTH (0, 1) tries them in order at
  // any depth, and DIRHOP_HIDDEN (0, 1) walks hidden directories too, what lies in them ranked
  // last (either one makes the walk). Both are on by default in an interactive run, off
  // otherwise.
  bool anyDepth = false;
  bool hiddenLast = false;
  // DIRHOP_MEMORY (0, 1): the memory of visits ranks the matches, and the answer is remembered.
  bool memory = false;
  // DIRHOP_MOST_MATCHES (a whole number, 0 none): every match lists at most this many, and the
  // search ends once it holds them.
  long mostMatches = 0;
};

// What no one jumps into, left out of an interactive run unless DIRHOP_SKIP_USUAL=0: the system's
// own trees and the folders of tools. DIRHOP_SKIP adds to it.
inline constexpr const char* kUsualSkippedPaths[] = {"/proc", "/sys", "/dev"};
inline constexpr const char* kUsualSkippedNames[] = {".git", ".hg", ".svn", ".cache", "__pycache__"};

// The most matches DIRHOP_MOST_MATCHES takes.
inline constexpr long kMostMatchesSetting = 1'000'000;

// The most read-ahead workers a setting takes.
inline constexpr int kMostReadAhead = 64;

// The longest time limit a setting takes, in milliseconds: a day.
inline constexpr long kLongestLimit = 86'400'000;

// `text` as it may be shown on the screen: bytes that would act on a terminal show as '?'.
std::string shownOnScreen(std::string_view text);

// The most bytes of a refused value that a message shows.
inline constexpr std::size_t kMostValueShown = 64;

// `value` as shownOnScreen shows it, cut after kMostValueShown bytes with "..." to say so.
std::string shownCutShort(std::string_view value);

// `env` as an interactive run (DIRHOP_INTERACTIVE=1) reads it where drives are directories that
// the environment names: an unset or empty DIRHOP_DRIVE_H names the home directory (HOME, else
// what `passwordHome` returns, asked at most once), empty when there is none; an unset or empty
// DIRHOP_DRIVE_C names "/". Every other name, and every name in other runs, reads as in `env`.
EnvironmentLookup withDriveDefaults(EnvironmentLookup env,
                                    std::function<std::string()> passwordHome);

// A name that the lookup of withDriveDefaults answers with "1" when it names drive H itself (the
// caller's DIRHOP_DRIVE_H is unset or empty in an interactive run), else nullptr. No variable of an
// environment can have it: it begins with "=".
inline constexpr char kHomeDriveChosen[] = "=DIRHOP_DRIVE_H chosen by the program";

// Reads the settings, the search's and the platform's; `commandForm` is the platform's command.
// False with the message to show when a value is not one the setting takes.
bool readSettings(const EnvironmentLookup& env, OutputForm commandForm, Settings& settings,
                  PlatformSettings& platform, std::string& message);

}  // namespace dirhop
