#include "platform/windows/memory_file.h"

#include <windows.h>

#include <algorithm>
#include <ctime>
#include <utility>

#include "platform/windows/text.h"

namespace dirhop {
namespace {

constexpr const wchar_t* kMemoryName = L"memory";
constexpr const wchar_t* kLockName = L"memory.lock";
// A rewrite's new text, "memory.new" and the process id, until it is moved into place.
constexpr const wchar_t* kNewPrefix = L"memory.new";
// No run keeps another from reading, appending, or moving a file into the name.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      close();
      h_ = std::exchange(other.h_, INVALID_HANDLE_VALUE);
    }
    return *this;
  }
  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE; }
  void close() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

enum class Opened { kOpen, kAbsent, kRefused };

bool isMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The file at `path` opened with `access` and `disposition`: the name itself, never what a reparse
// point leads to. A reparse point (a link, a junction), a folder or a device is refused.
Opened openPlain(const std::wstring& path, DWORD access, DWORD disposition, Handle& out) {
  out = Handle(CreateFileW(path.c_str(), access | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                           nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!out) return isMissing(GetLastError()) ? Opened::kAbsent : Opened::kRefused;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(out.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(out.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    out.close();
    return Opened::kRefused;
  }
  return Opened::kOpen;
}

// Makes the missing folders along the full path `path`; those that exist stay as they are.
void makeFolders(const std::wstring& path) {
  // Past the root: "X:\", or "\\server\share\".
  std::size_t from = 2;
  if (path.starts_with(L"\\\\")) {
    from = path.find(L'\\', 2);
    if (from != std::wstring::npos) from = path.find(L'\\', from + 1);
  }
  if (from != std::wstring::npos) {
    for (std::size_t at = path.find(L'\\', from + 1); at != std::wstring::npos;
         at = path.find(L'\\', at + 1)) {
      CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    }
  }
  CreateDirectoryW(path.c_str(), nullptr);
}

// Whether `folder` is a plain folder (kOpen), missing (kAbsent), or a reparse point or no folder
// (kRefused). With `create`, a missing one is made first.
Opened folderState(const std::wstring& folder, bool create) {
  if (folder.empty()) return create ? Opened::kRefused : Opened::kAbsent;
  DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES && isMissing(GetLastError()) && create) {
    makeFolders(folder);
    attributes = GetFileAttributesW(folder.c_str());
  }
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return isMissing(GetLastError()) ? Opened::kAbsent : Opened::kRefused;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return Opened::kRefused;
  }
  return Opened::kOpen;
}

// Takes the first byte of `lock`, shared or exclusive, within `wait`: a run that holds it and was
// stopped must not hold this one.
bool lockWithin(HANDLE lock, bool exclusive, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    OVERLAPPED at{};
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (LockFileEx(lock, flags, 0, 1, 0, &at)) return true;
    if (GetLastError() != ERROR_LOCK_VIOLATION || std::chrono::steady_clock::now() >= until) {
      return false;
    }
    Sleep(5);
  }
}

// Appends to `text` what `h` holds from where it stands, `most` bytes at the most. False on a
// fault.
bool readFrom(HANDLE h, std::size_t most, std::string& text) {
  constexpr std::size_t kChunk = 64 * 1024;
  for (std::size_t taken = 0; taken < most;) {
    const std::size_t at = text.size();
    const DWORD want = static_cast<DWORD>(std::min(kChunk, most - taken));
    text.resize(at + want);
    DWORD n = 0;
    const bool read = ReadFile(h, text.data() + at, want, &n, nullptr);
    text.resize(at + n);
    if (!read) return false;
    if (n == 0) break;
    taken += n;
  }
  return true;
}

bool writeWhole(HANDLE h, std::string_view text) {
  while (!text.empty()) {
    DWORD n = 0;
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 30));
    if (!WriteFile(h, text.data(), want, &n, nullptr) || n == 0) return false;
    text.remove_prefix(n);
  }
  return true;
}

std::int64_t unixSeconds(FILETIME time) {
  ULARGE_INTEGER ticks;  // of 100 ns since 1601
  ticks.LowPart = time.dwLowDateTime;
  ticks.HighPart = time.dwHighDateTime;
  return static_cast<std::int64_t>(ticks.QuadPart / 10000000) - 11644473600;
}

}  // namespace

std::wstring WindowsMemoryFile::folderFor(std::wstring_view localAppData) {
  const bool drive = localAppData.size() >= 3 && localAppData[1] == L':' &&
                     localAppData[2] == L'\\' &&
                     ((localAppData[0] >= L'A' && localAppData[0] <= L'Z') ||
                      (localAppData[0] >= L'a' && localAppData[0] <= L'z'));
  const bool network = localAppData.size() > 2 && localAppData.starts_with(L"\\\\");
  if (!drive && !network) return {};
  std::wstring folder(localAppData);
  if (!folder.ends_with(L'\\')) folder += L'\\';
  return folder + L"dirhop";
}

