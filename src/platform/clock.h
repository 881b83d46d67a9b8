// The run's clock. The search reads it between directories to end a run whose time limit has
// passed, on every platform alike; a platform that cuts its own waits at that moment measures
// from the same start.
#pragma once

#include <chrono>

namespace dirhop {

class Clock {
 public:
  virtual ~Clock() = default;

  // Milliseconds since the run began; never less than the last answer.
  virtual long elapsedMs() const = 0;
};

// The system's steady time, from the moment the clock is made.
class SteadyClock final : public Clock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  long elapsedMs() const override {
    auto spent = std::chrono::steady_clock::now() - start_;
    return static_cast<long>(std::chrono::floor<std::chrono::milliseconds>(spent).count());
  }

  TimePoint start() const { return start_; }

 private:
  TimePoint start_ = std::chrono::steady_clock::now();
};

}  // namespace dirhop
