#include "platform/posix/read_ahead.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/posix/entry_reader.h"
#include "platform/posix/stall_guard.h"

namespace dirhop {
namespace {

// Paths waiting beyond this many are the furthest from the search: they are dropped.
constexpr std::size_t kMostWaiting = 256;
constexpr std::size_t kWorkerStack = 128 * 1024;
// Subdirectories read after one directory: the search would spend a while on these already.
constexpr std::size_t kMostChildren = 32;

// Reads every entry of the directory `path` and keeps none: what stays is the system's cache.
// Each visible subdirectory that `children` admits (`skipped`: the names the user excludes) goes
// to `subdirectories`.
void readThrough(const std::string& path, const NameTest& children,
                 const std::vector<std::string>& skipped, const std::atomic<bool>& stopping,
                 char* buffer, std::vector<std::string>& subdirectories) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return;
  auto take = [&](const char* name, bool isDirectory) {
    if (children.admits == nullptr || !isDirectory || name[0] == '.') return;
    if (subdirectories.size() == kMostChildren) return;
    if (!children.admits(children.abbreviation, skipped, name)) return;
    std::string& child = subdirectories.emplace_back(path);
    if (child.back() != '/') child += '/';
    child += name;
  };
#ifdef __linux__
  // A directory of a million entries is not read to the end after the search.
  readEntries(
      fd, buffer, [&](const char* name, unsigned char type) { take(name, type == DT_DIR); },
      [&] { return !stopping; });
  close(fd);
#else
  (void)buffer;
  if (DIR* dir = fdopendir(fd)) {
#ifdef DT_DIR
    while (const dirent* e = readdir(dir)) take(e->d_name, e->d_type == DT_DIR);
#else
    while (readdir(dir) != nullptr) {
    }
#endif
    closedir(dir);
  } else {
    close(fd);
  }
#endif
}

}  // namespace

struct ReadAhead::Item {
  std::string path;
  std::string abbreviation;  // of the subdirectories read after it
  NameTest::Admits admits = nullptr;
};

struct ReadAhead::Shared {
  std::mutex mutex;
  std::condition_variable work;   // a path is waiting, or the workers are to stop
  std::condition_variable quiet;  // no worker is inside a call
  std::deque<Item> waiting;
  std::vector<std::string> avoidedPaths;  // set before the first worker starts
  std::vector<std::string> avoidedNames;
  int busy = 0;  // workers inside a call
  int idle = 0;  // workers waiting for work
  std::atomic<bool> paused = false;
  std::atomic<bool> stopping = false;

  void serve() {
    alignas(8) char buffer[kEntryBuffer];
    std::vector<std::string> subdirectories;
    std::vector<std::string> none;
    std::unique_lock lock(mutex);
    for (;;) {
      ++idle;
      work.wait(lock, [this] { return stopping || (!paused && !waiting.empty()); });
      --idle;
      if (stopping) return;
      Item item = std::move(waiting.front());
      waiting.pop_front();
      ++busy;
      lock.unlock();
      // The subdirectories come right after their parent in the search, so the worker that
      // read the parent reads them next, in the order listed.
      NameTest children{item.abbreviation, item.admits};
      subdirectories.clear();
      readThrough(item.path, children, avoidedNames, stopping, buffer, subdirectories);
      for (const std::string& child : subdirectories) {
        if (stopping || paused) break;  // read without the lock: at worst one more directory
        // A mount point below (a network file system may never answer), or an excluded path.
        if (!liesUnder(child, avoidedPaths)) {
          readThrough(child, NameTest{}, avoidedNames, stopping, buffer, none);
        }
      }
      item = Item();  // freed outside the lock
      lock.lock();
      if (--busy == 0 && paused) quiet.notify_all();
    }
  }
};

void* ReadAhead::runWorker(void* shared) {
  static_cast<Shared*>(shared)->serve();
  return nullptr;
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
  // Nothing of a worker outlives the search: no thread, no stack, no buffer.
  for (pthread_t thread : threads_) pthread_join(thread, nullptr);
}

void ReadAhead::avoid(const std::vector<std::string>& paths,
                      const std::vector<std::string>& names) {
  if (!shared_) return;
  shared_->avoidedPaths = paths;
  shared_->avoidedNames = names;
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
    if (!shared_->paused)
      start = std::min(count - wake, workers_ - static_cast<int>(threads_.size()));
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
    if (pthread_create(&thread, &attributes, runWorker, shared_.get()) != 0) break;  // fewer
    threads_.push_back(thread);
  }
  pthread_attr_destroy(&attributes);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void ReadAhead::pause() {
  if (!shared_) return;
  std::unique_lock lock(shared_->mutex);
  shared_->paused = true;
  shared_->quiet.wait(lock, [this] { return shared_->busy == 0; });
}

void ReadAhead::resume() {
  if (!shared_) return;
  std::lock_guard lock(shared_->mutex);
  shared_->paused = false;
  if (!shared_->waiting.empty()) shared_->work.notify_all();
}

}  // namespace dirhop