std::string WindowsMemoryFile::where() const {
  return folder_.empty() ? "%LOCALAPPDATA%\\dirhop\\memory" : toUtf8(file(kMemoryName));
}

MemoryFile::State WindowsMemoryFile::read(std::string_view& text, std::int64_t& changed) {
  text = {};
  text_.clear();
  Opened folder = folderState(folder_, false);
  if (folder != Opened::kOpen) return folder == Opened::kAbsent ? State::kAbsent : State::kRefused;
  Handle h;
  Opened opened = openPlain(file(kMemoryName), GENERIC_READ, OPEN_EXISTING, h);
  if (opened != Opened::kOpen) {
    return opened == Opened::kAbsent ? State::kAbsent : State::kRefused;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h.get(), &info)) return State::kRefused;
  const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  if (size > kMostBytes) return State::kRefused;
  // What is appended meanwhile is the next run's.
  text_.reserve(size);
  if (!readFrom(h.get(), size, text_)) {
    text_.clear();
    return State::kRefused;
  }
  text = text_;
  changed = unixSeconds(info.ftLastWriteTime);
  return State::kRead;
}

bool WindowsMemoryFile::append(std::string_view record) {
  if (folderState(folder_, true) != Opened::kOpen) return false;
  Handle lock;
  // Past the wait (a rewrite stopped, or a machine under load) the visit goes in without the
  // lock, and the rewrite copies it over after its move.
  if (openPlain(file(kLockName), GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, lock) ==
          Opened::kOpen &&
      !lockWithin(lock.get(), false, kLockWait)) {
    lock.close();
  }
  Handle out;
  if (openPlain(file(kMemoryName), FILE_APPEND_DATA, OPEN_ALWAYS, out) != Opened::kOpen) {
    return false;
  }
  // One write: the system puts it at the end whole.
  DWORD written = 0;
  return record.size() <= (1u << 30) &&
         WriteFile(out.get(), record.data(), static_cast<DWORD>(record.size()), &written,
                   nullptr) &&
         written == record.size();
}

bool WindowsMemoryFile::rewrite(const std::function<std::string(std::string_view text)>& change) {
  if (folderState(folder_, true) != Opened::kOpen) return false;
  Handle lock;
  if (openPlain(file(kLockName), GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, lock) !=
          Opened::kOpen ||
      !lockWithin(lock.get(), true, kLockWait)) {
    return false;
  }
  // Only the holder of the lock writes a new text: any there now is an interrupted rewrite's.
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(file((std::wstring(kNewPrefix) + L"*").c_str()).c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      DeleteFileW(file(found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }

  const std::wstring named = file(kMemoryName);
  const std::wstring fresh = file((kNewPrefix + std::to_wstring(GetCurrentProcessId())).c_str());
  Handle old;
  std::string text;
  Opened was = openPlain(named, GENERIC_READ, OPEN_EXISTING, old);
  if (was == Opened::kRefused) return false;
  if (was == Opened::kOpen && !readFrom(old.get(), kMostBytes + 1, text)) return false;
  if (text.size() > kMostBytes) return false;
  Handle out;
  // No flush to the disk: the lock is held for as short a time as can be, and a file cut short
  // by a crash is read as a damaged memory, which changes no jump.
  bool done = openPlain(fresh, GENERIC_WRITE, CREATE_ALWAYS, out) == Opened::kOpen &&
              writeWhole(out.get(), change(text));
  out.close();
  if (pauseForTests_.count() > 0) Sleep(static_cast<DWORD>(pauseForTests_.count()));
  // What a run past the wait appended to the old file since it was read goes on. The old file is
  // closed first: not every system replaces a file that is open (wine does not).
  std::string late;
  if (was == Opened::kOpen) readFrom(old.get(), kMostBytes, late);
  old.close();
  // Tried again while a reader, or a run past the wait, holds the file for a moment; never over
  // a file that such a run made meanwhile where there was none.
  const DWORD how = was == Opened::kOpen ? MOVEFILE_REPLACE_EXISTING : 0;
  const auto until = std::chrono::steady_clock::now() + kLockWait;
  while (done && !MoveFileExW(fresh.c_str(), named.c_str(), how)) {
    const DWORD error = GetLastError();
    done = (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) &&
           std::chrono::steady_clock::now() < until;
    if (done) Sleep(5);
  }
  if (!done) {
    DeleteFileW(fresh.c_str());
    return false;
  }
  if (!late.empty()) {
    Handle now;
    if (openPlain(named, FILE_APPEND_DATA, OPEN_EXISTING, now) == Opened::kOpen) {
      writeWhole(now.get(), late);
    }
  }
  return true;
}

std::int64_t WindowsMemoryFile::now() const {
  return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace dirhop
