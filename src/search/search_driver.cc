#include "search/search_driver.h"

#include "platform/console.h"
#include "platform/file_system.h"
#include "search/drive_list.h"
#include "search/level.h"
#include "search/messages.h"
#include "search/result_command.h"

namespace dirhop {
namespace {

int fail(const SearchState& s, Console& console, const char* message) {
  if (s.driveInUse()) console.screen(msg::kLineBreak);  // ends the progress line
  console.screen(message);
  return 1;
}

// After an empty level: the deepest level from level - 1 up to the start level whose tried
// candidate has a successor moves to it. False when the start level is exhausted.
bool backtrack(SearchState& s) {
  --s.level;
  while (s.level > s.startLevel && s.levelCursor[s.level]->next == nullptr) --s.level;
  Candidate* next = s.levelCursor[s.level]->next;
  if (next == nullptr) return false;
  s.levelCursor[s.level] = next;
  return true;
}

}  // namespace

int searchStep(SearchState& s, FileSystem& fs, Console& console) {
  for (;;) {
    if (s.stepsTaken == kStepBudget) return fail(s, console, msg::kBudgetExhausted);
    ++s.stepsTaken;

    const Candidate* entering = s.levelCursor[s.level];
    // The start candidate of a root search has the empty path: the root, already current.
    bool entered = entering->pathLength == 0 ? s.rootEntered : fs.changeDir(entering->path);
    ++s.level;
    buildLevel(s, fs, entered);
    s.levelCursor[s.level] = s.levelHead[s.level];

    if (s.levelHead[s.level] != nullptr) {
      if (s.level == s.lastLevel())
        return writeResultCommand(s, *s.levelHead[s.level], fs, console);
      continue;  // descend into the head of the new level
    }
    if (backtrack(s)) continue;
    if (anotherDriveFollows(s)) {
      if (!switchDrive(s, fs, console)) return 1;
      continue;
    }
    return fail(s, console, msg::kNotFound);
  }
}

int writeResultCommand(const SearchState& s, const Candidate& c, FileSystem& fs, Console& console) {
  const PlatformTraits& traits = fs.traits();
  if (s.driveInUse() && traits.writesDriveLine) {
    console.out(withLetter(msg::kDriveLine, s.driveList[s.currentDrive]));
  }
  console.out(msg::kChangeDir);
  console.out(quotePath(fs.resultPath({c.path, c.pathLength}), traits.syntax));
  return 0;
}

}  // namespace dirhop
