// A guard for calls that must not block: a file that is not a file could
// otherwise hang the whole test run instead of failing one test.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

// Runs call in a forked child that an alarm ends after the given seconds; true
// when the call returned. Tests then make the call again in their own process
// to look at what it gives.
inline bool ReturnsInChild(const std::function<void()>& call, unsigned seconds = 10) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    alarm(seconds);
    call();
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
