// The file system of a drive-letter system: real drives, each with its own current directory,
// names compared without regard to case, and listings in the file system's own order.
#include "platform/file_system.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/addressable_name.h"
#include "platform/windows/bounded_call.h"
#include "platform/windows/platform.h"
#include "platform/windows/text.h"

namespace dirhop {
namespace {

// Names are matched and written lower-cased: the file system finds them in any case.
constexpr PlatformTraits kWindowsTraits{'\\', false, true};

constexpr DWORD kNotListed = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// The longest wait for one call that a limit allows, in milliseconds: short of INFINITE.
constexpr long long kLongestWaitMs = 0x7FFFFFFF;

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
// Of each entry only what the search is told is kept, its name in one buffer with the others. A
// listing abandoned on its thread stops at its next entry.
struct FoundEntries {
  struct Entry {
    DWORD attributes;
    std::size_t at;  // of its name in `names`
    std::size_t length;
  };
  std::vector<Entry> entries;
  std::wstring names;
  Listing outcome = Listing::kListed;
  std::atomic<bool> abandoned = false;

  std::wstring_view name(const Entry& entry) const {
    return std::wstring_view(names).substr(entry.at, entry.length);
  }
};

// Whether a listing that holds `count` entries and `bytes` bytes of names is cut: one that goes
// on that long would never have ended, on the search's thread or on an abandoned one.
bool pastCap(const ListingCap& cap, std::size_t count, std::size_t bytes) {
  return count >= cap.entries || bytes >= cap.bytes;
}

void findEntries(const std::wstring& pattern, const Limits& limits, FoundEntries& found) {
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                              nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) {
    // The root of an empty drive holds no "." or "..": nothing found is a complete listing.
    found.outcome =
        GetLastError() == ERROR_FILE_NOT_FOUND ? Listing::kListed : Listing::kUnreadable;
    return;
  }
  bool cut = false;
  do {
    std::wstring_view name = data.cFileName;
    found.entries.push_back({data.dwFileAttributes, found.names.size(), name.size()});
    found.names += name;
    cut = pastCap(limits.listingCap, found.entries.size(), found.names.size() * sizeof(wchar_t)) ||
          found.abandoned;
  } while (!cut && FindNextFileW(h, &data));
  if (cut) {
    found.outcome = Listing::kTimedOut;
  } else {
    found.outcome = GetLastError() == ERROR_NO_MORE_FILES ? Listing::kListed : Listing::kUnreadable;
  }
  FindClose(h);
}

// The last level of `path`, the name a directory was listed by.
std::wstring_view lastName(std::wstring_view path) {
  std::size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

bool sameName(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Whether `path` is `place` or lies under it, in any case.
bool isAtOrUnder(std::wstring_view path, std::wstring_view place) {
  if (path.size() < place.size() || !sameName(path.substr(0, place.size()), place)) return false;
  return path.size() == place.size() || place.ends_with(L'\\') || path[place.size()] == L'\\';
}

// The directories of a network that did not answer in this run. A path at or under one of them
// is not asked again, nor anything on a drive where two did not answer: each call that does not
// answer leaves a thread waiting on the network for good.
class StallMemory {
 public:
  explicit StallMemory(int mostStuck) : mostStuck_(mostStuck) {}

  bool skip(std::wstring_view drive, std::wstring_view path) const {
    if (stallsOn(drive) >= mostStuck_) return true;
    return std::any_of(stalls_.begin(), stalls_.end(),
                       [path](const Stall& stall) { return isAtOrUnder(path, stall.path); });
  }

  void add(std::wstring_view drive, std::wstring_view path) {
    stalls_.push_back({std::wstring(drive), std::wstring(path)});
  }

  // Whether the search already noted a directory of `drive` that did not answer; the ones
  // skipped at once after it are not noted each.
  bool noted(std::wstring_view drive) const {
    return std::any_of(notedDrives_.begin(), notedDrives_.end(),
                       [drive](const std::wstring& d) { return sameName(d, drive); });
  }
  void setNoted(std::wstring_view drive) {
    if (!noted(drive)) notedDrives_.emplace_back(drive);
  }

 private:
  struct Stall {
    std::wstring drive;
    std::wstring path;
  };
  int stallsOn(std::wstring_view drive) const {
    return static_cast<int>(std::count_if(stalls_.begin(), stalls_.end(), [drive](const Stall& s) {
      return sameName(s.drive, drive);
    }));
  }
  int mostStuck_;
  std::vector<Stall> stalls_;
  std::vector<std::wstring> notedDrives_;
};

class WindowsFileSystem final : public FileSystem {
 public:
  WindowsFileSystem(unsigned codePage, const WindowsOptions& options)
      : codePage_(codePage), options_(options), stalls_(options.limits.mostStuck) {
    std::wstring start = readCurrentDir();
    if (hasDriveRoot(start)) drive_ = std::string{static_cast<char>(start[0] & ~0x20), ':'};
    remote_ = drive_.empty() || isRemoteDrive(drive_[0]);
  }

  const PlatformTraits& traits() const override { return kWindowsTraits; }

  // On a network drive the listing runs on a thread of its own, bounded by the directory's limit
  // and the run's end; the entries are delivered here once it has answered. Either way a listing
  // is cut at the limits' cap: it would never have ended.
  void listHidden(bool listed) override { hiddenListed_ = listed; }

  EntryKind resolveEntry(std::string_view name) override {
    if (stalled_ != Listing::kListed) return EntryKind::kOther;
    std::wstring current = readCurrentDir();
    ReparseResolver resolver(*this, current);
    return resolver.resolve(name);
  }

  Listing listCurrent(ListingSink& sink) override {
    if (stalled_ != Listing::kListed) return stalled_;
    std::wstring current = readCurrentDir();
    auto found = std::make_shared<FoundEntries>();
    std::wstring pattern = current + (current.ends_with(L'\\') ? L"*" : L"\\*");
    if (mayStall(current)) {
      bool stalls = stallsForTests(current);
      if (!callWithin(waitMs(), [found, pattern, stalls, limits = options_.limits] {
            if (stalls) waitForever();
            findEntries(pattern, limits, *found);
          })) {
        found->abandoned = true;
        noteStall(current);
        return Listing::kTimedOut;
      }
    } else {
      findEntries(pattern, options_.limits, *found);
    }
    if (found->outcome == Listing::kTimedOut) return Listing::kTimedOut;
    ReparseResolver resolver(*this, current);
    for (const FoundEntries::Entry& entry : found->entries) {
      deliver(entry.attributes, found->name(entry), sink, resolver);
    }
    return found->outcome;
  }

  // On a network drive, the directory is first looked at on a thread of its own: one that does
  // not answer in time counts as entered, and its listing says so.
  // One at or under a directory that did not answer before is not asked again: the first of
  // its drive with the note of a directory that does not answer, the others without.
  bool changeDir(const char* path) override {
    stalled_ = Listing::kListed;
    std::wstring full = toWide(drive_ + path);
    if (mayStall(full)) {
      if (stalls_.skip(driveKey(), full)) {
        stalled_ = stalls_.noted(driveKey()) ? Listing::kUnreadable : Listing::kTimedOut;
        stalls_.setNoted(driveKey());
        return true;
      }
      bool stalls = stallsForTests(full);
      if (!callWithin(waitMs(), [full, stalls] {
            if (stalls) waitForever();
            GetFileAttributesW(full.c_str());
          })) {
        noteStall(full);
        stalled_ = Listing::kTimedOut;
        return true;
      }
    }
    return SetCurrentDirectoryW(full.c_str()) != 0;
  }

  // The volume and file index of the current directory, the identity that a junction or a
  // link to it shares.
  // Not asked of a network drive, where opening it could stall, nor of a directory that did not
  // answer (the process still stands in its parent).
  bool currentIdentity(DirectoryIdentity& id) override {
    if (remote_ || stalled_ != Listing::kListed) return false;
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
    stalled_ = Listing::kListed;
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
  // Reparse points found in a listing, opened only when the search asks about their name; on a
  // network, within the limit: one that does not answer is neither kept nor asked again.
  class ReparseResolver final : public EntryResolver {
   public:
    ReparseResolver(WindowsFileSystem& fs, const std::wstring& current)
        : fs_(fs), current_(current) {}

    EntryKind resolve(std::string_view name) override {
      // Opened by its name in the current directory, as listed: the full path could pass the
      // length a plain path may have where the name alone does not. The full path names it for
      // the limit and the memory of stalls.
      std::wstring relative = toWide(std::string(name));
      std::wstring full = current_ + (current_.ends_with(L'\\') ? L"" : L"\\") + relative;
      if (!fs_.mayStall(full)) {
        return opensAsDirectory(relative.c_str()) ? EntryKind::kDirectory : EntryKind::kOther;
      }
      if (fs_.stalls_.skip(fs_.driveKey(), full)) return EntryKind::kOther;
      auto isDirectory = std::make_shared<bool>(false);
      bool stalls = fs_.stallsForTests(full);
      if (!callWithin(fs_.waitMs(), [relative, isDirectory, stalls] {
            if (stalls) waitForever();
            *isDirectory = opensAsDirectory(relative.c_str());
          })) {
        fs_.noteStall(full);
        return EntryKind::kUnknown;  // the search notes it
      }
      return *isDirectory ? EntryKind::kDirectory : EntryKind::kOther;
    }

   private:
    WindowsFileSystem& fs_;
    const std::wstring& current_;
  };

  // The drive a path of this process lies on, as the memory of stalls counts them; a network
  // path without a drive letter counts as one drive.
  std::wstring driveKey() const { return toWide(drive_); }

  // The search notes each one that did not answer; the ones skipped at once after it are not.
  void noteStall(std::wstring_view path) {
    stalls_.add(driveKey(), path);
    stalls_.setNoted(driveKey());
  }

  void deliver(DWORD attributes, std::wstring_view name, ListingSink& sink,
               EntryResolver& resolver) const {
    DWORD notListed = hiddenListed_ ? DWORD{FILE_ATTRIBUTE_SYSTEM} : kNotListed;
    if ((attributes & notListed) != 0) return;
    if (name == L"." || name == L"..") return;  // every directory but a root holds them
    EntryKind kind = EntryKind::kOther;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      bool reparse = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      kind = reparse ? EntryKind::kUnknown : EntryKind::kDirectory;  // a link may dangle
    }
    // A name the caller's code page cannot show could not be read back and typed: no candidate.
    if (!fitsCodePage(name, codePage_)) return;
    std::string text = toUtf8(name);
    // Nor one that the written path would not reach ("ab." is read as "ab", "con" as a device).
    if (kind != EntryKind::kOther && !isAddressableName(text)) return;
    if ((attributes & FILE_ATTRIBUTE_HIDDEN) != 0) {
      sink.hiddenEntry(text, kind, resolver);
    } else {
      sink.entry(text, kind, resolver);
    }
  }

  static bool isRemoteDrive(char letter) {
    const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
    return GetDriveTypeW(root) == DRIVE_REMOTE;
  }

  // Whether a call on `path` may wait on a network: a network drive or path, with a limit set.
  bool mayStall(std::wstring_view path) const {
    return options_.limits.bounded() && (remote_ || stallsForTests(path));
  }

  // How long a call that may stall, begun now, is waited for, in milliseconds: the directory's
  // limit, never past the run's end.
  long waitMs() const {
    auto now = std::chrono::steady_clock::now() - options_.runStart;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(options_.limits.deadline(now) - now);
    return static_cast<long>(std::clamp<long long>(left.count(), 0, kLongestWaitMs));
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
  bool remote_ = false;        // the current drive is on a network
  bool hiddenListed_ = false;  // listings deliver hidden entries too
  // How the listing of the directory last entered ends without asking: kListed to ask it, or
  // kTimedOut (noted) or kUnreadable (not) when it did not answer in time or was skipped.
  Listing stalled_ = Listing::kListed;
  StallMemory stalls_;
};

}  // namespace

std::unique_ptr<FileSystem> makeWindowsFileSystem(unsigned codePage,
                                                  const WindowsOptions& options) {
  return std::make_unique<WindowsFileSystem>(codePage, options);
}

}  // namespace dirhop
