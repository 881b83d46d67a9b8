// A call that may not answer (a directory on a network drive that has stopped answering), run on
// a thread of its own so that the search waits for it no longer than its limit.
#pragma once

#include <functional>

namespace dirhop {

// Runs `call` on a new thread and waits up to `ms` milliseconds for it to return. True when it
// returned in time. Otherwise its synchronous I/O is cancelled (CancelSynchronousIo) and the
// thread is left to end on its own: `call` must own everything it touches (capture by value or
// shared pointer), and the process ends with ExitProcess, which does not wait for it. Without a
// thread to spare, `call` runs here, unbounded.
bool callWithin(long ms, std::function<void()> call);

}  // namespace dirhop
