// z_subprg.exe: prints the command that changes to the directory its arguments abbreviate, on a
// drive-letter system whose command scripts z.cmd and y.cmd run it.
#include <windows.h>

#include <exception>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/memory.h"
#include "platform/windows/argument_split.h"
#include "platform/windows/text.h"
#include "search/messages.h"
#include "search/program.h"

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

std::vector<std::string> argumentVector() {
  std::vector<std::string> argv = dirhop::splitCommandLine(dirhop::toUtf8(GetCommandLineW()));
  argv[0] = moduleFileName();
  return argv;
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

}  // namespace

int main() {
  const dirhop::SteadyClock clock;  // the run begins
  // A drive without a medium is reported like any absent directory, never by a dialog box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const unsigned codePage = dirhop::outputCodePage();
  auto console = dirhop::makeWindowsConsole(codePage);
  try {
    auto fs = dirhop::makeWindowsFileSystem(codePage);
    // DIRHOP_TIMEOUT and DIRHOP_READ_AHEAD are taken and have no effect here; the run's limit is
    // kept by the search, on this clock.
    auto fileSystem = [&fs](const dirhop::Settings&) -> dirhop::FileSystem& { return *fs; };
    dirhop::SearchState state(&dirhop::windowsBlockSource());
    Environment env;
    return dirhop::runProgram([&env](const char* name) { return env(name); }, argumentVector(),
                              fileSystem, clock, *console, dirhop::OutputForm::kInterpreterCommand,
                              state);
  } catch (const std::bad_alloc&) {
    console->screen(dirhop::msg::kOutOfMemory);
  } catch (const std::exception& e) {
    console->screen(std::string(dirhop::msg::kFailure) + e.what());
  }
  return 1;
}
