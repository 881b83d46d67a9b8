#include "search/command_line.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/file_system.h"
#include "search/drive_list.h"
#include "search/globstar.h"
#include "search/level.h"
#include "search/messages.h"

namespace dirhop {
namespace {

bool isDriveArgument(const std::string& arg) { return arg.size() >= 2 && arg[1] == ':'; }

// A drive argument's letter as the drive list holds it: a to z (and the next bytes up to 0x7F)
// move down by 0x20, every other byte stays.
char driveLetter(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u >= 0x61 && u <= 0x7F) ? static_cast<char>(u - 0x20) : c;
}

void showUsage(const SearchState& s, Console& console) {
  console.screen(msg::kUsageBanner);
  console.screen(s.words.usageExample);
  console.screen(s.words.usageSeeAlso);
}

bool listed(const std::string& letters, char letter) {
  return letters.find(letter) != std::string::npos;
}

// Drive arguments count too: "c:\" followed by an abbreviation is refused.
bool holdsSeparator(const std::vector<std::string>& argv) {
  return std::any_of(argv.begin() + 1, argv.end(), [](const std::string& a) {
    return a.find_first_of("\\/") != std::string::npos;
  });
}

}  // namespace

bool parseCommandLine(const std::vector<std::string>& argv, Query& query) {
  query = Query{};
  std::size_t index = 1;
  for (; index < argv.size() && isDriveArgument(argv[index]); ++index) {
    query.driveList += driveLetter(argv[index][0]);
  }
  if (index >= argv.size()) return false;
  query.abbrevs.assign(argv.begin() + static_cast<long>(index), argv.end());
  std::string& first = query.abbrevs.front();
  if (!first.empty() && first[0] == '.') {
    // From the current directory; drive arguments have no effect.
    query.relative = true;
    query.driveList.clear();
    first.erase(0, 1);
  }
  for (std::string& a : query.abbrevs) lowerCase(a);
  return true;
}

int runCommandLine(SearchState& s, const std::vector<std::string>& argv, FileSystem& fs,
                   Console& console, ResultSink& results) {
  if (!parseCommandLine(argv, s.query)) {
    showUsage(s, console);
    return 1;
  }
  if (holdsSeparator(argv)) {
    console.screen(s.words.separator);
    return 1;
  }
  std::erase_if(s.query.driveList, [&](char letter) {
    return listed(s.drivesPassedOver, letter) ||
           (listed(s.drivesPassedOverWhenAbsent, letter) && !fs.selectDrive(letter));
  });
  const char separator = fs.traits().separator;
  std::string startPath;
  s.level = 0;
  if (s.query.relative) {
    std::string text;
    if (!fs.currentDir(text)) {
      console.screen(msg::kNoCurrentDir);
      return 1;
    }
    s.level = static_cast<int>(std::count(text.begin(), text.end(), separator)) + 1;
    startPath = separator + text;
  }
  s.candidates.rewind({});
  setUpLevels(s, startPath);
  s.currentDrive = 0;
  s.stepsTaken = 0;
  s.resultsFound = 0;
  s.screenLineOpen = false;
  if (s.driveInUse() && !selectDrive(s, fs, console)) return 1;
  if (!s.query.relative) s.rootEntered = fs.changeToRoot();
  if (s.spanLevels && spansLevels(s.query)) return searchSpanningLevels(s, fs, console, results);
  return searchStep(s, fs, console, results);
}

}  // namespace dirhop
