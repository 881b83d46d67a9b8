// z_subprg.exe: prints the command that changes to the directory its arguments abbreviate, on a
// drive-letter system whose command scripts z.cmd and y.cmd run it.
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/memory.h"
#include "platform/platform_settings.h"
#include "platform/windows/argument_split.h"
#include "platform/windows/memory_file.h"
#include "platform/windows/platform.h"
#include "platform/windows/text.h"
#include "search/jump_memory.h"
#include "search/messages.h"
#include "search/program.h"
#include "search/settings.h"

// The command line is split here, by the program's own rule: the C runtime must not expand "*".
extern "C" {
int _dowildcard = 0;
}

namespace {

std::string moduleFileName() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n < name.size()) return dirhop::toUtf8(std::wstring_view(name).substr(0, n));
    name.resize(name.size() * 2);
  }
}

// The environment in UTF-8; each value read once and kept for the run.
class Environment {
 public:
  const char* operator()(const char* name) {
    auto [it, added] = values_.try_emplace(name);
    if (added) it->second = read(dirhop::toWide(name));
    return it->second.known ? it->second.text.c_str() : nullptr;
  }

 private:
  struct Value {
    bool known = false;
    std::string text;
  };
  static Value read(const std::wstring& name) {
    std::wstring value(64, L'\0');
    SetLastError(ERROR_SUCCESS);  // a variable set and empty also reads as 0 characters
    DWORD n = GetEnvironmentVariableW(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n >= value.size()) {
      value.resize(n);
      n = GetEnvironmentVariableW(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    }
    if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return {};
    value.resize(n);
    return {true, dirhop::toUtf8(value)};
  }
  std::map<std::string, Value> values_;
};

// The message for a setting whose value this platform does not take.
std::string badSetting(const char* name, const char* value, const char* accepted) {
  std::string message = dirhop::msg::kBadSetting;
  message.replace(message.find("NAME"), 4, name);
  message.replace(message.find("VALUE"), 5, dirhop::shownCutShort(value));
  message.replace(message.find("ACCEPTED"), 8, accepted);
  return message;
}

// The arguments: those of the command line, then those that z.cmd passes as the line the command
// interpreter showed (DIRHOP_ARGUMENT_LINE), which no interpreter has parsed. False with the
// message when that line holds no arguments between two "#".
bool readArguments(Environment& env, std::vector<std::string>& argv, std::string& message) {
  argv = dirhop::splitCommandLine(dirhop::toUtf8(GetCommandLineW()));
  argv[0] = moduleFileName();
  const char* shown = env("DIRHOP_ARGUMENT_LINE");
  if (shown == nullptr || dirhop::echoedArguments(shown, argv)) return true;
  message = badSetting("DIRHOP_ARGUMENT_LINE", shown,
                       "the line z.cmd writes, with the arguments between two #");
  return false;
}

#ifdef DIRHOP_TEST_HOOKS
// The test build z_subprg_test.exe, with DIRHOP_TEST_ARGUMENTS set: instead of searching, writes
// the arguments it would search for, each ended by a line feed, to the file that names; exits 1.
int writeArguments(const char* name, const std::vector<std::string>& argv) {
  HANDLE file = CreateFileW(dirhop::toWide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  std::string text;
  for (std::size_t i = 1; i < argv.size(); ++i) text += argv[i] + '\n';
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  return 1;
}
#endif

// Directories are not read ahead on this system: DIRHOP_READ_AHEAD other than unset, empty or 0
// is refused, never silently ignored. False with the message then.
bool readAheadRefused(Environment& env, std::string& message) {
  const char* workers = env("DIRHOP_READ_AHEAD");
  if (workers == nullptr || workers[0] == '\0' || std::string_view(workers) == "0") return true;
  message = badSetting("DIRHOP_READ_AHEAD", workers,
                       "0 or nothing: directories are not read ahead on this system");
  return false;
}

// Standard input, whole: the lines that `--memory import` reads.
std::string readInput() {
  std::string text;
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (in == INVALID_HANDLE_VALUE || in == nullptr) return text;
  char buffer[16 * 1024];
  DWORD n = 0;
  // A pipe whose writer closed it ends with an error (ERROR_BROKEN_PIPE), a file with 0 bytes.
  while (ReadFile(in, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
  return text;
}

int run() {
  const dirhop::SteadyClock clock;  // the run begins
  // A drive without a medium is reported like any absent directory, never by a dialog box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const unsigned codePage = dirhop::outputCodePage();
  auto console = dirhop::makeWindowsConsole(codePage);
  try {
    // The run's limit is kept by the search, on this clock, and by the platform's waits on
    // network drives, with the directory's limit. Directories are not read ahead here.
    Environment env;
    std::unique_ptr<dirhop::FileSystem> fs;
    auto fileSystem = [&](const dirhop::PlatformSettings& settings) -> dirhop::FileSystem& {
      dirhop::WindowsOptions options;
      options.limits = settings.limits;
      options.runStart = clock.start();
#ifdef DIRHOP_TEST_HOOKS
      if (const char* name = env("DIRHOP_TEST_STALL"))
        options.stalledNameForTests = dirhop::toWide(name);
#endif
      fs = dirhop::makeWindowsFileSystem(codePage, options);
      return *fs;
    };
    dirhop::SearchState state(&dirhop::windowsBlockSource());
    std::vector<std::string> argv;
    std::string message;
    if (!readArguments(env, argv, message) || !readAheadRefused(env, message)) {
      console->screen(message);
      return 1;
    }
#ifdef DIRHOP_TEST_HOOKS
    if (const char* name = env("DIRHOP_TEST_ARGUMENTS")) return writeArguments(name, argv);
#endif
    // The memory of visits, in the user's local application data folder: found only when
    // DIRHOP_MEMORY asks for it, or by --memory. Without that folder a search remembers nothing.
    const char* localAppData = env("LOCALAPPDATA");
    std::wstring folder =
        dirhop::WindowsMemoryFile::folderFor(dirhop::toWide(localAppData ? localAppData : ""));
    const bool placed = !folder.empty();
    std::chrono::milliseconds rewritePause{};
#ifdef DIRHOP_TEST_HOOKS
    if (const char* ms = env("DIRHOP_TEST_REWRITE_PAUSE"))
      rewritePause = std::chrono::milliseconds(std::atoi(ms));
#endif
    dirhop::WindowsMemoryFile memory(std::move(folder), rewritePause);
    const char* memorySetting = env("DIRHOP_MEMORY");
    const bool memoryOff = memorySetting != nullptr && std::string_view(memorySetting) == "0";
    if (argv.size() >= 2 && argv[1] == "--memory") {
      dirhop::MemoryPlaces places;
      places.separator = '\\';  // full paths name their drive: C:\...
      return dirhop::memoryCommand(argv, memoryOff ? nullptr : &memory, readInput, *console,
                                   places);
    }
    if (placed) state.memoryFile = &memory;
    return dirhop::runProgram([&env](const char* name) { return env(name); }, argv, fileSystem,
                              clock, *console, dirhop::OutputForm::kInterpreterCommand, state);
  } catch (const std::bad_alloc&) {
    console->screen(dirhop::msg::kOutOfMemory);
  } catch (const std::exception& e) {
    console->screen(std::string(dirhop::msg::kFailure) + e.what());
  }
  return 1;
}

}  // namespace

// The answer is written and flushed when run() returns. ExitProcess ends the process at once,
// without waiting for a thread still stuck on a network drive that stopped answering.
int main() { ExitProcess(static_cast<UINT>(run())); }
