// The memory of where the user went: which directories the jumps reached, how often and when
// last, what words led there and what a correction taught them, and how a search asks it first.
// Read once per run from one small file (MemoryFile), it answers a search with the remembered
// directory that the words reach and that ranks first (jump_rank.h); the live search runs when
// none is left. When the first one's last name merely holds the last word, the live search runs
// once too, as it would without a memory, within the run's one budget and time limit, and its
// first answer is ranked with the remembered one: a directory named so wins (settle).
//
// The file's records are described in memory_records.h, their ranking in jump_rank.h and the
// commands that show and tend the memory in memory_command.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "search/jump_rank.h"
#include "search/memory_command.h"
#include "search/memory_records.h"
#include "search/search_driver.h"
#include "search/search_state.h"

namespace dirhop {

class Console;
class FileSystem;
class MemoryFile;

// Keeps the first answer of a search, and ends it there.
class FirstAnswer final : public ResultSink {
 public:
  FirstAnswer(const FileSystem& fs, std::string_view driveList) : fs_(fs), driveList_(driveList) {}
  bool take(const SearchResult& result) override;

  std::string path;  // as the search named it, on `drive`
  std::string full;  // empty: no answer
  char drive = '\0';
  std::size_t driveIndex = 0;  // in the run's drive list

 private:
  const FileSystem& fs_;
  std::string_view driveList_;
};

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

  // Whether answer left a remembered directory waiting for the live search's first answer.
  bool holding() const { return !held_.full.empty(); }

  // Hands to `results` what ranks first of the directory held and `live` (the search's first
  // answer, if any); returns the exit code.
  int settle(SearchState& s, FileSystem& fs, ResultSink& results, const FirstAnswer& live);

  // Remembers a visit of `fullPath` now, with the words that led there.
  void record(std::string_view fullPath, Console& console);

  // The most remembered directories a list enters: more than a completion shows.
  static constexpr std::size_t kMostListed = 100;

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

  // Bytes of visits appended before a rewrite sums them up.
  static constexpr std::size_t kSlackBytes = 16 * 1024;
  // How long a remembered directory that cannot be entered is kept after its last visit: 90 days.
  static constexpr std::int64_t kLongAbsence = 90 * 24 * 3600;

  // A remembered directory waiting for the live search's answer.
  struct Held {
    std::string full;
    std::size_t driveIndex = 0;
    std::string path;  // as changeDir takes it, on `drive`
    char drive = '\0';
    std::uint32_t count = 0;
    std::int64_t last = 0;
  };

  MemoryFile& file_;
  bool anyDepth_;
  Held held_;
  std::string key_;       // the words, as a jump's record keeps them
  std::string lastWord_;  // lower-cased
  std::string here_;      // the current directory, as fullPath names it
  char separator_ = '/';
  bool fromLanding_ = false;  // the run began where the latest jump landed
  bool noted_ = false;
  bool damaged_ = false;
  bool read_ = false;         // read, or absent: a memory the run may write
  std::int64_t changed_ = 0;  // when the file last changed, as read
  std::size_t listed_ = 0;
  std::size_t bytes_ = 0;   // of the file as read
  std::size_t summed_ = 0;  // of them, what the last rewrite summed up
  std::vector<std::string> levelWords_, anyDepthWords_;
  std::string name_;  // a lower-cased name; its memory is reused
};

// Calls `take` with each record of `text` whose last name holds `word` (lower-cased), as
// matchPosition tells: the record, its NUL and the byte after it where there is one (for
// nextRecord). A memory of 10,000 directories is read on every jump: instead of every record,
// only the places that hold the rarest byte of the word are looked at, and each record that holds
// one is measured once, so the work is linear in the size of `text` whatever a record holds.
// `looked`, when given, receives that work: the places looked at and the bytes of the records
// measured.
void forEachHolding(std::string_view text, std::string_view word, char separator,
                    const std::function<void(std::string_view record)>& take,
                    std::size_t* looked = nullptr);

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

}  // namespace dirhop
