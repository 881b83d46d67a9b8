#include "search/command_line.h"

#include <algorithm>
#include <utility>

#include "platform/console.h"
#include "platform/file_system.h"
#include "search/drive_list.h"
#include "search/messages.h"
#include "search/search_driver.h"

namespace dirhop {
namespace {

bool isDriveArgument(const std::string& arg) { return arg.size() >= 2 && arg[1] == ':'; }

// A drive argument's letter as the drive list holds it: a to z (and the next bytes up to 0x7F)
// move down by 0x20, every other byte stays.
char driveLetter(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u >= 0x61 && u <= 0x7F) ? static_cast<char>(u - 0x20) : c;
}

void showUsage(Console& console) {
  console.screen(msg::kUsageBanner);
  console.screen(msg::kUsageExample);
  console.screen(msg::kUsageSeeAlso);
}

bool holdsSeparator(const std::vector<std::string>& args) {
  return std::any_of(args.begin() + 1, args.end(), [](const std::string& a) {
    return a.find_first_of("\\/") != std::string::npos;
  });
}

}  // namespace

int runCommandLine(SearchState& s, std::vector<std::string> argv, FileSystem& fs,
                   Console& console) {
  clearLevels(s);
  s.argCount = static_cast<int>(argv.size());
  s.args = std::move(argv);

  int index = 1;
  s.driveList.clear();
  for (; index < s.argCount && isDriveArgument(s.args[index]); ++index) {
    s.driveList += driveLetter(s.args[index][0]);
  }
  if (index >= s.argCount) {
    showUsage(console);
    return 1;
  }
  s.firstAbbrevIndex = index;

  const PlatformTraits& traits = fs.traits();
  std::string startPath;
  bool currentDirRead = true;
  std::string& first = s.args[s.firstAbbrevIndex];
  bool relative = !first.empty() && first[0] == '.';
  if (relative) {
    // Relative search: from the current directory; drive arguments have no effect.
    s.driveList.clear();
    first.erase(0, 1);
    std::string text;
    currentDirRead = fs.currentDir(text);
    s.level = static_cast<int>(std::count(text.begin(), text.end(), traits.separator)) + 1;
    startPath = traits.separator + text;
  } else {
    s.level = 0;
  }
  setUpLevels(s, startPath);

  if (holdsSeparator(s.args)) {
    console.screen(msg::kSeparator);
    return 1;
  }
  if (!currentDirRead) {
    console.screen(msg::kNoCurrentDir);
    return 1;
  }

  s.currentDrive = 0;
  s.levelOffset = s.level - s.firstAbbrevIndex + 1;
  s.startLevel = s.level;
  s.stepsTaken = 0;
  if (!s.driveList.empty() && !selectDrive(s, fs, console)) return 1;
  if (!relative) s.rootEntered = fs.changeToRoot();
  return searchStep(s, fs, console);
}

}  // namespace dirhop
