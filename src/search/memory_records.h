// The records of the memory file: how they are read, written and summed up.
//
// The file is a sequence of records, each ended by a NUL byte, which no path can hold:
//   +COUNT TIME PATH   a visit (COUNT 1) appended by a jump, a chooser or a shell
//   =COUNT TIME PATH   what a rewrite keeps of a directory: its visits summed
// An appended visit starts with a NUL too, so that a record cut short (a full disk, a crash)
// stays apart from the next: an appended record is whole only when its NUL is followed by the
// next one's leading NUL or by the end of the file. Empty records are passed over. COUNT is a whole
// number from 1, TIME the seconds since 1970 of the last visit (empty: the time the file last
// changed, for a shell that cannot tell the time without a process), PATH a full path with any
// bytes. The records of one path add up, whatever their order. A rewrite begins the file with "#1
// SIZE", SIZE the bytes of its records: visits are summed up again once they add 16 KiB to it.
//
// A jump also tells what words led where, so that a correction teaches them:
//   @TIME KEY PATH     a jump: the words KEY led to PATH; a visit of PATH (COUNT 1), appended
//   @TIME ^KEY PATH    the same, made from where the latest jump read from the file had landed
//   ~TIME KEY PATH     what a correction taught at TIME: the words KEY mean PATH; no visit
// KEY is "N W1/W2/.../WN/": the number of words (1 to kMostKeyWords), a blank, then each word
// lower-cased and ended by "/" (no word holds a "/" or a backslash: the program refuses them),
// with a "." before N for a jump from the current directory; at most kMostKeyBytes bytes, and the
// whole record within kMostRecordBytes, else the jump appends a plain visit. A jump is corrected
// when, within kCorrectionSeconds after it, a visit follows (of a shell or a chooser, or a jump
// marked "^") of another place, not inside the one it landed on, whose last name its last word
// admits: the jump then counts as no visit, nor do the visits of its landing in between (the
// shell's record of the same move), and its words are taught the other place. Only the latest jump
// awaits a correction; a later jump ends its wait, and a jump of another shell (not marked)
// corrects none. The latest teaching of the same words stands. A rewrite writes what was taught (at
// most kMostTaught, the latest, of places it keeps) first, as "~" records after the header, and
// keeps a jump still within its wait as it is, after the SIZE bytes: what a jump must read in order
// is those "~" records and what follows SIZE, a bounded part of the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/limits.h"

namespace dirhop {

// The most directories a memory keeps: beyond it a rewrite drops those of least frecency, the
// oldest and rarest.
inline constexpr std::size_t kMostRemembered = 10000;

// The longest record read: a path of kMostPathBytes less its NUL, with its kind, count and time.
inline constexpr std::size_t kMostRecordBytes = kMostPathBytes + 48;

// Whether records of `kind` are appended (after a NUL of their own) rather than written by a
// rewrite.
bool appendedKind(char kind);

// The most that `z_subprg --memory import` reads; an input that goes on is cut there and refused.
inline constexpr std::size_t kMostImportBytes = std::size_t{16} << 20;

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
  std::string_view key;      // '@' and '~': the words, as KEY above
  bool fromLanding = false;  // '@' marked "^"
};

// The bounds of a jump's KEY, and how long a correction may come after it.
inline constexpr std::size_t kMostKeyWords = 32;
inline constexpr std::size_t kMostKeyBytes = 1024;
inline constexpr std::int64_t kCorrectionSeconds = 30;
// The most teachings a rewrite keeps.
inline constexpr std::size_t kMostTaught = 1000;

// The KEY of `words` (lower-cased), empty when they are beyond its bounds.
std::string jumpKey(const std::vector<std::string>& words, bool relative);

// A jump's record as an append writes it: `@` for `key` (empty: a plain visit), marked when made
// `fromLanding`.
std::string appendedJump(std::int64_t time, std::string_view key, std::string_view path,
                         bool fromLanding = false);

// The words `key` teaches `path`.
struct Taught {
  std::string_view key;
  std::string_view path;
  std::int64_t time;
};

// What the jumps of a text taught, read in order of its records. `now` and `separator` are given;
// the rest is filled in.
struct Corrections {
  Corrections(std::int64_t when, char pathSeparator) : now(when), separator(pathSeparator) {}
  Corrections() = default;

  std::int64_t now = 0;
  char separator = '/';
  std::vector<Taught> taught;               // the latest teaching of each KEY, latest last
  std::vector<std::string_view> uncounted;  // one path for each visit that does not count
  Taught awaiting{};  // the latest jump, still within its wait of `now` (else an empty path)
};

// Reads the records of `text`, then those of `more`, in order into `corrections` (records without
// a time as made at `untimed`).
void readCorrections(std::string_view text, std::int64_t untimed, Corrections& corrections,
                     std::string_view more = {});

// The parts of a memory that a jump reads in order: the "~" records after the header, then
// everything past the SIZE bytes of the last rewrite.
std::string_view taughtRecords(std::string_view text);
std::string_view appendedRecords(std::string_view text);

enum class RecordRead { kRecord, kDamaged, kEnd };

// Takes the next record off `text`, the rest of the file (or at least the record, its NUL and the
// byte after it): kEnd when none is left, or only a record without its NUL (a write still
// arriving, or cut short: passed over without a word); kDamaged when the next one is of another
// form, longer than a path may be, or an appended one cut short (taken off too). Linear in the
// bytes it takes off, however many empty records come first.
RecordRead nextRecord(std::string_view& text, MemoryRecord& record);

// The record of `path` as the file holds it.
std::string memoryRecord(char kind, std::uint32_t count, std::int64_t time, std::string_view path);

// A visit of `path` at `time`, as an append writes it.
std::string appendedVisit(std::int64_t time, std::string_view path);

// Every directory of `text`, its records added up, in no order; records without a time are taken
// as made at `untimed`. `damaged` tells whether a record was of another form. A jump corrected
// counts as no visit; with `corrections`, what the jumps taught is read into it too.
std::vector<Remembered> rememberedIn(std::string_view text, std::int64_t untimed, bool& damaged,
                                     Corrections* corrections = nullptr);

// The text a rewrite leaves: at most `most` directories, those of greatest frecency, one "="
// record each, after the header; with `corrections` (of the text `entries` were read from), what
// was taught about the places kept first, and the jump still waiting last.
std::string compactedMemory(std::vector<Remembered> entries, std::int64_t now,
                            std::size_t most = kMostRemembered,
                            const Corrections* corrections = nullptr);

// A line of the list `z_subprg --memory list` writes: the frecency with two decimals, a blank,
// the path, then `end` (a line feed, or a NUL).
std::string listedEntry(const Remembered& entry, std::int64_t now, char end);

// `path` as the memory keeps it: a full path without ".", ".." or empty names and without a
// trailing '/' ("/a/./b//c/../" is "/a/b"). Empty when it is none: not a full path, holding a NUL,
// or as long as kMostPathBytes or longer. With the separator '\\' a full path is a drive's,
// "X:\..." ("/" is taken as a separator too): "C:/a\.\b\\" is "C:\a\b".
std::string plainPath(std::string_view path, char separator = '/');

// The SIZE of the header that begins `text`; 0 when there is none.
std::size_t summedSize(std::string_view text);

}  // namespace dirhop
