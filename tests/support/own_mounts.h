// Mounts for tests, made in a child with a mount namespace of its own so
// nothing of them reaches the test's own mounts or the machine's.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "ordinary_user.h"

// Runs call in a child with a mount namespace of its own, after mount has
// changed it; "" from mount means ready (see InChild).
inline std::string InOwnMounts(const std::function<std::string()>& mount, const std::function<std::string()>& call) {
  return InChild(
      [&mount] {
        if (unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
          return std::string("no mount namespace of its own: ") + std::strerror(errno);
        return mount();
      },
      call);
}

// Binds from onto onto, then remounts it with the extra flags (MS_RDONLY,
// MS_NOSYMFOLLOW) when there are any.
inline std::string BindMount(const std::string& from, const std::string& onto, unsigned long flags = 0) {
  if (::mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
      (flags != 0 && ::mount(nullptr, onto.c_str(), nullptr, MS_REMOUNT | MS_BIND | flags, nullptr) != 0))
    return "cannot mount " + from + " on " + onto + ": " + std::strerror(errno);
  return "";
}

// The working folder mounted over itself with the flags, and entered again:
// the old working folder is the one beneath the mount.
inline std::string RemountHere(unsigned long flags) {
  const std::string here = std::filesystem::current_path().string();
  if (std::string refusal = BindMount(here, here, flags); !refusal.empty()) return refusal;
  return chdir(here.c_str()) == 0 ? "" : std::string("cannot enter the mount: ") + std::strerror(errno);
}

inline std::string ReadOnlyHere() {
  return RemountHere(MS_RDONLY);
}

// A folder where the system follows no link, as Debian's protected_symlinks
// refuses links that another user planted in a shared sticky folder.
inline std::string NoLinksFollowedHere() {
  return RemountHere(MS_NOSYMFOLLOW);
}
