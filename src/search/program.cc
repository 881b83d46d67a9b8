#include "search/program.h"

#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/file_system.h"
#include "search/command_line.h"
#include "search/jump_memory.h"
#include "search/messages.h"
#include "search/progress_line.h"
#include "search/result_command.h"
#include "search/screen_words.h"
#include "search/search_driver.h"
#include "search/search_state.h"

namespace dirhop {
namespace {

// Passes everything on, or nothing of the screen when quiet, and remembers whether the screen
// line was left open. Where standard output is a terminal too, the screen and the result take
// turns on it: a line one of them left open is ended before the other writes.
class LineTrackingConsole final : public Console {
 public:
  explicit LineTrackingConsole(Console& screen) : inner_(screen) {}

  void screen(std::string_view text) override {
    if (quiet || text.empty()) return;
    if (resultLineOpen_) inner_.screen(msg::kLineBreak);
    resultLineOpen_ = false;
    lineOpen_ = text.back() != '\n' && text.back() != '\r';
    inner_.screen(text);
  }
  void out(std::string_view text) override {
    pending_ = pending_ || !text.empty();
    inner_.out(text);
  }
  bool flushOutput() override {
    if (pending_ && !quiet && outputIsTerminal()) {
      if (lineOpen_) inner_.screen(msg::kLineBreak);
      lineOpen_ = false;
      resultLineOpen_ = true;
    }
    pending_ = false;
    return inner_.flushOutput();
  }
  bool outputIsTerminal() override {
    if (outputTerminal_ == Answer::kUnknown) {
      outputTerminal_ = inner_.outputIsTerminal() ? Answer::kYes : Answer::kNo;
    }
    return outputTerminal_ == Answer::kYes;
  }
  bool screenIsTerminal() override { return inner_.screenIsTerminal(); }
  std::size_t screenColumns() override { return inner_.screenColumns(); }
  void progress(char drive, long entered) override {
    if (!quiet) inner_.progress(drive, entered);
  }

  bool lineOpen() const { return lineOpen_; }

  bool quiet = false;

 private:
  enum class Answer { kUnknown, kYes, kNo };
  Console& inner_;
  bool lineOpen_ = false;
  bool pending_ = false;         // standard output holds what was not flushed yet
  bool resultLineOpen_ = false;  // the result ended the terminal's last line, unended
  Answer outputTerminal_ = Answer::kUnknown;
};

// A person waiting at a terminal wants no drive letters going by, after a miss how to ask, and
// words of the system at hand. Where drives are directories the environment names, a home drive
// that names nothing is left out of the drive list without a word, as if the caller had not
// listed it; so is the home directory the program chose for it when that does not exist. Drive H
// set by the caller is theirs to be told about.
void setUpForAPerson(const EnvironmentLookup& env, const Settings& settings, const FileSystem& fs,
                     SearchState& state) {
  state.drivesShown = false;
  state.missExplained = true;
  state.words = wordsForAPerson(fs.traits(), settings.anyDepth, settings.spanLevels);
  if (fs.traits().hasDriveLine) return;
  const char* home = env("DIRHOP_DRIVE_H");
  if (home == nullptr || home[0] == '\0') {
    state.drivesPassedOver.assign(1, 'H');
  } else if (env(kHomeDriveChosen) != nullptr) {
    state.drivesPassedOverWhenAbsent.assign(1, 'H');
  }
}

int search(const EnvironmentLookup& env, const Settings& settings,
           const std::vector<std::string>& argv, FileSystem& fs, const Clock& clock,
           Console& console, SearchState& state) {
  state.everyMatch = settings.everyMatch;
  state.mostMatches = settings.mostMatches;
  state.spanLevels = settings.spanLevels;
  state.anyDepth = settings.anyDepth;
  state.hiddenLast = settings.hiddenLast;
  state.excluded = settings.excluded;
  state.clock = &clock;
  state.runMs = settings.runMs;
  if (settings.interactive) setUpForAPerson(env, settings, fs, state);
  ResultWriter writer(settings.form, fs, console, settings.everyMatch ? settings.mostMatches : 0);
  std::optional<JumpMemory> memory;
  if (settings.memory && state.memoryFile != nullptr) {
    memory.emplace(*state.memoryFile, settings.anyDepth);
    state.memory = &*memory;
  }
  RememberingSink remembering(writer, fs);
  int code = runCommandLine(state, argv, fs, console, remembering);
  state.memory = nullptr;
  if (!console.flushOutput() || !writer.written()) {
    // A reader that took nothing until the run's end: the run ends as at its limit.
    console.screen(runTimeSpent(state) ? msg::kBudgetExhausted : msg::kOutputFailed);
    return 1;
  }
  // A chooser's or a completion's list is no visit: the shell remembers what the user takes.
  if (memory && code == 0 && !settings.everyMatch) memory->record(remembering.answer(), console);
  if (memory && memory->listed() > 0) code = 0;  // the list holds remembered matches
  return code;
}

// `--help` or `--version` as the only argument: the text on standard output, exit code 0. Neither
// is an abbreviation anybody types, and no setting changes them.
bool answersAboutItself(const std::vector<std::string>& argv, Console& console, int& code) {
  if (argv.size() != 2) return false;
  if (argv[1] == "--help") {
    console.out(msg::kHelp);
  } else if (argv[1] == "--version") {
    std::string text = msg::kVersion;
    text.replace(text.find("VERSION"), 7, DIRHOP_VERSION);
    console.out(text);
  } else {
    return false;
  }
  code = 0;
  if (!console.flushOutput()) {
    console.screen(msg::kOutputFailed);
    code = 1;
  }
  return true;
}

}  // namespace

int runProgram(const EnvironmentLookup& env, const std::vector<std::string>& argv,
               const FileSystemFor& fileSystem, const Clock& clock, Console& console,
               OutputForm commandForm, SearchState& state) {
  if (int code = 0; answersAboutItself(argv, console, code)) return code;
  Settings settings;
  PlatformSettings platform;
  std::string message;
  bool settled = readSettings(env, commandForm, settings, platform, message);
  // Quiet shows nothing, not even a progress line.
  std::optional<ProgressLine> progressLine;
  if (settled && settings.interactive && !settings.quiet) {
    progressLine.emplace(console, clock, settings.progressDelayMs);
  }
  LineTrackingConsole tracked(progressLine ? *progressLine : console);
  int code = 1;
  if (settled) {
    console.endOutputAt(clock, settings.runMs);
    tracked.quiet = settings.quiet;
    code = search(env, settings, argv, fileSystem(platform), clock, tracked, state);
  } else {
    tracked.screen(message);
    const char* endLine = env("DIRHOP_END_LINE");  // honoured even when another setting is wrong
    settings.endLine = endLine != nullptr && std::string_view(endLine) == "1";
  }
  // Standard output is the terminal: run by hand, the command changes no shell's directory. The
  // hint gets a line of its own on the screen that standard output shares (after a result, the
  // console ends the result's line).
  if (tracked.outputIsTerminal()) {
    if (tracked.lineOpen()) tracked.screen(msg::kLineBreak);
    tracked.screen(msg::kLoadHint);
  }
  if (settings.endLine && tracked.lineOpen()) tracked.screen(msg::kLineBreak);
  if (progressLine) progressLine->takeBack();  // nothing of it outlives the run
  return code;
}

}  // namespace dirhop
