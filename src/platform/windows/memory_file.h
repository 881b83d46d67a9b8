// The memory of visits on a drive-letter system: the file "memory" in the user's local
// application data folder, %LOCALAPPDATA%\dirhop, a plain file in a plain folder (neither a
// reparse point: a link, a junction). Same records and bound as on any other system.
//
// Appends are single writes to a file opened for appending only (FILE_APPEND_DATA), which the
// system puts at the end whole: records of runs that jump at once never mix. Every open shares
// reading, writing and deleting, so that no run ever keeps another from its work. A rewrite holds
// the lock (a byte of the file "memory.lock" beside it, locked exclusively, waited for at most
// kLockWait); an append holds the same byte shared, so that it goes to the file the name leads
// to. The rewrite writes the new text to a file of its own, copies over what a run that waited
// for the lock past kLockWait appended to the old file meanwhile, and moves the new file into the
// name over the old one; it deletes first what an interrupted rewrite left behind.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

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
  // `pauseForTests`, for the tests only: how long a rewrite waits, holding the lock, once it has
  // written the new text beside the file.
  explicit WindowsMemoryFile(std::wstring folder, std::chrono::milliseconds pauseForTests = {})
      : folder_(std::move(folder)), pauseForTests_(pauseForTests) {}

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
  std::chrono::milliseconds pauseForTests_;
  std::string text_;
};

}  // namespace dirhop
