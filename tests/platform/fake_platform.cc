/*
 * Answers the program's platform calls from a directory tree in memory, with scripted failures,
 * delays and vanishing directories. The building calls create nodes through `add`; the platform
 * calls look nodes up through `find`, starting from the current drive and the names kept for it in
 * `cwd_`, and many leave a line in `log`. Time passes only on the fake clock, which `wait` moves
 * no further than the deadline. While a listing is delivered, the guarded calls abort and
 * questions go through the resolver handed to the sink. `runProgram` joins tree, console and
 * environment to the whole program, while `prepareLevel` readies the state for building a single
 * level.
 */
#include "platform/fake_platform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "search/level.h"
#include "search/program.h"

namespace dirhop::testing {
namespace {

// The first value is the separator the program sees. Paths given to the building calls use a
// backslash under either set.
constexpr PlatformTraits kFakeTraits{'\\', false, true};
constexpr PlatformTraits kPosixTraits{'/', true, false};

// Folds ASCII letters only. Lookups compare names this way under both sets of traits.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return out;
}

std::vector<std::string> split(std::string_view path, char separator = '\\') {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(separator, start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// "C:\a\b" -> drive C and {a, b}.
char splitDrive(std::string_view path, std::vector<std::string>& parts) {
  parts = split(path.substr(2));
  return path[0];
}

}  // namespace

FakeFileSystem::FakeFileSystem(bool posixTraits)
    : traits_(posixTraits ? &kPosixTraits : &kFakeTraits) {
  drive('C');
}

// May be repeated for the same letter: the children stay and the same bit is set again. The letter
// must be upper case, as A is bit 0 and C is bit 2.
FakeFileSystem& FakeFileSystem::drive(char letter) {
  roots_[letter].where = std::string{letter, ':', '\\'};
  driveMap |= 1u << (letter - 'A');
  return *this;
}

// The letter gets no root of its own. After driveAt('T', "C:\srv"), `find` looks up \a on T as
// C:\srv\a.
FakeFileSystem& FakeFileSystem::driveAt(char letter, std::string_view path) {
  add(path, true);
  driveRoots_[letter] = std::string(path);
  driveMap |= 1u << (letter - 'A');
  return *this;
}

// Creates the missing nodes along the path and keeps the spelling, flags and children of those
// already there. Links are not followed, so a path through a link adds children to the link's own
// node, not to its target.
FakeFileSystem::Node& FakeFileSystem::add(std::string_view path, bool isDir) {
  std::vector<std::string> parts;
  char letter = splitDrive(path, parts);
  drive(letter);
  Node* node = &roots_[letter];
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto it = std::find_if(node->children.begin(), node->children.end(),
                           [&](const auto& c) { return lower(c->name) == lower(parts[i]); });
    if (it == node->children.end()) {
      node->children.push_back(std::make_unique<Node>());
      node->children.back()->name = parts[i];
      // The root's `where` already ends in a separator, so the first level adds none: "C:\" leads
      // to "C:\a" and then to "C:\a\b".
      node->children.back()->where = (i == 0 ? node->where : node->where + "\\") + parts[i];
      // The push_back may have invalidated `it`, so it is taken afresh.
      it = std::prev(node->children.end());
    }
    node = it->get();
  }
  // Only the last node is set, and the latest call wins: a file added over a directory of the same
  // name makes it a file.
  node->isDir = isDir;
  return *node;
}

FakeFileSystem& FakeFileSystem::dir(std::string_view path) {
  add(path, true);
  return *this;
}
FakeFileSystem& FakeFileSystem::file(std::string_view path) {
  add(path, false);
  return *this;
}
FakeFileSystem& FakeFileSystem::hiddenDir(std::string_view path) {
  add(path, true).hidden = true;
  return *this;
}
// A listing reports a link's kind as unknown, and `toDirectory` comes to light only when it is
// resolved.
FakeFileSystem& FakeFileSystem::link(std::string_view path, bool toDirectory) {
  add(path, toDirectory).isLink = true;
  return *this;
}
// The target is looked up at each use, so it may be created later. While it is missing, the link
// cannot be entered.
FakeFileSystem& FakeFileSystem::linkTo(std::string_view path, std::string_view target) {
  Node& node = add(path, true);
  node.isLink = true;
  node.target = target;
  return *this;
}
// Such a directory is unreadable at once, without any time passing, whereas one set by
// faultListing fails after its delays.
FakeFileSystem& FakeFileSystem::failListing(std::string_view path) {
  add(path, true).failList = true;
  return *this;
}
FakeFileSystem& FakeFileSystem::faultListing(std::string_view path) {
  add(path, true).fault = true;
  return *this;
}
// The delay is charged when the directory is listed or entered through enterRemembered, or, for a
// link, when it is resolved. changeDir charges nothing.
FakeFileSystem& FakeFileSystem::slow(std::string_view path, long ms) {
  add(path, true).slowMs = ms;
  return *this;
}
FakeFileSystem& FakeFileSystem::failEntering(std::string_view path) {
  add(path, true).failEnter = true;
  return *this;
}
FakeFileSystem& FakeFileSystem::vanishAfterListing(std::string_view path) {
  add(path, true).vanishAfterListing = true;
  return *this;
}
// Sets the place without asking whether it can be entered, so a directory under failEntering can
// still be current. The other drives keep their own current directories.
FakeFileSystem& FakeFileSystem::current(std::string_view path) {
  std::vector<std::string> parts;
  drive_ = splitDrive(path, parts);
  add(path, true);
  cwd_[drive_] = parts;
  return *this;
}

std::vector<std::string> FakeFileSystem::calls(std::string_view kind) const {
  std::vector<std::string> out;
  for (const std::string& entry : log) {
    // rfind from position 0 tests for a prefix only, so "cd" finds "cd \a" but not a path with cd
    // inside it.
    if (entry.rfind(kind, 0) == 0) out.push_back(entry);
  }
  return out;
}

// Gives null for a missing name and for a file, since only directories are matched. A drive set by
// driveAt is first rewritten to the directory behind it.
FakeFileSystem::Node* FakeFileSystem::find(char letter, const std::vector<std::string>& parts) {
  if (auto at = driveRoots_.find(letter); at != driveRoots_.end()) {
    std::vector<std::string> full;
    char rootDrive = splitDrive(at->second, full);
    full.insert(full.end(), parts.begin(), parts.end());
    return find(rootDrive, full);
  }
  auto root = roots_.find(letter);
  if (root == roots_.end()) return nullptr;
  Node* node = &root->second;
  for (const std::string& part : parts) {
    auto it = std::find_if(node->children.begin(), node->children.end(), [&](const auto& c) {
      return c->isDir && lower(c->name) == lower(part);
    });
    if (it == node->children.end()) return nullptr;
    node = it->get();
    // The walk goes on from the target, so with \l linked to D:\t the path \l\x means D:\t\x. The
    // caller's list of names still holds l.
    if (!node->target.empty()) {
      std::vector<std::string> targetParts;
      char targetDrive = splitDrive(node->target, targetParts);
      node = find(targetDrive, targetParts);
      if (node == nullptr) return nullptr;
    }
  }
  return node;
}

// Has no leading separator: a and b give "a\b", and the root gives an empty text, as does a drive
// without a recorded place.
std::string FakeFileSystem::currentText() const {
  std::string text;
  auto it = cwd_.find(drive_);
  if (it == cwd_.end()) return text;
  for (const std::string& part : it->second) {
    if (!text.empty()) text += traits_->separator;
    text += part;
  }
  return text;
}

const PlatformTraits& FakeFileSystem::traits() const { return *traits_; }

// A path that is not empty brings its own leading separator, so on drive C "\a" becomes "C:\a" and
// an empty path "C:\".
std::string FakeFileSystem::fullPath(std::string_view path) const {
  std::string root = traits_->hasDriveLine ? std::string{drive_, ':'} : std::string();
  return root + (path.empty() ? std::string(1, traits_->separator) : std::string(path));
}

// Only records the request for a test to look at; nothing is listed and no time passes.
void FakeFileSystem::readAhead(std::span<const std::string_view> paths, const NameTest& next) {
  refuseDuringListing("readAhead");
  Hint& hint = hints.emplace_back();
  hint.paths.assign(paths.begin(), paths.end());
  hint.next = next.abbreviation;
  hint.admits = next.admits;
}

// Tells whether the whole wait fitted before the deadline. With 30 ms left, a wait of 50 moves the
// clock by 30 and fails. A wait of 0 succeeds even after the deadline.
bool FakeFileSystem::wait(long ms) {
  std::chrono::milliseconds now(clock.nowMs);
  auto left = std::min<std::chrono::milliseconds::rep>((limits.deadline(now) - now).count(), ms);
  long waited = std::max(0L, static_cast<long>(left));
  clock.nowMs += waited;
  return waited == ms;
}

// Resolves the links of one listed directory, logging each lookup.
class FakeFileSystem::Resolver final : public EntryResolver {
 public:
  Resolver(FakeFileSystem& fs, const Node& dir, std::string shown)
      : fs_(fs), dir_(dir), shown_(std::move(shown)) {}
  EntryKind resolve(std::string_view name) override {
    fs_.log.push_back("stat " + shown_ + "\\" + std::string(name));
    for (const auto& child : dir_.children) {
      // Only links are answered here, by exact name. Any other entry got its kind from the listing
      // and would come back as kOther.
      if (!child->isLink || child->name != name) continue;
      if (!fs_.wait(child->slowMs)) return EntryKind::kUnknown;
      return child->isDir ? EntryKind::kDirectory : EntryKind::kOther;
    }
    return EntryKind::kOther;
  }

