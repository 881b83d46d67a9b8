#include "platform/posix/read_ahead.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/posix/entry_reader.h"
#include "platform/posix/mount_table.h"

namespace dirhop {
namespace {

// Paths waiting beyond this many are the furthest from the search: they are dropped.
constexpr std::size_t kMostWaiting = 256;
constexpr std::size_t kWorkerStack = 128 * 1024;
// Subdirectories read after one directory: the search would spend a while on these already.
constexpr std::size_t kMostChildren = 32;
// How long the end of the search waits for the workers to end.
constexpr int kMostJoinWaitMs = 100;

// Opens the subdirectory `name` of the open directory `parent` unless that crosses into another
// mount or follows a link: a mount point below may be a file system that never answers, and the
// search, not a worker, decides where it goes. -1 if not opened.
int openChild(int parent, const char* name, const std::vector<std::string>& remotePoints) {
#if defined(__linux__) && defined(SYS_openat2)
  struct {
    std::uint64_t flags, mode, resolve;
  } how{O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY, 0,
        0x01 /* RESOLVE_NO_XDEV */ | 0x04 /* RESOLVE_NO_SYMLINKS */};
  long fd = syscall(SYS_openat2, parent, name, &how, sizeof how);
  if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
#endif
#ifdef __linux__
  // A kernel without openat2: the child's physical path, from the parent's, against the mount
  // points of the file systems that may stall.
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", parent);
  char physical[4096];
  ssize_t n = readlink(link, physical, sizeof physical - 1);
  if (n <= 0) return -1;
  std::string child(physical, static_cast<std::size_t>(n));
  if (child.back() != '/') child += '/';
  child += name;
  for (const std::string& point : remotePoints) {
    if (liesUnder(child, point)) return -1;
  }
#else
  (void)remotePoints;
#endif
  return openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
}

// Reads every entry of the open directory `fd` and keeps none: what stays is the system's cache.
// Each visible subdirectory that `children` admits (`skipped`: the names the user excludes) goes
// to `subdirectories`.
void readThrough(int fd, const NameTest& children, const std::vector<std::string>& skipped,
                 const std::atomic<bool>& stopping, char* buffer,
                 std::vector<std::string>& subdirectories) {
  auto take = [&](const char* name, unsigned char type) {
    if (children.admits == nullptr || kindOf(type) != EntryKind::kDirectory || isHiddenName(name)) {
      return;
    }
    if (subdirectories.size() == kMostChildren) return;
    if (!children.admits(children.abbreviation, skipped, name)) return;
    subdirectories.emplace_back(name);
  };
  // A directory of a million entries is not read to the end after the search.
  readEntries(fd, buffer, take, [&] { return !stopping; });
}

}  // namespace

struct ReadAhead::Item {
  std::string path;
  std::string abbreviation;  // of the subdirectories read after it
  NameTest::Admits admits = nullptr;
};

struct ReadAhead::Shared {
  std::mutex mutex;
  std::condition_variable work;  // a path is waiting, or the workers are to stop
  std::deque<Item> waiting;
  std::vector<std::string> avoidedPaths;  // set before the first worker starts
  std::vector<std::string> avoidedNames;
  std::vector<std::string> remotePoints;
  int idle = 0;                   // workers waiting for work
  int running = 0;                // workers that have not ended
  std::condition_variable ended;  // a worker ended
  std::atomic<bool> stopping = false;

  bool isAvoided(const std::string& dir, const std::string& name) const {
    std::string path = dir;
    if (path.back() != '/') path += '/';
    path += name;
    return std::any_of(avoidedPaths.begin(), avoidedPaths.end(),
                       [&](const std::string& avoided) { return liesUnder(path, avoided); });
  }

