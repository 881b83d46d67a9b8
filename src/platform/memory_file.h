// The file that holds the memory of where the user went: read whole, appended to one record at a
// time, and rewritten whole under a lock. What the records mean is the search's (jump_memory.h);
// this seam carries bytes only. A POSIX implementation, and an in-memory one in the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace dirhop {

class MemoryFile {
 public:
  virtual ~MemoryFile() = default;

  enum class State {
    kRead,      // `text` holds the file
    kAbsent,    // no file yet: nothing remembered
    kRefused,   // there, but not to be used: another's, open to others, a link, unreadable, huge
    kMayStall,  // where a call may stall (a network or FUSE file system): never touched
  };

  // The whole file as `text`, which stays valid until the next read, append or rewrite, or the end
  // of this object, and its time of last change (seconds since 1970) as `changed`: records that
  // carry no time of their own are taken as made then.
  virtual State read(std::string_view& text, std::int64_t& changed) = 0;

  // The file as read takes it, handed to `take` in pieces, in order: each piece but the last ends
  // with a NUL byte (whole records), between two NULs wherever the piece holds two in a row (so
  // that an appended record is seen followed by the next one's NUL); the last may end with a
  // record cut short. A piece lasts only
  // until `take` returns: the pieces may share one buffer, so that a large file costs no memory of
  // its size. `size` receives the bytes of all pieces. By default the whole text is one piece.
  virtual State readPieces(const std::function<void(std::string_view piece)>& take,
                           std::int64_t& changed, std::size_t& size) {
    std::string_view text;
    State state = read(text, changed);
    size = text.size();
    if (state == State::kRead && !text.empty()) take(text);
    return state;
  }

  // Appends `record` in one write, creating the file (and its folder) when there is none; false
  // when it could not be written whole, or the file lies where a call may stall.
  virtual bool append(std::string_view record) = 0;

  // Replaces the text with what `change` makes of it, while no other rewrite runs: records that
  // others append meanwhile are kept. False when it was not done (another rewrite held the lock
  // too long, a fault); the file is then as it was, or holds only more records.
  virtual bool rewrite(const std::function<std::string(std::string_view text)>& change) = 0;

  // Seconds since 1970.
  virtual std::int64_t now() const = 0;

  // Where the file is, as the manual names it to the user.
  virtual std::string where() const = 0;
};

}  // namespace dirhop
