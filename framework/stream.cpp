#include "stream.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "portable_path.h"
#include "regular_file.h"

class Stream {
 public:
  Stream(bool writing, std::string path) : writing(writing), path(std::move(path)) {}
  // A write stream let go without CloseStream never finished its file, so the
  // old file stays and the half-written one goes.
  ~Stream() {
    if (file) std::fclose(file);
    if (target >= 0) close(target);
    if (temporary >= 0) close(temporary);
    if (!temporaryPath.empty()) unlink(temporaryPath.c_str());
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  bool writing;
  std::string path;           // the file itself: for writing, with links followed
  std::FILE* file = nullptr;  // reading
  // Writing: the file itself, open, when it was there; the temporary file
  // when the save replaces it by a rename. The bytes wait in memory until
  // CloseStream, so a stream let go or a failed write leaves the file whole.
  int target = -1;
  int temporary = -1;
  std::string temporaryPath;
  std::string pending;
  bool readShort = false;
  int writeError = 0;  // the first failed write, as an errno value
  bool closed = false;
  bool closeResult = false;
  std::string leftover;  // a temporary file that could not be removed
  int leftoverError = 0;
};

namespace {

// As many links as the system's own open follows before it gives ELOOP.
constexpr int kMaxLinks = 40;

thread_local int lastError = 0;
std::array<int, 5> pendingFaults{};

// Short reads have no errno; 0 stands for the end of the file.
void SetLastError(int error) {
  lastError = error;
}

bool TakeFault(StreamFault fault, int* error) {
  int& pending = pendingFaults[size_t(fault)];
  if (pending == 0) return false;
  *error = pending;
  pending = 0;
  return true;
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a plain open for writing would reach: symbolic links at the end of
// the path are followed, each relative one from its own folder. The end of the
// chain need not exist; a dangling link names the file to create.
bool FollowLinks(const std::string& path, std::string* target, int* error) {
  std::string current = path;
  for (int links = 0;; ++links) {
    struct stat info;
    if (lstat(current.c_str(), &info) != 0) {
      if (errno != ENOENT) {
        *error = errno;
        return false;
      }
      *target = current;
      return true;
    }
    if (!S_ISLNK(info.st_mode)) {
      *target = current;
      return true;
    }
    if (links == kMaxLinks) {
      *error = ELOOP;
      return false;
    }
    char link[PATH_MAX];
    const ssize_t length = readlink(current.c_str(), link, sizeof link);
    if (length < 0 || size_t(length) >= sizeof link) {
      *error = length < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    const std::string next(link, size_t(length));
    current = next.front() == '/' ? next : FolderOf(current) + "/" + next;
  }
}

// Root passes every permission check, so a file without its owner's write
// bit counts as one the user made read-only.
int ReadOnlyRefusal(const struct stat& info) {
  return info.st_mode & S_IWUSR ? 0 : EACCES;
}

// Whether the target may still be replaced at the end of a save: the user may
// have locked the file, or put something else in its place, meanwhile. What
// is not a regular file (a FIFO, a device, a socket) is never replaced.
int ReplaceRefusal(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
  if (const int refusal = RegularFileRefusal(info); refusal != 0) return refusal;
  if (const int refusal = ReadOnlyRefusal(info); refusal != 0) return refusal;
  return access(path.c_str(), W_OK) != 0 ? errno : 0;
}

// Errors of the folder rather than of the file: the file itself may still be
// written where the folder takes no new file or no rename (a bind-mounted
// file, another user's file in a sticky folder, an append-only folder).
bool FolderRefuses(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == EBUSY || error == EXDEV;
}

// "<name>.tmp-<pid>": the process id, or 0 when the name is not of that form.
pid_t TemporaryFileOwner(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
  long long pid = 0;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || pid > INT_MAX / 10) return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  return pid <= INT_MAX ? pid_t(pid) : 0;
}

// A save killed between creating its temporary file and the rename leaves that
// file behind, and nothing else would ever remove it. One of a live process is
// a save in progress and is left alone.
void RemoveStaleTemporaryFiles(const std::string& target) {
  DIR* folder = opendir(FolderOf(target).c_str());
  if (!folder) return;
  const std::string prefix = NameOf(target) + ".tmp-";
  while (const dirent* entry = readdir(folder)) {
    const pid_t owner = TemporaryFileOwner(entry->d_name, prefix);
    if (owner <= 0 || owner == getpid()) continue;
    if (kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat info;
    if (fstatat(dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
      unlinkat(dirfd(folder), entry->d_name, 0);
  }
  closedir(folder);
}

// An append-only folder takes a new file but lets no name go, so a temporary
// file made there could neither be renamed nor removed.
bool FolderKeepsItsNames(const std::string& path) {
  const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;
  int flags = 0;
  const bool appendOnly = ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
  close(folder);
  return appendOnly;
}

// What can be told before a temporary file is made: a file with a second
// name would keep the old table under it, and only root may give a new file
// to another user.
bool RenameKeepsTheFile(const struct stat& old) {
  return old.st_nlink == 1 && (geteuid() == 0 || geteuid() == old.st_uid);
}

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Calls fill with a buffer of the given size until the buffer is large
// enough; the bytes it gave, or false with errno set.
bool ReadSized(const std::function<ssize_t(char*, size_t)>& fill, std::string* bytes) {
  for (;;) {
    const ssize_t size = fill(nullptr, 0);
    if (size < 0) return false;
    bytes->resize(size_t(size));
    const ssize_t got = fill(bytes->data(), bytes->size());
    if (got >= 0) {
      bytes->resize(size_t(got));
      return true;
    }
    // The list grew between the two calls.
    if (errno != ERANGE) return false;
  }
}

// Every extended attribute of the file, the ACL ones (system.posix_acl_*)
// included, sorted by name; false when they cannot all be read. A file
// system without attributes gives none.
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

// The new file takes the old one's place only when it looks the same to
// every user: owner, group, permissions and every extended attribute (an ACL
// among them). False when the temporary file cannot be given all of them.
bool GiveLooksOfTheOldFile(int temporary, int old, const struct stat& oldInfo) {
  Attributes wanted;
  Attributes given;
  if (fchown(temporary, oldInfo.st_uid, oldInfo.st_gid) != 0 || !ReadAttributes(old, &wanted) ||
      !ReadAttributes(temporary, &given))
    return false;
  // A new file may have come with attributes of its own (an ACL from the
  // folder's default ACL).
  for (const auto& [name, value] : given) {
    const auto kept = [&name = name](const auto& attribute) { return attribute.first == name; };
    if (std::none_of(wanted.begin(), wanted.end(), kept) && fremovexattr(temporary, name.c_str()) != 0) return false;
  }
  for (const auto& [name, value] : wanted)
    if (fsetxattr(temporary, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  // After the owner: a change of owner clears the set-id bits.
  if (fchmod(temporary, oldInfo.st_mode & 07777) != 0) return false;
  // The system may quietly leave out what this user may not set.
  struct stat info;
  return fstat(temporary, &info) == 0 && info.st_uid == oldInfo.st_uid && info.st_gid == oldInfo.st_gid &&
         (info.st_mode & 07777) == (oldInfo.st_mode & 07777) && ReadAttributes(temporary, &given) && given == wanted;
}

// Closes and removes the temporary file, if any; one that stays is noted on
// the stream, to be named.
void DropTemporaryFile(Stream& stream) {
  if (stream.temporary >= 0) close(stream.temporary);
  stream.temporary = -1;
  if (stream.temporaryPath.empty()) return;
  int error = 0;
  if (!TakeFault(StreamFault::kRemove, &error) && unlink(stream.temporaryPath.c_str()) != 0 && errno != ENOENT)
    error = errno;
  if (error != 0) {
    stream.leftover = stream.temporaryPath;
    stream.leftoverError = error;
  }
  stream.temporaryPath.clear();
}

// The rename itself must survive a power cut, not only the file's bytes.
void SyncFolder(const std::string& path) {
  const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  fsync(folder);
  close(folder);
}

bool Writable(const TStream& stream) {
  if (stream && stream->writing && !stream->closed) return true;
  SetLastError(EBADF);
  return false;
}

// After the first failed write the file is lost anyway, so later writes are skipped.
bool Put(Stream& stream, const void* bytes, size_t count) {
  if (stream.writeError == 0) {
    int error = 0;
    if (TakeFault(StreamFault::kWrite, &error))
      stream.writeError = error;
    else
      stream.pending.append(static_cast<const char*>(bytes), count);
  }
  if (stream.writeError == 0) return true;
  SetLastError(stream.writeError);
  return false;
}

// All the bytes from the start of the file, then flushed to disk; errno value or 0.
int WriteAndSync(int descriptor, const std::string& bytes, bool cutToLength) {
  int error = 0;
  for (size_t done = 0; error == 0 && done < bytes.size();) {
    const ssize_t count = pwrite(descriptor, bytes.data() + done, bytes.size() - done, off_t(done));
    if (count > 0)
      done += size_t(count);
    else if (count < 0 && errno != EINTR)
      error = errno;
  }
  if (error == 0 && cutToLength && ftruncate(descriptor, off_t(bytes.size())) != 0) error = errno;
  if (error == 0 && !TakeFault(StreamFault::kSync, &error) && fsync(descriptor) != 0) error = errno;
  return error;
}

// The temporary file takes the bytes and then the target's place. *renameRefused
// tells a rename the folder refused from any other failure.
int ReplaceByRename(Stream& stream, bool* renameRefused) {
  int error = WriteAndSync(stream.temporary, stream.pending, false);
  if (close(stream.temporary) != 0 && error == 0) error = errno;
  stream.temporary = -1;
  if (error == 0) error = ReplaceRefusal(stream.path);
  if (error != 0) return error;
  if (TakeFault(StreamFault::kRename, &error) || rename(stream.temporaryPath.c_str(), stream.path.c_str()) != 0) {
    if (error == 0) error = errno;
    *renameRefused = FolderRefuses(error);
    return error;
  }
  stream.temporaryPath.clear();
  SyncFolder(stream.path);
  return 0;
}

// The new bytes go over the old ones from the start and only then is the file
// cut to their length: a save cut short between the two leaves the new records
// followed by old bytes, which a reader ignores, rather than an empty file.
int WriteInPlace(Stream& stream) {
  if (stream.target < 0) {
    // Nothing stood at the path: the file is made, as a plain write makes it.
    stream.target = open(stream.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (stream.target < 0) return errno;
  } else if (const int refusal = ReplaceRefusal(stream.path); refusal != 0) {
    return refusal;
  }
  return WriteAndSync(stream.target, stream.pending, true);
}

}  // namespace

TStream ReadStream(const std::string& path) {
  const std::string systemPath = PortablePath(path);
  int error = 0;
  const int descriptor = OpenRegularFile(systemPath, &error);
  if (descriptor < 0) {
    SetLastError(error);
    return nullptr;
  }
  std::FILE* file = fdopen(descriptor, "rb");
  if (!file) {
    SetLastError(errno);
    close(descriptor);
    return nullptr;
  }
  const TStream stream = std::make_shared<Stream>(false, systemPath);
  stream->file = file;
  return stream;
}

TStream WriteStream(const std::string& path) {
  std::string target;
  int error = 0;
  if (!FollowLinks(PortablePath(path), &target, &error)) {
    SetLastError(error);
    return nullptr;
  }
  const TStream stream = std::make_shared<Stream>(true, target);
  // The file is opened for writing as a plain save would open it, so a
  // refusal names the step that failed (a read-only file system, a
  // permission) and what is not a regular file is refused untouched.
  struct stat old {};
  stream->target = OpenRegularFile(target, &error, O_WRONLY);
  if (stream->target >= 0 && fstat(stream->target, &old) != 0) error = errno;
  if (stream->target >= 0 && error == 0) error = ReadOnlyRefusal(old);
  if (error != 0 && error != ENOENT) {
    SetLastError(error);
    return nullptr;
  }
  const bool exists = stream->target >= 0;
  RemoveStaleTemporaryFiles(target);
  if (FolderKeepsItsNames(target) || (exists && !RenameKeepsTheFile(old))) return stream;

  // One temporary name per process; a leftover of an earlier run with the same
  // process id is removed rather than written through.
  stream->temporaryPath = target + ".tmp-" + std::to_string(getpid());
  unlink(stream->temporaryPath.c_str());
  if (!TakeFault(StreamFault::kOpenForWriting, &error)) {
    stream->temporary = open(stream->temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (stream->temporary < 0) error = errno;
  }
  if (stream->temporary < 0) {
    stream->temporaryPath.clear();
    // A folder the user may not write (a shared install) can hold a file the
    // user may: that one is written in place, without the rename's safety.
    if (exists && FolderRefuses(error)) return stream;
    SetLastError(error);
    return nullptr;
  }
  if (exists && !GiveLooksOfTheOldFile(stream->temporary, stream->target, old)) DropTemporaryFile(*stream);
  return stream;
}

bool CloseStream(const TStream& stream) {
  if (!stream) {
    SetLastError(EBADF);
    return false;
  }
  if (stream->closed) return stream->closeResult;
  stream->closed = true;
  if (!stream->writing) {
    std::fclose(stream->file);
    stream->file = nullptr;
    return stream->closeResult = true;
  }

  int error = stream->writeError;
  bool inPlace = stream->temporary < 0;
  if (error == 0 && !inPlace) {
    bool renameRefused = false;
    error = ReplaceByRename(*stream, &renameRefused);
    // Where the folder refuses the rename, a plain write still goes through.
    if (renameRefused) {
      inPlace = true;
      error = 0;
    }
  }
  DropTemporaryFile(*stream);
  if (error == 0 && inPlace) error = WriteInPlace(*stream);
  if (stream->target >= 0 && close(stream->target) != 0 && error == 0 && inPlace) error = errno;
  stream->target = -1;
  if (error != 0) SetLastError(error);
  return stream->closeResult = error == 0;
}

std::string LeftoverTemporaryFile(const TStream& stream, std::string* reason) {
  if (!stream || stream->leftover.empty()) return "";
  if (reason) *reason = RegularFileError(stream->leftoverError);
  return stream->leftover;
}

std::string ReadLine(const TStream& stream) {
  std::string line;
  if (!stream || !stream->file || stream->writing) return line;
  for (int byte; (byte = std::fgetc(stream->file)) != EOF;) {
    if (byte == '\r') continue;
    if (byte == '\n' || byte == 0) break;
    line.push_back(char(byte));
  }
  return line;
}

int32_t ReadInt(const TStream& stream) {
  if (!stream || !stream->file || stream->writing) {
    SetLastError(EBADF);
    return 0;
  }
  unsigned char bytes[4];
  if (std::fread(bytes, 1, 4, stream->file) != 4) {
    stream->readShort = true;
    SetLastError(std::ferror(stream->file) ? errno : 0);
    return 0;
  }
  const uint32_t value =
      uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
  return int32_t(value);
}

bool WriteLine(const TStream& stream, const std::string& text) {
  if (!Writable(stream)) return false;
  const bool textWritten = Put(*stream, text.data(), text.size());
  return Put(*stream, "\r\n", 2) && textWritten;
}

bool WriteInt(const TStream& stream, int32_t value) {
  if (!Writable(stream)) return false;
  const uint32_t bits = uint32_t(value);
  const unsigned char bytes[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
  return Put(*stream, bytes, 4);
}

int64_t StreamSize(const TStream& stream) {
  struct stat info;
  if (!stream || !stream->file || fstat(fileno(stream->file), &info) != 0) return -1;
  return int64_t(info.st_size);
}

bool StreamFailed(const TStream& stream) {
  return !stream || stream->readShort || stream->writeError != 0;
}

std::string LastStreamError() {
  if (lastError == 0) return "unexpected end of file";
  return RegularFileError(lastError);
}

bool LastStreamRefusedNonRegularFile() {
  return lastError == kNotRegularFile || lastError == EISDIR;
}

void InjectStreamFault(StreamFault fault, int error) {
  pendingFaults[size_t(fault)] = error;
}

void ClearStreamFaults() {
  pendingFaults.fill(0);
}
