// The file system of a drive-letter system: real drives, each with its own current directory,
// names compared without regard to case, and listings in the file system's own order.
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/file_system.h"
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

class WindowsFileSystem final : public FileSystem {
 public:
  explicit WindowsFileSystem(unsigned codePage) : codePage_(codePage) {
    std::wstring start = readCurrentDir();
    if (hasDriveRoot(start)) drive_ = std::string{static_cast<char>(start[0] & ~0x20), ':'};
  }

  const PlatformTraits& traits() const override { return kWindowsTraits; }

  Listing listCurrent(ListingSink& sink) override {
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileExW(L"*", FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) {
      // The root of an empty drive holds no "." or "..": nothing found is a complete listing.
      return GetLastError() == ERROR_FILE_NOT_FOUND ? Listing::kListed : Listing::kUnreadable;
    }
    ReparseResolver resolver;
    do {
      deliver(data, sink, resolver);
    } while (FindNextFileW(h, &data));
    Listing outcome = GetLastError() == ERROR_NO_MORE_FILES ? Listing::kListed : Listing::kUnreadable;
    FindClose(h);
    return outcome;
  }

  bool changeDir(const char* path) override {
    return SetCurrentDirectoryW(toWide(drive_ + path).c_str()) != 0;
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
  bool changeToRoot() override { return SetCurrentDirectoryW(toWide(drive_ + "\\").c_str()) != 0; }

  bool currentDir(std::string& text) override {
    std::wstring current = readCurrentDir();
    if (!hasDriveRoot(current)) return false;  // a network path has no drive to cd on
    text = toUtf8(std::wstring_view(current).substr(3));
    return true;
  }

  bool selectDrive(char letter) override {
    if ((GetLogicalDrives() & (DWORD{1} << (letter - 'A'))) == 0) return false;
    const wchar_t drive[] = {static_cast<wchar_t>(letter), L':', L'\0'};
    SetCurrentDirectoryW(drive);  // to that drive's own current directory; the root comes next
    drive_ = std::string{letter, ':'};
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
    EntryKind kind = EntryKind::kOther;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      bool reparse = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      kind = reparse ? EntryKind::kUnknown : EntryKind::kDirectory;  // a link may dangle
    }
    // A name the caller's code page cannot show could not be read back and typed: no candidate.
    if (!fitsCodePage(data.cFileName, codePage_)) return;
    sink.entry(toUtf8(data.cFileName), kind, resolver);
  }

  unsigned codePage_;
  std::string drive_;  // "C:" for the current drive; empty when the process started on a network path
};

}  // namespace

std::unique_ptr<FileSystem> makeWindowsFileSystem(unsigned codePage) {
  return std::make_unique<WindowsFileSystem>(codePage);
}

}  // namespace dirhop