  void serve() {
    alignas(8) char buffer[kEntryBuffer];
    std::vector<std::string> subdirectories;
    std::vector<std::string> none;
    std::unique_lock lock(mutex);
    for (;;) {
      ++idle;
      work.wait(lock, [this] { return stopping || !waiting.empty(); });
      --idle;
      if (stopping) return;
      Item item = std::move(waiting.front());
      waiting.pop_front();
      lock.unlock();
      // The subdirectories come right after their parent in the search, so the worker that
      // read the parent reads them next, in the order listed.
      NameTest children{item.abbreviation, item.admits};
      subdirectories.clear();
      int fd = open(item.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
      if (fd >= 0) {
        readThrough(fd, children, avoidedNames, stopping, buffer, subdirectories);
        for (const std::string& name : subdirectories) {
          if (stopping) break;
          if (isAvoided(item.path, name)) continue;  // excluded by the user
          int child = openChild(fd, name.c_str(), remotePoints);
          if (child < 0) continue;
          readThrough(child, NameTest{}, avoidedNames, stopping, buffer, none);
          close(child);
        }
        close(fd);
      }
      item = Item();  // freed outside the lock
      lock.lock();
    }
  }
};

void* ReadAhead::runWorker(void* shared) {
  auto* s = static_cast<Shared*>(shared);
  s->serve();
  std::lock_guard lock(s->mutex);
  --s->running;
  s->ended.notify_all();
  return nullptr;
}

// Keeps the state of workers left inside a call that does not return where the process can still
// reach it: they may use it until the process ends, so it is never freed (nor reported as lost).
// Called on the search's thread only.
void ReadAhead::parkUntilExit(Shared* shared) {
  static auto* parked = new std::vector<Shared*>;
  parked->push_back(shared);
}

ReadAhead::ReadAhead(int workers) : workers_(std::max(0, workers)) {
  if (workers_ > 0) shared_ = std::make_unique<Shared>();
}

ReadAhead::~ReadAhead() {
  if (!shared_) return;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    shared_->waiting.clear();
    shared_->work.notify_all();
  }
  // Each worker ends at its next chunk of entries. One that does not within a moment is inside a
  // call that does not return: it is left to the end of the process, with what it uses, rather
  // than waited for. Otherwise nothing of a worker outlives the search.
  bool allEnded = false;
  {
    std::unique_lock lock(shared_->mutex);
    allEnded = shared_->ended.wait_for(lock, std::chrono::milliseconds(kMostJoinWaitMs),
                                       [this] { return shared_->running == 0; });
  }
  if (!allEnded) {
    for (pthread_t thread : threads_) pthread_detach(thread);
    parkUntilExit(shared_.release());
    return;
  }
  for (pthread_t thread : threads_) pthread_join(thread, nullptr);
}

void ReadAhead::avoid(const std::vector<std::string>& paths, const std::vector<std::string>& names,
                      const std::vector<std::string>& remotePoints) {
  if (!shared_) return;
  shared_->avoidedPaths = paths;
  shared_->avoidedNames = names;
  shared_->remotePoints = remotePoints;
}

void ReadAhead::add(std::string_view path) {
  if (enabled()) batch_.emplace_back(path);
}

void ReadAhead::submit(const NameTest& children) {
  if (batch_.empty()) return;
  int count = static_cast<int>(batch_.size());
  int wake = 0;
  int start = 0;
  {
    std::lock_guard lock(shared_->mutex);
    // In the batch's order, ahead of the paths that were waiting.
    std::deque<Item>& waiting = shared_->waiting;
    for (auto path = batch_.rbegin(); path != batch_.rend(); ++path) {
      waiting.push_front(
          Item{std::move(*path), std::string(children.abbreviation), children.admits});
    }
    while (waiting.size() > kMostWaiting) waiting.pop_back();
    wake = std::min(count, shared_->idle);
    start = std::min(count - wake, workers_ - static_cast<int>(threads_.size()));
    shared_->running += std::max(0, start);
  }
  batch_.clear();
  for (int i = 0; i < wake; ++i) shared_->work.notify_one();
  if (start <= 0) return;

  // Workers take no signal: those meant for the program reach the thread that runs it.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kWorkerStack);
  for (int i = 0; i < start; ++i) {
    pthread_t thread;
    if (pthread_create(&thread, &attributes, runWorker, shared_.get()) != 0) {  // fewer
      std::lock_guard lock(shared_->mutex);
      shared_->running -= start - i;
      break;
    }
    threads_.push_back(thread);
  }
  pthread_attr_destroy(&attributes);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace dirhop
