/*
 * Runs a call on a worker thread through a heap-allocated job, whose event reports the return and
 * whose count lets either side leave first.
 */
#include "platform/windows/bounded_call.h"

#include <windows.h>

#include <atomic>
#include <utility>

namespace dirhop {
namespace {

// Shared by the waiting thread and the worker; the last of the two to let go frees it.
struct Job {
  std::function<void()> call;
  HANDLE done = nullptr;
  std::atomic<int> holders{2};
};

void release(Job* job) {
  // fetch_sub gives the count before the decrement: 2 for the first to leave, 1 for the last.
  if (job->holders.fetch_sub(1) == 1) {
    CloseHandle(job->done);
    delete job;
  }
}

DWORD WINAPI runJob(void* parameter) {
  auto* job = static_cast<Job*>(parameter);
  job->call();
  // Set before release, which may close the event.
  SetEvent(job->done);
  release(job);
  return 0;
}

}  // namespace

bool callWithin(long ms, std::function<void()> call) {
  auto* job = new Job{std::move(call)};
  job->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread =
      job->done == nullptr ? nullptr : CreateThread(nullptr, 64 * 1024, runJob, job, 0, nullptr);
  if (thread == nullptr) {
    // No worker shares the job, so it is freed here without the count.
    job->call();
    if (job->done != nullptr) CloseHandle(job->done);
    delete job;
    return true;
  }
  bool answered = WaitForSingleObject(job->done, static_cast<DWORD>(ms)) == WAIT_OBJECT_0;
  // Needs the thread's handle, so it precedes the close.
  if (!answered) CancelSynchronousIo(thread);
  CloseHandle(thread);
  release(job);
  return answered;
}

}  // namespace dirhop
