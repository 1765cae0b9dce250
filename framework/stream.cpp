#include "stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "portable_path.h"

class Stream {
 public:
  Stream(std::FILE* file, bool writing, std::string path, std::string temporaryPath)
      : file(file), writing(writing), path(std::move(path)), temporaryPath(std::move(temporaryPath)) {}
  // A write stream let go without CloseStream never finished its file, so the
  // old file stays and the half-written one goes.
  ~Stream() {
    if (!file) return;
    std::fclose(file);
    if (writing) unlink(temporaryPath.c_str());
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  std::FILE* file;
  bool writing;
  std::string path;           // the file as the system spells it
  std::string temporaryPath;  // writing: where the bytes go until CloseStream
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

// Whether the target may be replaced: rename ignores a file's own permissions,
// and root passes every access() check, so a file without its owner's write
// bit counts as one the user made read-only.
int ReplaceRefusal(const std::string& path, bool* exists, mode_t* mode) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    *exists = false;
    return errno == ENOENT ? 0 : errno;
  }
  *exists = true;
  *mode = info.st_mode;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!(info.st_mode & S_IWUSR) || access(path.c_str(), W_OK) != 0) return EACCES;
  return 0;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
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
    else if (std::fwrite(bytes, 1, count, stream.file) != count)
      stream.writeError = errno != 0 ? errno : EIO;
  }
  if (stream.writeError == 0) return true;
  SetLastError(stream.writeError);
  return false;
}

}  // namespace

TStream ReadStream(const std::string& path) {
  const std::string systemPath = PortablePath(path);
  const int descriptor = open(systemPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    SetLastError(errno);
    return nullptr;
  }
  struct stat info;
  int error = 0;
  if (fstat(descriptor, &info) != 0)
    error = errno;
  else if (S_ISDIR(info.st_mode))
    error = EISDIR;
  if (error != 0) {
    SetLastError(error);
    close(descriptor);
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
  const std::string systemPath = PortablePath(path);
  int error = 0;
  bool exists = false;
  mode_t mode = 0;
  if (TakeFault(StreamFault::kOpenForWriting, &error) || (error = ReplaceRefusal(systemPath, &exists, &mode)) != 0) {
    SetLastError(error);
    return nullptr;
  }
  // One temporary name per process; a leftover of an earlier run with the same
  // process id is removed rather than written through.
  const std::string temporaryPath = systemPath + ".tmp-" + std::to_string(getpid());
  unlink(temporaryPath.c_str());
  const int descriptor = open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    SetLastError(errno);
    return nullptr;
  }
  // The new file keeps the permissions the user gave the old one.
  if (exists) fchmod(descriptor, mode & 07777);
  std::FILE* file = fdopen(descriptor, "wb");
  if (!file) {
    SetLastError(errno);
    close(descriptor);
    unlink(temporaryPath.c_str());
    return nullptr;
  }
  return std::make_shared<Stream>(file, true, systemPath, temporaryPath);
}

bool CloseStream(const TStream& stream) {
  if (!stream) {
    SetLastError(EBADF);
    return false;
  }
  if (stream->closed) return stream->closeResult;
  stream->closed = true;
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
  mode_t mode = 0;
  // Checked again at the last moment: the user may have locked the file meanwhile.
  if (error == 0) error = ReplaceRefusal(stream->path, &exists, &mode);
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

bool StreamFailed(const TStream& stream) {
  return !stream || stream->readShort || stream->writeError != 0;
}

std::string LastStreamError() {
  if (lastError == 0) return "unexpected end of file";
  return std::strerror(lastError);
}

void InjectStreamFault(StreamFault fault, int error) {
  pendingFaults[size_t(fault)] = error;
}

void ClearStreamFaults() {
  pendingFaults.fill(0);
}
