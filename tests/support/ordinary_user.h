// Code that must meet the permissions an ordinary user meets. The tests may run
// as root, whom no permission stops, so root's child becomes nobody (65534).
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

inline constexpr uid_t kOrdinaryUser = 65534;
inline constexpr gid_t kOrdinaryGroup = 65534;

// Runs call in a forked child after prepare, and gives back what call
// returned. Prepare gives "" when the child is ready, else why it is not,
// which comes back after "child: ". Whatever goes wrong with the child itself
// gives a text that starts with "child: " too.
inline std::string InChild(const std::function<std::string()>& prepare, const std::function<std::string()>& call) {
  int ends[2];
  if (pipe(ends) != 0) return std::string("child: no pipe: ") + std::strerror(errno);
  const pid_t child = fork();
  if (child < 0) {
    const int error = errno;
    close(ends[0]);
    close(ends[1]);
    return std::string("child: cannot fork: ") + std::strerror(error);
  }
  if (child == 0) {
    close(ends[0]);
    const std::string unready = prepare();
    const std::string result = unready.empty() ? call() : "child: " + unready;
    const bool sent = write(ends[1], result.data(), result.size()) == ssize_t(result.size());
    // No exit handlers: they belong to the parent.
    std::_Exit(sent ? 0 : 1);
  }
  close(ends[1]);
  std::string result;
  char buffer[256];
  for (ssize_t count; (count = read(ends[0], buffer, sizeof buffer)) != 0;) {
    if (count > 0)
      result.append(buffer, size_t(count));
    else if (errno != EINTR)
      break;
  }
  close(ends[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return std::string("child: not waited for: ") + std::strerror(errno);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : "child: did not end normally";
}

// Runs call in a forked child, as nobody without other groups when the tests
// run as root and as the current user otherwise, and gives back what call
// returned (see InChild).
inline std::string AsOrdinaryUser(const std::function<std::string()>& call) {
  return InChild(
      [] {
        const bool ordinary =
            geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(kOrdinaryGroup) == 0 && setuid(kOrdinaryUser) == 0);
        return ordinary ? std::string() : std::string("cannot become an ordinary user");
      },
      call);
}

// Hands a file to nobody when the tests run as root; an ordinary user's files
// are their own already.
inline void GiveToOrdinaryUser(const char* path) {
  if (geteuid() == 0) {
    ASSERT_EQ(chown(path, kOrdinaryUser, kOrdinaryGroup), 0) << path;
  }
}
