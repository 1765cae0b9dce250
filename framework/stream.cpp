#include "stream.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include "portable_path.h"
#include "regular_file.h"

class Stream {
 public:
  Stream(std::FILE* file, bool writing, std::string path, std::string temporaryPath)
      : file(file), writing(writing), path(std::move(path)), temporaryPath(std::move(temporaryPath)) {}
  // A write stream let go without CloseStream never finished its file, so the
  // old file stays and the half-written one goes.
  ~Stream() {
    if (inPlace >= 0) close(inPlace);
    if (!file) return;
    std::fclose(file);
    if (writing) unlink(temporaryPath.c_str());
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  std::FILE* file;
  bool writing;
  std::string path;           // the file itself: for writing, with links followed
  std::string temporaryPath;  // writing: where the bytes go until CloseStream
  // Writing in place: the target, open; the bytes wait in memory until
  // CloseStream, so a stream let go or a failed write leaves the file whole.
  int inPlace = -1;
  std::string pending;
  bool readShort = false;
  int writeError = 0;  // the first failed write, as an errno value
  bool closed = false;
  bool closeResult = false;
};

namespace {

thread_local int lastError = 0;
std::array<int, 4> pendingFaults{};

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
  for (int hops = 0; hops < 40; ++hops) {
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
    char link[PATH_MAX];
    const ssize_t length = readlink(current.c_str(), link, sizeof link);
    if (length < 0 || size_t(length) >= sizeof link) {
      *error = length < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    const std::string next(link, size_t(length));
    current = next.front() == '/' ? next : FolderOf(current) + "/" + next;
  }
  *error = ELOOP;
  return false;
}

// Whether the target may be replaced: rename ignores a file's own permissions,
// and root passes every access() check, so a file without its owner's write
// bit counts as one the user made read-only. What is not a regular file (a
// FIFO, a device, a socket) is never replaced by a save.
int ReplaceRefusal(const std::string& path, bool* exists, struct stat* info) {
  if (stat(path.c_str(), info) != 0) {
    *exists = false;
    return errno == ENOENT ? 0 : errno;
  }
  *exists = true;
  if (const int refusal = RegularFileRefusal(*info); refusal != 0) return refusal;
  if (!(info->st_mode & S_IWUSR) || access(path.c_str(), W_OK) != 0) return EACCES;
  return 0;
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

// The new file takes the old one's place, so it takes its owner, group and
// permissions too, as far as this user may set them. A user who may not give
// the file away may still keep its group.
void KeepOwnerAndMode(int descriptor, const struct stat& old) {
  if (fchown(descriptor, old.st_uid, old.st_gid) != 0 && fchown(descriptor, uid_t(-1), old.st_gid) != 0) {
    // Not allowed: the file is this user's from now on, as any new file would be.
  }
  // After the owner: a change of owner clears the set-id bits.
  fchmod(descriptor, old.st_mode & 07777);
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
    else if (stream.inPlace >= 0)
      stream.pending.append(static_cast<const char*>(bytes), count);
    else if (std::fwrite(bytes, 1, count, stream.file) != count)
      stream.writeError = errno != 0 ? errno : EIO;
  }
  if (stream.writeError == 0) return true;
  SetLastError(stream.writeError);
  return false;
}

// The new bytes go over the old ones from the start and only then is the file
// cut to their length: a save cut short between the two leaves the new records
// followed by old bytes, which a reader ignores, rather than an empty file.
int WriteInPlace(Stream& stream) {
  const int descriptor = stream.inPlace;
  stream.inPlace = -1;
  int error = stream.writeError;
  bool exists = false;
  struct stat info;
  if (error == 0) error = ReplaceRefusal(stream.path, &exists, &info);
  for (size_t done = 0; error == 0 && done < stream.pending.size();) {
    const ssize_t count = pwrite(descriptor, stream.pending.data() + done, stream.pending.size() - done, off_t(done));
    if (count > 0)
      done += size_t(count);
    else if (count < 0 && errno != EINTR)
      error = errno;
  }
  if (error == 0 && ftruncate(descriptor, off_t(stream.pending.size())) != 0) error = errno;
  if (error == 0 && !TakeFault(StreamFault::kSync, &error) && fsync(descriptor) != 0) error = errno;
  if (close(descriptor) != 0 && error == 0) error = errno;
  return error;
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
  return std::make_shared<Stream>(file, false, systemPath, "");
}

TStream WriteStream(const std::string& path) {
  std::string target;
  int error = 0;
  bool exists = false;
  struct stat old;
  if (!FollowLinks(PortablePath(path), &target, &error) || (error = ReplaceRefusal(target, &exists, &old)) != 0) {
    SetLastError(error);
    return nullptr;
  }
  RemoveStaleTemporaryFiles(target);
  // One temporary name per process; a leftover of an earlier run with the same
  // process id is removed rather than written through.
  const std::string temporaryPath = target + ".tmp-" + std::to_string(getpid());
  unlink(temporaryPath.c_str());
  int descriptor = -1;
  if (!TakeFault(StreamFault::kOpenForWriting, &error)) {
    descriptor = open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) error = errno;
  }
  if (descriptor < 0) {
    // A folder the user may not write (a shared install) can hold a file the
    // user may: that one is written in place, without the rename's safety.
    const bool folderRefuses = error == EACCES || error == EPERM || error == EROFS;
    const int inPlace = exists && folderRefuses ? OpenRegularFile(target, &error, O_WRONLY) : -1;
    if (inPlace < 0) {
      SetLastError(error);
      return nullptr;
    }
    const TStream stream = std::make_shared<Stream>(nullptr, true, target, "");
    stream->inPlace = inPlace;
    return stream;
  }
  if (exists) KeepOwnerAndMode(descriptor, old);
  std::FILE* file = fdopen(descriptor, "wb");
  if (!file) {
    SetLastError(errno);
    close(descriptor);
    unlink(temporaryPath.c_str());
    return nullptr;
  }
  return std::make_shared<Stream>(file, true, target, temporaryPath);
}

bool CloseStream(const TStream& stream) {
  if (!stream) {
    SetLastError(EBADF);
    return false;
  }
  if (stream->closed) return stream->closeResult;
  stream->closed = true;
  if (stream->inPlace >= 0) {
    const int error = WriteInPlace(*stream);
    if (error != 0) SetLastError(error);
    return stream->closeResult = error == 0;
  }
  std::FILE* file = stream->file;
  stream->file = nullptr;
  if (!stream->writing) {
    std::fclose(file);
    return stream->closeResult = true;
  }

  int error = stream->writeError;
  if (error == 0 && std::fflush(file) != 0) error = errno;
  if (error == 0 && !TakeFault(StreamFault::kSync, &error) && fsync(fileno(file)) != 0) error = errno;
  if (std::fclose(file) != 0 && error == 0) error = errno;
  bool exists = false;
  struct stat info;
  // Checked again at the last moment: the user may have locked the file, or
  // put something else in its place, meanwhile.
  if (error == 0) error = ReplaceRefusal(stream->path, &exists, &info);
  if (error == 0 && !TakeFault(StreamFault::kRename, &error) &&
      rename(stream->temporaryPath.c_str(), stream->path.c_str()) != 0)
    error = errno;
  if (error != 0) {
    unlink(stream->temporaryPath.c_str());
    SetLastError(error);
    return stream->closeResult = false;
  }
  SyncFolder(stream->path);
  return stream->closeResult = true;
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
