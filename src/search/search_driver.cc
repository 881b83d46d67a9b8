#include "search/search_driver.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/limits.h"
#include "search/drive_list.h"
#include "search/level.h"
#include "search/messages.h"
#include "search/settings.h"

namespace dirhop {

int endCode(const SearchState& s) { return s.resultsFound > 0 ? 0 : 1; }

bool runTimeSpent(const SearchState& s) {
  if (s.clock == nullptr) return false;
  Limits limits;
  limits.runMs = s.runMs;
  return limits.runSpent(std::chrono::milliseconds(s.clock->elapsedMs()));
}

int fail(SearchState& s, Console& console, const char* message) {
  if (s.screenLineOpen) console.screen(msg::kLineBreak);  // ends the progress line
  s.screenLineOpen = false;
  console.screen(message);
  return endCode(s);
}

int miss(SearchState& s, Console& console, const char* message) {
  if (s.holdMiss) {
    s.heldMiss = message;
    return endCode(s);
  }
  int code = fail(s, console, message);
  if (message == msg::kNotFound && s.missExplained) {
    console.screen(msg::kLineBreak);
    console.screen(s.words.howToAsk);
  }
  return code;
}

namespace {

// One line on the screen for a directory that was left out because of a fault or a stall.
void noteSkipped(SearchState& s, const FileSystem& fs, Console& console, std::string_view path,
                 const char* reason) {
  std::string full = fs.fullPath(path);
  if (std::find(s.notedPaths.begin(), s.notedPaths.end(), full) != s.notedPaths.end()) return;
  if (s.screenLineOpen) console.screen(msg::kLineBreak);
  s.screenLineOpen = false;
  std::string text = msg::kSkipped;
  text.replace(text.find("PATH"), 4, shownOnScreen(full));
  s.notedPaths.push_back(std::move(full));
  text.replace(text.find("REASON"), 6, reason);
  console.screen(text);
}

}  // namespace

void noteFaults(SearchState& s, const FileSystem& fs, Console& console, std::string_view path,
                Listing listing) {
  if (listing == Listing::kFailed) noteSkipped(s, fs, console, path, msg::kFault);
  if (listing == Listing::kTimedOut) noteSkipped(s, fs, console, path, msg::kNoAnswer);
  if (listing == Listing::kStalledBefore) noteSkipped(s, fs, console, path, msg::kStalledBefore);
  for (const auto& [link, kind] : s.stalledLinks) {
    noteSkipped(s, fs, console, link,
                kind == EntryKind::kStalledBefore ? msg::kStalledBefore : msg::kNoAnswer);
  }
}

namespace {

// How a backtrack ended.
enum class Back {
  kMoved,      // to the next candidate of a level
  kExhausted,  // every level is exhausted
  kCut,        // a level that was exhausted held only the first of its ranked order
};

// After an empty level, or a last level handed over: the deepest level from level - 1 up to the
// start level whose tried candidate has a successor moves to it. A level passed over that was cut
// ends the search as a spent budget does: the rest of it was never tried.
Back backtrack(SearchState& s) {
  if (s.slot(s.level).cut) return Back::kCut;
  --s.level;
  while (s.level > s.startLevel && s.slot(s.level).levelCursor->next == nullptr) {
    if (s.slot(s.level).cut) return Back::kCut;
    --s.level;
  }
  LevelSlot& slot = s.slot(s.level);
  if (slot.levelCursor->next == nullptr) return slot.cut ? Back::kCut : Back::kExhausted;
  slot.levelCursor = slot.levelCursor->next;
  return Back::kMoved;
}

// Hands the last level's list to the sink: its head, or every member in ranked order when every
// match is asked for. True when the sink ends the search.
bool handOver(SearchState& s, ResultSink& results) {
  for (const Candidate* c = s.slot(s.level).levelHead; c != nullptr; c = c->next) {
    ++s.resultsFound;
    if (!results.take({*c, s.driveLetter()}) || !s.everyMatch) return true;
  }
  return false;
}

// The directories of a level just built that the search enters after its head, nearest first,
// and, unless the next level is the last, which of their subdirectories it enters after each:
// the workers may read them while the search is below the head. At most a few: the furthest are
// far behind a subtree.
void hintNextLevel(SearchState& s, FileSystem& fs) {
  constexpr std::size_t kMostHinted = 32;
  s.nextDirs.clear();
  for (const Candidate* c = s.slot(s.level).levelHead->next;
       c != nullptr && s.nextDirs.size() < kMostHinted; c = c->next) {
    s.nextDirs.push_back(c->path());
  }
  if (s.nextDirs.empty()) return;
  NameTest next;
  if (s.level + 1 < s.lastLevel()) next = {s.abbreviation(s.level + 1), admitsSubdirectory};
  fs.readAhead(s.nextDirs, next);
}

}  // namespace

int searchStep(SearchState& s, FileSystem& fs, Console& console, ResultSink& results) {
  for (;;) {
    if (s.stepsTaken == kStepBudget || runTimeSpent(s))
      return miss(s, console, msg::kBudgetExhausted);
    ++s.stepsTaken;
    console.progress(s.driveLetter(), s.stepsTaken);

    const Candidate* entering = s.slot(s.level).levelCursor;
    // The other candidates were checked when their level was built.
    bool excluded = s.level == s.startLevel && isExcludedPath(s.excluded, fs, entering->path());
    // The start candidate of a root search has the empty path: the root, already current.
    bool entered = !excluded && (entering->pathLength == 0 ? s.rootEntered
                                                           : fs.changeDir(entering->pathBytes()));
    ++s.level;
    Listing listing = buildLevel(s, fs, entered);
    // A directory listed before in the run costs no step again.
    if (entered && s.listed.lastReplayed()) --s.stepsTaken;
    // A listing cut by the run's limit is no answer: the run ends as when the budget is spent.
    if (runTimeSpent(s)) return miss(s, console, msg::kBudgetExhausted);
    noteFaults(s, fs, console, entering->path(), listing);
    LevelSlot& built = s.slot(s.level);
    built.levelCursor = built.levelHead;

    if (built.levelHead != nullptr) {
      if (s.level != s.lastLevel()) {  // descend into the head of the new level
        hintNextLevel(s, fs);
        continue;
      }
      if (handOver(s, results)) return 0;
    }
    Back back = backtrack(s);
    if (back == Back::kMoved) continue;
    if (back == Back::kCut) return miss(s, console, msg::kBudgetExhausted);
    if (anotherDriveFollows(s)) {
      if (!switchDrive(s, fs, console)) return endCode(s);
      continue;
    }
    if (s.resultsFound > 0) return 0;  // every match was asked for, and the list is complete
    return miss(s, console, msg::kNotFound);
  }
}

}  // namespace dirhop