 private:
  FakeFileSystem& fs_;
  const Node& dir_;
  std::string shown_;
};

// A platform may be unable to answer anything else while a listing is delivered (its helper is
// busy with it), so no caller may ask: a call made from inside a listing ends the test run.
void FakeFileSystem::refuseDuringListing(const char* call) const {
  if (!listing_) return;
  std::fprintf(stderr, "fake platform: %s called while a listing was delivered\n", call);
  std::abort();
}

// The order of the checks decides the outcome: an unreadable directory costs no time, a delay can
// run out before a fault shows, and `listedDirs` takes only directories whose entries are
// delivered.
Listing FakeFileSystem::listCurrent(ListingSink& sink) {
  refuseDuringListing("listCurrent");
  std::vector<std::string>& cwd = cwd_[drive_];
  std::string shown;
  for (const std::string& part : cwd) shown += "\\" + part;
  log.push_back(std::string("list ") + drive_ + ":" + (shown.empty() ? "\\" : shown));
  Node* node = find(drive_, cwd);
  if (node == nullptr || node->failList) return Listing::kUnreadable;
  // A link without a target is its own node, and its delay belongs to resolving it, so it is not
  // charged again here.
  if (!wait(msPerListing) || !wait(node->isLink ? 0 : node->slowMs)) return Listing::kTimedOut;
  if (node->fault) return Listing::kFailed;
  // This is the place in the tree, which differs from the logged path when a link or a driveAt
  // drive led here.
  listedDirs.push_back(node->where);
  Resolver resolver(*this, *node, std::string(1, drive_) + ":" + shown);
  listing_ = true;
  for (const auto& child : node->children) {
    if (child->hidden && !hiddenListed) continue;
    EntryKind kind = child->isDir ? EntryKind::kDirectory : EntryKind::kOther;
    if (child->isLink) kind = EntryKind::kUnknown;
    if (child->hidden) {
      sink.hiddenEntry(child->name, kind, resolver);
    } else {
      sink.entry(child->name, kind, resolver);
    }
  }
  listing_ = false;
  // Removal waits until the loop is done, as it would upset the iteration. The sink has seen these
  // names, but entering them now fails.
  std::erase_if(node->children, [](const auto& child) { return child->vanishAfterListing; });
  return Listing::kListed;
}

// Serves questions asked after the listing, when its resolver is gone. The answer, the log line
// and the delay are the same.
EntryKind FakeFileSystem::resolveEntry(std::string_view name) {
  refuseDuringListing("resolveEntry");
  std::vector<std::string>& cwd = cwd_[drive_];
  std::string shown;
  for (const std::string& part : cwd) shown += "\\" + part;
  Node* node = find(drive_, cwd);
  if (node == nullptr) return EntryKind::kOther;
  Resolver resolver(*this, *node, std::string(1, drive_) + ":" + shown);
  return resolver.resolve(name);
}

bool FakeFileSystem::changeDir(const char* path) {
  refuseDuringListing("changeDir");
  std::string shown = path;  // logged with "\\" whatever the traits
  std::replace(shown.begin(), shown.end(), traits_->separator, '\\');
  log.push_back("cd " + shown);
  // Read from the root of the current drive, with or without a leading separator. The current
  // directory changes only on success.
  std::vector<std::string> parts = split(path, traits_->separator);
  Node* node = find(drive_, parts);
  if (node == nullptr || node->failEnter) return false;
  cwd_[drive_] = parts;
  return true;
}

// Tells a directory that is gone from one that cannot be reached now. If \a exists but \a\b does
// not, \a\b is gone; if \a is missing as well, the answer is kNotNow. A missing root has no parent
// to judge by and is also kNotNow.
FileSystem::Reached FakeFileSystem::enterRemembered(const char* path) {
  refuseDuringListing("enterRemembered");
  std::string shown = path;
  std::replace(shown.begin(), shown.end(), traits_->separator, '\\');
  log.push_back("enter " + shown);
  std::vector<std::string> parts = split(path, traits_->separator);
  Node* node = find(drive_, parts);
  if (node == nullptr || !node->isDir) {
    if (parts.empty()) return Reached::kNotNow;
    parts.pop_back();
    Node* parent = find(drive_, parts);
    return parent != nullptr && parent->isDir ? Reached::kGone : Reached::kNotNow;
  }
  // A refusal costs no time, and a delay that outlasts the deadline leaves the current directory
  // as it was.
  if (node->failEnter || !wait(node->slowMs)) return Reached::kNotNow;
  cwd_[drive_] = parts;
  return Reached::kEntered;
}

bool FakeFileSystem::changeToRoot() {
  refuseDuringListing("changeToRoot");
  log.push_back("root");
  Node* root = find(drive_, {});
  if (root == nullptr || root->failEnter) return false;
  cwd_[drive_].clear();
  return true;
}

// The node's address identifies the directory, so reaching it through a link or another drive
// letter gives the same identity.
bool FakeFileSystem::currentIdentity(DirectoryIdentity& id) {
  refuseDuringListing("currentIdentity");
  const Node* node = find(drive_, cwd_[drive_]);
  if (node == nullptr) return false;
  // The drive it lies on, whichever drive reached it.
  id = {static_cast<std::uint64_t>(node->where[0]), reinterpret_cast<std::uintptr_t>(node)};
  return true;
}

bool FakeFileSystem::currentDir(std::string& text) {
  refuseDuringListing("currentDir");
  log.push_back("pwd");
  // The call is logged even when it fails, and `text` is then left alone.
  if (failCurrentDir) return false;
  text = currentText();
  return true;
}

// An absent drive leaves the selection unchanged. A present one resumes at the current directory
// last kept for it.
bool FakeFileSystem::selectDrive(char letter) {
  refuseDuringListing("selectDrive");
  log.push_back(std::string("drive ") + letter);
  if ((driveMap & (1u << (letter - 'A'))) == 0) return false;
  drive_ = letter;
  return true;
}

// Each line feed gains a carriage return, so "D:\n" is stored as four bytes. `output` gets the
// text at once, the terminal only at the flush.
void FakeConsole::out(std::string_view text) {
  std::string lines;
  for (char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  output += lines;
  pending_ += lines;
}

bool FakeConsole::flushOutput() {
  flushed = true;
  if (outputTerminal) terminal += pending_;
  // The pending text is dropped even when it went to no terminal or the flush reports failure;
  // `output` still holds it.
  pending_.clear();
  return !outputFails;
}

void prepareLevel(SearchState& s, std::vector<std::string> abbrevs, int startLevel,
                  std::string_view startPath) {
  for (std::string& a : abbrevs) lowerCase(a);
  // Abbreviation i belongs to level i: those of the start level and above are not used.
  abbrevs.erase(abbrevs.begin(), abbrevs.begin() + startLevel);
  s.query.abbrevs = std::move(abbrevs);
  // The level is the start level while setUpLevels runs and then moves on to the one to be built.
  // For x, a and b with start level 1, the abbreviations left are a and b and the level ends at 2.
  s.level = startLevel;
  setUpLevels(s, startPath);
  s.level = startLevel + 1;
}

RunResult runProgram(FakeFileSystem& fs, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env, bool outputTerminal,
                     bool screenTerminal) {
  FakeConsole console;
  console.outputTerminal = outputTerminal;
  console.screenTerminal = screenTerminal;
  std::vector<std::string> argv{"C:\\TOOLS\\Z_SUBPRG.EXE"};
  argv.insert(argv.end(), args.begin(), args.end());
  EnvironmentLookup lookup = [&env](const char* name) -> const char* {
    auto it = env.find(name);
    // An unset variable gives null, a variable set to nothing an empty text. The pointers lead
    // into `env`, which outlives the run.
    return it == env.end() ? nullptr : it->second.c_str();
  };
  // As the program's start on a system whose drives are directories reads it, without a home in
  // the password database.
  if (!fs.traits().hasDriveLine) lookup = withDriveDefaults(lookup, [] { return std::string(); });
  OutputForm command =
      fs.traits().hasDriveLine ? OutputForm::kInterpreterCommand : OutputForm::kShellCommand;
  auto fileSystem = [&fs](const PlatformSettings& settings) -> FileSystem& {
    // The limits are known only once the program has read its settings, so they reach the tree
    // here, and they stay in `fs` after the run.
    fs.limits = settings.limits;
    return fs;
  };
  SearchState state;
  // The namespace is spelled out because this function bears the same name and would hide the
  // program's own.
  int code = dirhop::runProgram(lookup, argv, fileSystem, fs.clock, console, command, state);
  return {code, console.screenText, console.output, state.stepsTaken, console.terminal};
}

}  // namespace dirhop::testing
