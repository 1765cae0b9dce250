#include "file_looks.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// The flags a user sets on a file. Those the file system keeps for itself
// (extents, inline data, encryption, verity, case folding) are not the file's
// own; immutable and append-only files never open for writing.
constexpr int kOwnFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL |
                          FS_NOCOMP_FL | FS_JOURNAL_DATA_FL | FS_NOTAIL_FL | FS_NOCOW_FL | FS_DAX_FL |
                          FS_PROJINHERIT_FL;

// Every extended attribute of the file, sorted by name; false when they
// cannot all be read. A file system without attributes gives none.
bool ReadAttributes(int descriptor, Attributes* attributes) {
  attributes->clear();
  std::string names;
  if (!ReadSized([&](char* list, size_t size) { return flistxattr(descriptor, list, size); }, &names))
    return errno == ENOTSUP;
  for (size_t at = 0; at < names.size();) {
    const std::string name = names.c_str() + at;
    at += name.size() + 1;
    std::string value;
    if (!ReadSized([&](char* bytes, size_t size) { return fgetxattr(descriptor, name.c_str(), bytes, size); }, &value))
      return false;
    attributes->emplace_back(name, std::move(value));
  }
  std::sort(attributes->begin(), attributes->end());
  return true;
}

// All the file's flags; a file system without them has none.
bool ReadFlags(int descriptor, int* flags) {
  *flags = 0;
  if (ioctl(descriptor, FS_IOC_GETFLAGS, flags) == 0) return true;
  return errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL;
}

bool GiveFlags(int to, int from) {
  int wanted = 0;
  int given = 0;
  if (!ReadFlags(from, &wanted) || !ReadFlags(to, &given)) return false;
  // A new file may have taken flags from its folder.
  if ((given & kOwnFlags) == (wanted & kOwnFlags)) return true;
  int flags = (given & ~kOwnFlags) | (wanted & kOwnFlags);
  return ioctl(to, FS_IOC_SETFLAGS, &flags) == 0 && ReadFlags(to, &given) &&
         (given & kOwnFlags) == (wanted & kOwnFlags);
}

}  // namespace

bool ReadSized(const std::function<ssize_t(char*, size_t)>& fill, std::string* bytes) {
  for (;;) {
    const ssize_t size = fill(nullptr, 0);
    if (size < 0) return false;
    // A buffer of size 0 would be a second size query, not a copy.
    if (size == 0) {
      bytes->clear();
      return true;
    }
    bytes->resize(size_t(size));
    const ssize_t got = fill(bytes->data(), bytes->size());
    if (got >= 0) {
      bytes->resize(size_t(got));
      return true;
    }
    // The value grew between the two calls.
    if (errno != ERANGE) return false;
  }
}

bool GiveLooks(int to, int from) {
  struct stat old;
  Attributes wanted;
  Attributes given;
  if (fstat(from, &old) != 0 || fchown(to, old.st_uid, old.st_gid) != 0 || !ReadAttributes(from, &wanted) ||
      !ReadAttributes(to, &given))
    return false;
  // A new file may have come with attributes of its own (an ACL from the
  // folder's default ACL).
  for (const auto& [name, value] : given) {
    const auto kept = [&name = name](const auto& attribute) { return attribute.first == name; };
    if (std::none_of(wanted.begin(), wanted.end(), kept) && fremovexattr(to, name.c_str()) != 0) return false;
  }
  for (const auto& [name, value] : wanted)
    if (fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  // After the owner: a change of owner clears the set-id bits.
  if (fchmod(to, old.st_mode & 07777) != 0 || !GiveFlags(to, from)) return false;
  struct stat info;
  return fstat(to, &info) == 0 && info.st_uid == old.st_uid && info.st_gid == old.st_gid &&
         (info.st_mode & 07777) == (old.st_mode & 07777) && ReadAttributes(to, &given) && given == wanted;
}
