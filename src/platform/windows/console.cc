// The screen is the console (CONOUT$), so that messages stay visible while the caller captures or
// redirects standard output and standard error; without a console, standard error. Standard output
// is in text mode and in the console's output code page, which is how a command script reads it.
#include "platform/console.h"

#include <windows.h>

#include <string>

#include "platform/windows/platform.h"
#include "platform/windows/text.h"

namespace dirhop {
namespace {

bool writeAll(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD n = 0;
    if (!WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) || n == 0)
      return false;
    bytes.remove_prefix(n);
  }
  return true;
}

// Each line feed leaves as a carriage return and a line feed.
std::string toTextMode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 2);
  for (char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class WindowsConsole final : public Console {
 public:
  explicit WindowsConsole(unsigned codePage) : codePage_(codePage) {}

  ~WindowsConsole() override {
    if (screen_ != INVALID_HANDLE_VALUE) CloseHandle(screen_);
  }

  void screen(std::string_view text) override {
    openScreen();
    if (screen_ != INVALID_HANDLE_VALUE) {
      std::wstring wide = toWide(text);
      DWORD n = 0;
      WriteConsoleW(screen_, wide.data(), static_cast<DWORD>(wide.size()), &n, nullptr);
      return;
    }
    std::string bytes;
    toCodePage(text, codePage_, bytes);               // a message shows what fits
    writeAll(GetStdHandle(STD_ERROR_HANDLE), bytes);  // nowhere left to report a failure to
  }

  void out(std::string_view text) override { pending_ += text; }

  // A result that the code page cannot carry would reach the caller as another path: it is a
  // failure to write, not a wrong directory.
  bool flushOutput() override {
    std::string bytes;
    bool fits = toCodePage(pending_, codePage_, bytes);
    pending_.clear();
    return fits && writeAll(GetStdHandle(STD_OUTPUT_HANDLE), toTextMode(bytes));
  }

  // z.cmd and y.cmd are installed as commands: there are no functions to load, so no hint.
  bool outputIsTerminal() override { return false; }

  // The console takes a carriage return as a terminal does: the progress line is drawn there.
  bool screenIsTerminal() override {
    openScreen();
    return screen_ != INVALID_HANDLE_VALUE;
  }

  // The width of the screen buffer, where a line wraps.
  std::size_t screenColumns() override {
    openScreen();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (screen_ == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen_, &info) ||
        info.dwSize.X <= 0) {
      return 0;
    }
    return static_cast<std::size_t>(info.dwSize.X);
  }

 private:
  void openScreen() {
    if (screenOpened_) return;
    screen_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    screenOpened_ = true;
  }

  unsigned codePage_;
  bool screenOpened_ = false;
  HANDLE screen_ = INVALID_HANDLE_VALUE;
  std::string pending_;
};

}  // namespace

std::unique_ptr<Console> makeWindowsConsole(unsigned codePage) {
  return std::make_unique<WindowsConsole>(codePage);
}

}  // namespace dirhop
