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
// SIZE", SIZE the bytes of its records: visits are summed up again once they add a quarter to it.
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
};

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
// as made at `untimed`. `damaged` tells whether a record was of another form.
std::vector<Remembered> rememberedIn(std::string_view text, std::int64_t untimed, bool& damaged);

// The text a rewrite leaves: at most `most` directories, those of greatest frecency, one "="
// record each, after the header.
std::string compactedMemory(std::vector<Remembered> entries, std::int64_t now,
                            std::size_t most = kMostRemembered);

// A line of the list `z_subprg --memory list` writes: the frecency with two decimals, a blank,
// the path, then `end` (a line feed, or a NUL).
std::string listedEntry(const Remembered& entry, std::int64_t now, char end);

// `path` as the memory keeps it: a full path without ".", ".." or empty names and without a
// trailing '/' ("/a/./b//c/../" is "/a/b"). Empty when it is none: not a full path, holding a NUL,
// or as long as kMostPathBytes or longer.
std::string plainPath(std::string_view path);

// The SIZE of the header that begins `text`; 0 when there is none.
std::size_t summedSize(std::string_view text);

}  // namespace dirhop
