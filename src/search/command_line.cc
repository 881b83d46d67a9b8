#include "search/command_line.h"

#include <algorithm>
#include <utility>

#include "platform/console.h"
#include "platform/file_system.h"
#include "search/any_depth.h"
#include "search/drive_list.h"
#include "search/globstar.h"
#include "search/jump_memory.h"
#include "search/level.h"
#include "search/messages.h"
#include "search/screen_words.h"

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

// Hidden entries delivered by the listings while it lives, when asked.
class HiddenListing {
 public:
  HiddenListing(FileSystem& fs, bool listed) : fs_(fs), listed_(listed) {
    if (listed_) fs_.listHidden(true);
  }
  ~HiddenListing() {
    if (listed_) fs_.listHidden(false);
  }
  HiddenListing(const HiddenListing&) = delete;
  HiddenListing& operator=(const HiddenListing&) = delete;

 private:
  FileSystem& fs_;
  bool listed_;
};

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
  const bool widens = s.anyDepth || s.hiddenLast;
  std::string current;  // where the run began, for the searches that widen
  if (s.query.relative) {
    if (!fs.currentDir(current)) {
      console.screen(msg::kNoCurrentDir);
      return 1;
    }
    s.level = static_cast<int>(std::count(current.begin(), current.end(), separator)) + 1;
    startPath = separator + current;
  } else if (widens && !fs.currentDir(current)) {
    current.clear();
  }
  s.candidates.rewind({});
  setUpLevels(s, startPath);
  s.currentDrive = 0;
  s.stepsTaken = 0;
  s.resultsFound = 0;
  s.screenLineOpen = false;
  s.notedPaths.clear();
  // What the memory of visits answers, before any search (see jump_memory.h).
  if (int code = 0; s.memory && s.memory->answer(s, fs, console, results, startPath, code)) {
    return code;
  }
  // A remembered directory waits for the live search's first answer: the search runs as without
  // a memory, quietly, and the two are ranked together.
  const bool probing = s.memory && s.memory->holding();
  FirstAnswer probe(fs, s.query.driveList);
  ResultSink& live = probing ? static_cast<ResultSink&>(probe) : results;
  if (s.driveInUse() && !selectDrive(s, fs, console)) {
    return probing ? s.memory->settle(s, fs, results, probe) : 1;
  }
  // Where a walk may follow the search level by level, every listing is kept for it, with the
  // hidden entries it may take: no directory is listed twice in the run.
  s.listed.reset(widens);
  HiddenListing hiddenListing(fs, widens && s.hiddenLast);
  if (!s.query.relative) s.rootEntered = fs.changeToRoot();
  s.holdMiss = widens || probing;
  s.heldMiss = nullptr;
  int code = s.spanLevels && spansLevels(s.query) ? searchSpanningLevels(s, fs, console, live)
                                                  : searchStep(s, fs, console, live);
  s.holdMiss = false;
  const char* held = std::exchange(s.heldMiss, nullptr);
  if (probing) {
    if (widens && held != nullptr && probe.full.empty()) {
      s.drivesShown = false;
      searchAnyDepth(s, fs, console, probe, current, s.hiddenLast);
    }
    return s.memory->settle(s, fs, results, probe);
  }
  // Ended on a result, or with a message of its own; or every match was asked for and the list
  // was cut short.
  if (held == nullptr) return code;
  if (s.resultsFound > 0) return fail(s, console, held);
  // Nothing level by level: the same words at any depth, hidden directories after the visible
  // ones, within what is left of the run's budget. A miss tells what the run did: how to ask
  // speaks of levels skipped only after a walk at any depth, and a walk cut short ends as a search
  // level by level does.
  s.drivesShown = false;
  AnyDepthEnd walked = searchAnyDepth(s, fs, console, results, current, s.hiddenLast);
  if (walked == AnyDepthEnd::kFound) return 0;
  if (walked == AnyDepthEnd::kCut) held = msg::kBudgetExhausted;
  if (s.missExplained) {
    bool skipped = walked != AnyDepthEnd::kNotWalked;
    s.words.howToAsk = wordsForAPerson(fs.traits(), skipped, s.spanLevels).howToAsk;
  }
  return miss(s, console, held);
}

}  // namespace dirhop
