// The memory of where the user went: which directories the jumps reached, how often and when
// last, and how a search asks it first. Read once per run from one small file (MemoryFile), it
// answers a search with the remembered directory that the words reach and that is visited most
// often and most lately; the live search runs only when none is left.
//
// The file is a sequence of records, each ended by a NUL byte, which no path can hold:
//   +COUNT TIME PATH   a visit (COUNT 1) appended by a jump, a chooser or a shell
//   =COUNT TIME PATH   what a rewrite keeps of a directory: its visits summed
// An appended visit starts with a NUL too, so that a record cut short (a full disk, a crash)
// stays apart from the next; empty records are passed over. COUNT is a whole number from 1, TIME
// the seconds since 1970 of the last visit (empty: the time the file last changed, for a shell
// that cannot tell the time without a process), PATH a full path with any bytes. The records of
// one path add up, whatever their order. A rewrite begins the file with "#1 SIZE", SIZE the bytes
// of its records: visits are summed up again once they add a quarter to it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "search/search_driver.h"
#include "search/search_state.h"

namespace dirhop {

class Console;
class FileSystem;
class MemoryFile;

// The most directories a memory keeps: beyond it a rewrite drops those of least frecency, the
// oldest and rarest.
inline constexpr std::size_t kMostRemembered = 10000;

// One directory remembered.
struct Remembered {
  std::string path;
  std::uint32_t count = 0;
  std::int64_t last = 0;  // seconds since 1970
};

// One record of the file as read.
struct MemoryRecord {
  char kind = '+';  // '+' a visit, '=' what a rewrite kept
  std::uint32_t count = 0;
  std::int64_t time = 0;
  bool timed = false;  // false: TIME was empty
  std::string_view path;
};

enum class RecordRead { kRecord, kDamaged, kEnd };

// Takes the next record off `text`: kEnd when none is left, or only a record without its NUL (a
// write still arriving, or cut short: passed over without a word); kDamaged when the next one is
// of another form (taken off too).
RecordRead nextRecord(std::string_view& text, MemoryRecord& record);

// The record of `path` as the file holds it.
std::string memoryRecord(char kind, std::uint32_t count, std::int64_t time, std::string_view path);

// A visit of `path` at `time`, as an append writes it.
std::string appendedVisit(std::int64_t time, std::string_view path);

// How a directory ranks: its visits, weighted by how long ago the last one was (four times within
// the hour, twice within the day, half within the week, a quarter after that).
double frecency(std::uint32_t count, std::int64_t last, std::int64_t now);

// Every directory of `text`, its records added up, in no order; records without a time are taken
// as made at `untimed`. `damaged` tells whether a record was of another form.
std::vector<Remembered> rememberedIn(std::string_view text, std::int64_t untimed, bool& damaged);

// Best first: greater frecency, then the later visit, then the path's bytes.
void rankRemembered(std::vector<Remembered>& entries, std::int64_t now);

// The text a rewrite leaves: at most `most` directories, those of greatest frecency, one "="
// record each, after the header.
std::string compactedMemory(std::vector<Remembered> entries, std::int64_t now,
                            std::size_t most = kMostRemembered);

// A line of the list `z_subprg --memory list` writes: the frecency with two decimals, a blank,
// the path, then `end` (a line feed, or a NUL).
std::string listedEntry(const Remembered& entry, std::int64_t now, char end);

// The SIZE of the header that begins `text`; 0 when there is none.
std::size_t summedSize(std::string_view text);

// One run's use of the memory: asked before the search, told the answer after it. Tells the user
// at most once per run that the memory cannot be used, and the search goes on without it.
class JumpMemory {
 public:
  // `anyDepth`: a remembered directory also counts as reached when the words abbreviate
  // directories of its path in order, at any depth, the last word its last name.
  JumpMemory(MemoryFile& file, bool anyDepth) : file_(file), anyDepth_(anyDepth) {}

  // Called once the query is parsed and the start is known (`startPath`, for a relative query),
  // before the search: hands the best remembered match that still exists to `results` (every
  // one, best first, when every match is asked for). True when that answers the run, with its
  // exit code in `code`; false when the search is to run (it then adds its own matches).
  bool answer(SearchState& s, FileSystem& fs, Console& console, ResultSink& results,
              std::string_view startPath, int& code);

  // The remembered matches a list began with.
  std::size_t listed() const { return listed_; }

  // Remembers a visit of `fullPath` now.
  void record(std::string_view fullPath, Console& console);

 private:
  struct Match;
  struct Root {
    char drive;
    std::string full;  // the start directory, as fullPath names it
    std::string path;  // the same, as changeDir takes it
  };
  std::vector<Root> rootsOf(SearchState& s, FileSystem& fs, std::string_view startPath);
  bool reaches(const SearchState& s, std::string_view below, char separator);
  bool offer(SearchState& s, FileSystem& fs, ResultSink& results, const std::vector<Root>& roots,
             std::vector<Match>& matches, int& code);
  void note(Console& console, const char* reason);
  // Rewrites the memory without `paths`.
  void forget(const std::vector<std::string>& paths);

  // Bytes of visits appended before a rewrite sums them up, at the least.
  static constexpr std::size_t kSlackBytes = 16 * 1024;

  MemoryFile& file_;
  bool anyDepth_;
  bool noted_ = false;
  bool damaged_ = false;
  bool read_ = false;         // read, or absent: a memory the run may write
  std::int64_t changed_ = 0;  // when the file last changed, as read
  std::size_t listed_ = 0;
  std::string_view text_;  // the file as read
  std::vector<std::string> levelWords_, anyDepthWords_;
  std::string name_;  // a lower-cased name; its memory is reused
};

// Passes each result on to `inner`, and keeps the full path of the first: the answer of a run
// that asks for one.
class RememberingSink final : public ResultSink {
 public:
  RememberingSink(ResultSink& inner, const FileSystem& fs) : inner_(inner), fs_(fs) {}
  bool take(const SearchResult& result) override;
  const std::string& answer() const { return answer_; }

 private:
  ResultSink& inner_;
  const FileSystem& fs_;
  std::string answer_;
  bool taken_ = false;
};

// `z_subprg --memory ...` (argv[1] is "--memory"): "list", "forget PATH", "import" (lines
// "SCORE PATH" read by `input`), "add PATH". `file` is null when the memory is off. Returns the
// exit code.
int memoryCommand(const std::vector<std::string>& argv, MemoryFile* file,
                  const std::function<std::string()>& input, Console& console);

}  // namespace dirhop
