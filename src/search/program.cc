#include "search/program.h"

#include <string_view>

#include "platform/console.h"
#include "platform/file_system.h"
#include "search/command_line.h"
#include "search/messages.h"
#include "search/result_command.h"
#include "search/search_state.h"

namespace dirhop {
namespace {

// Passes everything on and remembers whether the screen line was left open.
class LineTrackingConsole final : public Console {
 public:
  explicit LineTrackingConsole(Console& screen) : inner_(screen) {}

  void screen(std::string_view text) override {
    if (!text.empty()) lineOpen_ = text.back() != '\n' && text.back() != '\r';
    inner_.screen(text);
  }
  void out(std::string_view text) override { inner_.out(text); }
  bool flushOutput() override { return inner_.flushOutput(); }

  bool lineOpen() const { return lineOpen_; }

 private:
  Console& inner_;
  bool lineOpen_ = false;
};

int search(const Settings& settings, const std::vector<std::string>& argv, FileSystem& fs,
           Console& console, SearchState& state) {
  state.everyMatch = settings.everyMatch;
  state.excluded = settings.excluded;
  fs.setTimeLimits({settings.directoryMs, settings.runMs});
  ResultWriter writer(settings.form, fs, console);
  int code = runCommandLine(state, argv, fs, console, writer);
  if (!console.flushOutput() || !writer.written()) {
    console.screen(msg::kOutputFailed);
    return 1;
  }
  return code;
}

}  // namespace

int runProgram(const EnvironmentLookup& env, const std::vector<std::string>& argv, FileSystem& fs,
               Console& console, OutputForm commandForm, SearchState& state) {
  LineTrackingConsole tracked(console);
  Settings settings;
  std::string message;
  int code = 1;
  if (readSettings(env, commandForm, settings, message)) {
    code = search(settings, argv, fs, tracked, state);
  } else {
    tracked.screen(message);
    const char* endLine = env("DIRHOP_END_LINE");  // honoured even when another setting is wrong
    settings.endLine = endLine != nullptr && std::string_view(endLine) == "1";
  }
  if (settings.endLine && tracked.lineOpen()) tracked.screen(msg::kLineBreak);
  return code;
}

}  // namespace dirhop
