#include "search/search_driver.h"

#include "platform/console.h"
#include "platform/file_system.h"
#include "search/drive_list.h"
#include "search/level.h"
#include "search/messages.h"

namespace dirhop {
namespace {

// Exit code 1 unless every match was asked for and something was found: the list may be cut,
// but what it holds is right.
int endCode(const SearchState& s) { return s.resultsFound > 0 ? 0 : 1; }

int fail(const SearchState& s, Console& console, const char* message) {
  if (s.driveInUse()) console.screen(msg::kLineBreak);  // ends the progress line
  console.screen(message);
  return endCode(s);
}

// After an empty level: the deepest level from level - 1 up to the start level whose tried
// candidate has a successor moves to it. False when the start level is exhausted.
bool backtrack(SearchState& s) {
  --s.level;
  while (s.level > s.startLevel && s.slot(s.level).levelCursor->next == nullptr) --s.level;
  LevelSlot& slot = s.slot(s.level);
  if (slot.levelCursor->next == nullptr) return false;
  slot.levelCursor = slot.levelCursor->next;
  return true;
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

}  // namespace

int searchStep(SearchState& s, FileSystem& fs, Console& console, ResultSink& results) {
  for (;;) {
    if (s.stepsTaken == kStepBudget) return fail(s, console, msg::kBudgetExhausted);
    ++s.stepsTaken;

    const Candidate* entering = s.slot(s.level).levelCursor;
    // The other candidates were checked when their level was built.
    bool excluded = s.level == s.startLevel && isExcludedPath(s.excluded, fs, entering->path());
    // The start candidate of a root search has the empty path: the root, already current.
    bool entered = !excluded && (entering->pathLength == 0 ? s.rootEntered
                                                           : fs.changeDir(entering->pathBytes()));
    ++s.level;
    buildLevel(s, fs, entered);
    LevelSlot& built = s.slot(s.level);
    built.levelCursor = built.levelHead;

    if (built.levelHead != nullptr) {
      if (s.level != s.lastLevel()) continue;  // descend into the head of the new level
      if (handOver(s, results)) return 0;
    }
    if (backtrack(s)) continue;
    if (anotherDriveFollows(s)) {
      if (!switchDrive(s, fs, console)) return endCode(s);
      continue;
    }
    if (s.resultsFound > 0) return 0;  // every match was asked for, and the list is complete
    return fail(s, console, msg::kNotFound);
  }
}

}  // namespace dirhop
