// The memory of visits on a drive-letter system: the file "memory" in the user's local
// application data folder, %LOCALAPPDATA%\dirhop, a plain file in a plain folder (neither a
// reparse point: a link, a junction). Same records and bound as on any other system.
//
// Appends are single writes to a file opened for appending only (FILE_APPEND_DATA), which the
// system puts at the end whole: records of runs that jump at once never mix. Every open shares
// reading, writing and deleting, so that no run ever keeps another from its work. A rewrite holds
// the lock (a byte of the file "memory.lock" beside it, locked exclusively, waited for at most
// kLockWait); an append holds the same byte shared, so that it goes to the file the name leads
// to. The rewrite writes the new text to a file of its own, moves the old file aside (an open
// file can be renamed, where a replace of it may be refused), moves the new one into the name,
// and copies over what was appended to the old one meanwhile by a run that waited for the lock
// past kLockWait; then deletes the old one, and what an interrupted rewrite left behind.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/memory_file.h"

namespace dirhop {

class WindowsMemoryFile final : public MemoryFile {
 public:
  static constexpr std::chrono::milliseconds kLockWait{250};
  // A memory of 10,000 directories is well under a megabyte; a larger file is not one this
  // program wrote.
  static constexpr std::size_t kMostBytes = std::size_t{16} << 20;

  // `folder`: where the file is, a full path; empty for none (the file is then absent, and cannot
  // be written).
  explicit WindowsMemoryFile(std::wstring folder) : folder_(std::move(folder)) {}

  // The folder of the memory: LOCALAPPDATA\dirhop when `localAppData` is a full path (X:\... or
  // \\server\share\...), else empty.
  static std::wstring folderFor(std::wstring_view localAppData);

  // The file is copied: `text` is this object's own, and a file that changes while it is used
  // changes nothing of it.
  State read(std::string_view& text, std::int64_t& changed) override;
  bool append(std::string_view record) override;
  bool rewrite(const std::function<std::string(std::string_view text)>& change) override;
  std::int64_t now() const override;
  std::string where() const override;

 private:
  std::wstring file(const wchar_t* name) const { return folder_ + L"\\" + name; }

  std::wstring folder_;
  std::string text_;
};

}  // namespace dirhop
