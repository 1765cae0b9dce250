// The frame timer's clock and the millisecond count, free of SDL.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Milliseconds between the ticks of a timer at hertz ticks per second,
// truncated; 0 when no timer can tick at that rate.
int TimerPeriodMs(double hertz);

// A 64-bit millisecond count as the signed 32-bit count the game reads: it
// wraps from the largest positive value to the most negative one.
int32_t WrapMilliseconds(int64_t milliseconds);

// Milliseconds on the system's monotonic clock.
int64_t MonotonicMilliseconds();

// A thread that ticks at absolute deadlines, start + n * period, so ticks
// never drift however late each wake-up is. Ticks whose deadlines passed while
// the thread could not run are reported together in one call.
class PeriodicClock {
 public:
  using TickHandler = std::function<void(int ticks)>;

  // No clock when the period is not positive or the thread cannot start.
  static std::unique_ptr<PeriodicClock> Start(int periodMs, TickHandler onTick);
  ~PeriodicClock();
  PeriodicClock(const PeriodicClock&) = delete;
  PeriodicClock& operator=(const PeriodicClock&) = delete;

  // Ends the thread at once, not at the next deadline; later calls do nothing.
  void Stop();

 private:
  PeriodicClock(int periodMs, TickHandler onTick);
  void Run();

  const std::chrono::milliseconds period_;
  const TickHandler onTick_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};
