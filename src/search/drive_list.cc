#include "search/drive_list.h"

#include "platform/console.h"
#include "platform/file_system.h"
#include "search/messages.h"
#include "search/settings.h"

namespace dirhop {

std::string withLetter(const char* text, char letter) {
  std::string out = text;
  for (char& c : out) {
    if (c == 'X') c = letter;
  }
  return out;
}

bool selectDrive(SearchState& s, FileSystem& fs, Console& console) {
  char letter = s.driveLetter();
  bool present = letter >= 'A' && letter <= 'Z' && fs.selectDrive(letter);
  if (!present) {
    // A letter typed as any byte: shown as every message shows what it cannot show.
    console.screen(withLetter(s.words.driveNotFound, shownOnScreen(std::string_view(&letter, 1))[0]));
    return false;
  }
  if (!s.drivesShown) return true;
  // By position, not by letter: a drive named twice shows ", X:" on its second turn.
  console.screen(
      withLetter(s.currentDrive == 0 ? msg::kSearchingFirst : msg::kSearchingNext, letter));
  s.screenLineOpen = true;
  return true;
}

bool anotherDriveFollows(const SearchState& s) {
  return s.driveInUse() && s.currentDrive + 1 < s.query.driveList.size();
}

bool switchDrive(SearchState& s, FileSystem& fs, Console& console) {
  ++s.currentDrive;
  if (!selectDrive(s, fs, console)) return false;
  clearLevels(s);
  s.level = s.startLevel;
  s.candidates.rewind({});  // nothing of the earlier drive is reachable any more
  placeStartCandidate(s, "");
  s.rootEntered = fs.changeToRoot();
  return true;
}

}  // namespace dirhop
