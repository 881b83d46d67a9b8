// The file system of a drive-letter system: real drives, each with its own current directory,
// names compared without regard to case, and listings in the file system's own order.
#include "platform/file_system.h"

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/addressable_name.h"
#include "platform/windows/bounded_call.h"
#include "platform/windows/text.h"

namespace dirhop {
namespace {

// Names are matched and written lower-cased: the file system finds them in any case.
constexpr PlatformTraits kWindowsTraits{'\\', false, true};

constexpr DWORD kNotListed = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Whether a reparse point (a junction, a symbolic link, a placeholder of a cloud folder) opens as
// a directory: a link to a directory counts as one, as cd follows it; a dangling one does not.
bool opensAsDirectory(const wchar_t* name) {
  HANDLE h = CreateFileW(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool isDirectory = GetFileInformationByHandle(h, &info) &&
                     (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  CloseHandle(h);
  return isDirectory;
}

// Reparse points found in a listing, opened only when the search asks about their name.
class ReparseResolver final : public EntryResolver {
 public:
  EntryKind resolve(std::string_view name) override {
    return opensAsDirectory(toWide(std::string(name)).c_str()) ? EntryKind::kDirectory
                                                               : EntryKind::kOther;
  }
};

// The current directory of the current drive, as the system names it ("C:\os2\apps").
std::wstring readCurrentDir() {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(text.size()), text.data());
    if (n == 0) return {};
    if (n < text.size()) {
      text.resize(n);
      return text;
    }
    text.resize(n);  // n counts the end mark when the room was too small
  }
}

bool hasDriveRoot(std::wstring_view path) {
  return path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
}

// The entries of the directory `pattern` ("...\\*") names, as found, and how the listing ended.
struct FoundEntries {
  std::vector<WIN32_FIND_DATAW> entries;
  Listing outcome = Listing::kListed;
};

void findEntries(const std::wstring& pattern, FoundEntries& found) {
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                              nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) {
    // The root of an empty drive holds no "." or "..": nothing found is a complete listing.
    found.outcome =
        GetLastError() == ERROR_FILE_NOT_FOUND ? Listing::kListed : Listing::kUnreadable;
    return;
  }
  do {
    found.entries.push_back(data);
  } while (FindNextFileW(h, &data));
  found.outcome = GetLastError() == ERROR_NO_MORE_FILES ? Listing::kListed : Listing::kUnreadable;
  FindClose(h);
}

// The last level of `path`, the name a directory was listed by.
std::wstring_view lastName(std::wstring_view path) {
  std::size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

class WindowsFileSystem final : public FileSystem {
 public:
  WindowsFileSystem(unsigned codePage, const WindowsOptions& options)
      : codePage_(codePage), options_(options) {
    std::wstring start = readCurrentDir();
    if (hasDriveRoot(start)) drive_ = std::string{static_cast<char>(start[0] & ~0x20), ':'};
    remote_ = drive_.empty() || isRemoteDrive(drive_[0]);
  }

  const PlatformTraits& traits() const override { return kWindowsTraits; }

  // On a network drive the listing runs on a thread of its own, bounded by the directory's limit;
  // the entries are delivered here once it has answered.
  Listing listCurrent(ListingSink& sink) override {
    if (stalled_) return Listing::kTimedOut;
    std::wstring current = readCurrentDir();
    auto found = std::make_shared<FoundEntries>();
    std::wstring pattern = current + (current.ends_with(L'\\') ? L"*" : L"\\*");
    if (mayStall(current)) {
      bool stalls = stallsForTests(current);
      if (!callWithin(options_.directoryMs, [found, pattern, stalls] {
            if (stalls) waitForever();
            findEntries(pattern, *found);
          })) {
        return Listing::kTimedOut;
      }
    } else {
      findEntries(pattern, *found);
    }
    ReparseResolver resolver;
    for (const WIN32_FIND_DATAW& data : found->entries) deliver(data, sink, resolver);
    return found->outcome;
  }

  // On a network drive, the directory is first looked at on a thread of its own: one that does
  // not answer in time counts as entered, and its listing says so.
  bool changeDir(const char* path) override {
    stalled_ = false;
    std::wstring full = toWide(drive_ + path);
    if (mayStall(full)) {
      bool stalls = stallsForTests(full);
      if (!callWithin(options_.directoryMs, [full, stalls] {
            if (stalls) waitForever();
            GetFileAttributesW(full.c_str());
          })) {
        stalled_ = true;
        return true;
      }
    }
    return SetCurrentDirectoryW(full.c_str()) != 0;
  }

  // The volume and file index of the current directory, the identity that a junction or a
  // link to it shares.
  bool currentIdentity(DirectoryIdentity& id) override {
    HANDLE h = CreateFileW(L".", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool known = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    if (!known) return false;
    id = {info.dwVolumeSerialNumber,
          (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    return true;
  }

  // Names the drive, so that a drive whose switch failed cannot leave us on another one's root.
  bool changeToRoot() override { return changeDir("\\"); }

  bool currentDir(std::string& text) override {
    std::wstring current = readCurrentDir();
    if (!hasDriveRoot(current)) return false;  // a network path has no drive to cd on
    text = toUtf8(std::wstring_view(current).substr(3));
    return true;
  }

  bool selectDrive(char letter) override {
    if ((GetLogicalDrives() & (DWORD{1} << (letter - 'A'))) == 0) return false;
    const wchar_t drive[] = {static_cast<wchar_t>(letter), L':', L'\0'};
    drive_ = std::string{letter, ':'};
    remote_ = isRemoteDrive(letter);
    stalled_ = false;
    // To that drive's own current directory; the root comes next. A network drive is not
    // entered here: its root is, through changeToRoot, within the limit.
    if (!remote_) SetCurrentDirectoryW(drive);
    return true;
  }

  std::string resultPath(std::string_view path) const override { return std::string(path); }

  std::string fullPath(std::string_view path) const override {
    return drive_ + (path.empty() ? std::string("\\") : std::string(path));
  }

 private:
  void deliver(const WIN32_FIND_DATAW& data, ListingSink& sink, EntryResolver& resolver) const {
    DWORD attributes = data.dwFileAttributes;
    if ((attributes & kNotListed) != 0) return;
    std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") return;  // every directory but a root holds them
    EntryKind kind = EntryKind::kOther;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      bool reparse = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      kind = reparse ? EntryKind::kUnknown : EntryKind::kDirectory;  // a link may dangle
    }
    // A name the caller's code page cannot show could not be read back and typed: no candidate.
    if (!fitsCodePage(data.cFileName, codePage_)) return;
    std::string name = toUtf8(data.cFileName);
    // Nor one that the written path would not reach ("ab." is read as "ab", "con" as a device).
    if (kind != EntryKind::kOther && !isAddressableName(name)) return;
    sink.entry(name, kind, resolver);
  }

  static bool isRemoteDrive(char letter) {
    const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
    return GetDriveTypeW(root) == DRIVE_REMOTE;
  }

  // Whether a call on `path` may wait on a network: a network drive or path, with a limit set.
  bool mayStall(std::wstring_view path) const {
    return options_.directoryMs > 0 && (remote_ || stallsForTests(path));
  }

  bool stallsForTests(std::wstring_view path) const {
    return !options_.stalledNameForTests.empty() && lastName(path) == options_.stalledNameForTests;
  }

  [[noreturn]] static void waitForever() {
    for (;;) Sleep(INFINITE);
  }

  unsigned codePage_;
  WindowsOptions options_;
  std::string
      drive_;  // "C:" for the current drive; empty when the process started on a network path
  bool remote_ = false;   // the current drive is on a network
  bool stalled_ = false;  // the directory last entered did not answer in time
};

}  // namespace

std::unique_ptr<FileSystem> makeWindowsFileSystem(unsigned codePage,
                                                  const WindowsOptions& options) {
  return std::make_unique<WindowsFileSystem>(codePage, options);
}

}  // namespace dirhop
