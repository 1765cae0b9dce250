#include "frame_timer.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <system_error>

int TimerPeriodMs(double hertz) {
  if (!(hertz > 0)) return 0;
  const double period = std::trunc(1000.0 / hertz);
  if (period < 1 || period > 1e9) return 0;
  return int(period);
}

int32_t WrapMilliseconds(int64_t milliseconds) {
  return static_cast<int32_t>(static_cast<uint64_t>(milliseconds));
}

int64_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

PeriodicClock::PeriodicClock(int periodMs, TickHandler onTick) : period_(periodMs), onTick_(std::move(onTick)) {}

std::unique_ptr<PeriodicClock> PeriodicClock::Start(int periodMs, TickHandler onTick) {
  if (periodMs <= 0) return nullptr;
  std::unique_ptr<PeriodicClock> clock(new PeriodicClock(periodMs, std::move(onTick)));
  try {
    clock->thread_ = std::thread(&PeriodicClock::Run, clock.get());
  } catch (const std::system_error&) {
    return nullptr;
  }
  return clock;
}

PeriodicClock::~PeriodicClock() {
  Stop();
}

void PeriodicClock::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

// steady_clock is CLOCK_MONOTONIC, and waiting until a time point of it sleeps
// to an absolute deadline like clock_nanosleep with TIMER_ABSTIME, while Stop
// can still wake the thread before the deadline.
void PeriodicClock::Run() {
  using Clock = std::chrono::steady_clock;
  Clock::time_point deadline = Clock::now();
  std::unique_lock lock(mutex_);
  for (;;) {
    deadline += period_;
    if (wake_.wait_until(lock, deadline, [this] { return stopping_; })) return;
    // A thread kept from running for a while (a suspended process, a loaded
    // machine) reports the missed ticks at once instead of flooding the queue.
    const auto late = Clock::now() - deadline;
    const int64_t missed = std::min<int64_t>(late / period_, 1 << 30);
    deadline += missed * period_;
    onTick_(int(1 + missed));
  }
}
