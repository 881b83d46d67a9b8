// The file-system and drive services the search needs: listing the current directory, changing
// directory, reading the current directory, and selecting a drive. One interface, a POSIX
// implementation, and an in-memory one in the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dirhop {

// What the search must know about the file system it runs on.
struct PlatformTraits {
  char separator;      // between path components, also the whole text of the root
  bool keepsNameCase;  // candidate paths keep each name as listed (case-sensitive systems)
  bool hasDriveLine;   // a command names a drive in use by a line "X:" ahead of the cd
};

// How a listing ended.
enum class Listing {
  kListed,      // every entry was delivered
  kUnreadable,  // the directory could not be read (no permission, gone); what was delivered stands
  kFailed,  // a fault of the system (an I/O error, too many open files); what was delivered stands
  kTimedOut,  // no answer within the directory's time limit: as if it could not be entered
  // Not asked: it has not answered since an earlier search, whose helper still waits there. As if
  // it could not be entered.
  kStalledBefore,
};

// Whether a listing ended as if the directory could not be entered, with a note.
inline bool endsAsStall(Listing listing) {
  return listing == Listing::kTimedOut || listing == Listing::kStalledBefore;
}

// What a listing tells of one entry.
enum class EntryKind {
  kDirectory,
  kOther,    // a file, a device: nothing cd can enter
  kUnknown,  // a link, or an entry of a file system that reports no types
  // A resolver's answer only: not looked at, as it leads where nothing has answered since an
  // earlier search.
  kStalledBefore,
};

// Tells what an entry of the directory being listed is, following links as cd does. Looking may
// reach another file system (a link's target), so a sink asks only about a name that can matter.
class EntryResolver {
 public:
  // kDirectory or kOther; kUnknown when no answer came within the time limit, kStalledBefore when
  // it was not asked for that reason. The last two the search notes.
  virtual EntryKind resolve(std::string_view name) = 0;

 protected:
  ~EntryResolver() = default;
};

// Receives the entries of one listing, in the order the file system returns them.
class ListingSink {
 public:
  // An entry of kind kUnknown is a directory only if `resolver` says so.
  virtual void entry(std::string_view name, EntryKind kind, EntryResolver& resolver) = 0;

  // A hidden entry, delivered only when FileSystem::listHidden asked for them; taken as any
  // other unless the sink tells them apart.
  virtual void hiddenEntry(std::string_view name, EntryKind kind, EntryResolver& resolver) {
    entry(name, kind, resolver);
  }

 protected:
  ~ListingSink() = default;
};

// Which directory a path leads to, as the system tells directories apart: device and inode, or
// volume and file index. A link back to a directory has that directory's identity.
struct DirectoryIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  friend bool operator==(const DirectoryIdentity&, const DirectoryIdentity&) = default;
};

// Which subdirectories of a level can be candidates: `admits(abbreviation, skippedNames, name)`
// with the name as listed and the names the user excludes (lower-cased). It may be called from
// another thread than the search's.
struct NameTest {
  using Admits = bool (*)(std::string_view abbreviation,
                          const std::vector<std::string>& skippedNames, std::string_view name);
  std::string_view abbreviation;
  Admits admits = nullptr;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual const PlatformTraits& traits() const = 0;

  // Lists the current directory. Hidden entries (unless listHidden asked for them), "." and ".."
  // are not delivered; a directory that cannot be read delivers nothing. Nothing stays open once
  // this returns.
  virtual Listing listCurrent(ListingSink& sink) = 0;

  // Whether the listings that follow deliver hidden entries too, through ListingSink::hiddenEntry:
  // names that begin with "." on POSIX, entries marked hidden (not system) on Windows. Off until
  // asked.
  virtual void listHidden(bool listed) { (void)listed; }

  // What the entry `name` of the current directory, delivered by an earlier listing of it as
  // kUnknown, is: what that listing's resolver would have answered.
  virtual EntryKind resolveEntry(std::string_view name) {
    (void)name;
    return EntryKind::kOther;
  }

  // Makes `path` (absolute from the root of the current drive) the current directory. A directory
  // that fails otherwise than by permission, or does not answer in time, counts as entered: its
  // listing tells what happened.
  virtual bool changeDir(const char* path) = 0;

  // How entering a directory that the search did not walk to ended.
  enum class Reached {
    kEntered,  // the current directory now, and it answered
    kGone,     // not there, or no directory, while the directory above it is one
    kNotNow,   // kept out for now: no permission, skipped by the user, no answer in time, a fault
  };

  // Makes `path` (absolute from the root of the current drive) the current directory where the
  // search did not walk to it, as a remembered directory: whatever path leads there, it is
  // entered as the search would enter it, through the stall guard where a call may stall, never
  // at or below a directory the user skips, and not once the run's time is spent.
  virtual Reached enterRemembered(const char* path) {
    if (!changeDir(path)) return Reached::kNotNow;
    // A directory that does not answer counts as entered; its listing tells.
    struct Nothing final : ListingSink {
      void entry(std::string_view, EntryKind, EntryResolver&) override {}
    } nothing;
    return endsAsStall(listCurrent(nothing)) ? Reached::kNotNow : Reached::kEntered;
  }

  // The identity of the current directory; false when the system cannot tell, or telling could
  // stall. Asked only by a search whose levels may repeat a directory through a link.
  virtual bool currentIdentity(DirectoryIdentity& id) {
    (void)id;
    return false;
  }

  // Makes the root of the current drive the current directory.
  virtual bool changeToRoot() = 0;

  // The current directory without its leading separator; empty at the root.
  virtual bool currentDir(std::string& text) = 0;

  // Makes drive `letter` (A to Z) the current drive if it is present.
  virtual bool selectDrive(char letter) = 0;

  // The path that a command run on the current drive names for `path`.
  virtual std::string resultPath(std::string_view path) const = 0;

  // `path` as a full path that names the same directory from anywhere, with its drive or root.
  virtual std::string fullPath(std::string_view path) const = 0;

  // Directories (paths as changeDir takes them) that the search is likely to enter soon, nearest
  // first, and which of their subdirectories it would enter after each: those whose name `next`
  // admits (none when `next.admits` is null). Only a hint: whether and when they are read changes
  // nothing that a listing returns.
  virtual void readAhead(std::span<const std::string_view> paths, const NameTest& next) {
    (void)paths;
    (void)next;
  }
};

// `path` read as the shell's logical cd reads it: "." and empty components dropped, each ".."
// taking away the component before it.
std::string normalizeLexically(std::string_view path);

}  // namespace dirhop
