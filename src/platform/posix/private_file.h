// Files that only the user may touch, kept in a folder of the user's own: the record of stalls
// and the memory of visits. A folder of 0700 and files of 0600 owned by the user the process runs
// as, neither of them a link, opened without blocking (a FIFO in a file's place is refused at
// once). A folder or file of the user's own that is open to others is closed (its mode made 0700
// or 0600 on what was opened); one that is a link, another's, or no folder or regular file is
// refused, never repaired.
#pragma once

#include <chrono>
#include <string>

namespace dirhop {

// The folder `folder` (a full path), opened for openat; created with 0700 when `create` and it is
// missing (its missing parents too, with 0700), but only inside folders of the user's own or
// shared ones with the sticky bit (as /tmp): never inside another user's home. -1 with errno:
// ENOENT when it is missing, EPERM when it is there but not the user's own (or its open mode
// could not be closed), others as the system tells.
int openPrivateFolder(const std::string& folder, bool create);

// The file `name` in the folder `dir` (from openPrivateFolder), opened with `flags` (O_CREAT
// makes it with 0600). -1 with errno: ENOENT when it is missing, EPERM when it is not a regular
// file of the user's own, ELOOP when it is a link, ENXIO for a FIFO that nobody reads.
int openPrivateFile(int dir, const char* name, int flags);

// Takes the lock `operation` (LOCK_SH or LOCK_EX) on `fd` within `wait`: a run that holds it and
// was stopped (Ctrl-Z) must not hold this one. False when it was not taken.
bool lockWithin(int fd, int operation, std::chrono::milliseconds wait);

}  // namespace dirhop
