#include "stream.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "file_looks.h"
#include "portable_path.h"
#include "regular_file.h"
#include "save_method.h"
#include "stream_faults.h"

class Stream {
 public:
  Stream(bool writing, std::string path) : writing(writing), path(std::move(path)) {}
  // A write stream let go without CloseStream never finished its file, so the
  // old file stays and the half-written one goes.
  ~Stream() {
    if (file) std::fclose(file);
    if (target >= 0) close(target);
    if (temporary >= 0) close(temporary);
    if (!temporaryName.empty()) unlinkat(folder, temporaryName.c_str(), 0);
    if (folder >= 0) close(folder);
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  bool writing;
  std::string path;           // as the game gave it, "\" turned into "/"
  std::FILE* file = nullptr;  // reading
  // Writing: the file the open reached, and the folder that holds it under
  // `name`; the temporary file beside it when the save replaces the file by a
  // rename. The bytes wait in memory until CloseStream, so a stream let go or
  // a failed write leaves the file whole.
  int target = -1;
  int folder = -1;
  std::string folderPath;
  std::string name;
  int temporary = -1;
  std::string temporaryName;
  std::string pending;
  bool readShort = false;
  int writeError = 0;  // the first failed write, as an errno value
  bool closed = false;
  bool closeResult = false;
  std::vector<StreamLeftover> leftovers;
};

namespace {

// errno-style code: the name came to stand for another file during the save.
constexpr int kNameReplaced = -2;

// The temporary file's name: the file's name, this mark and the saver's
// process id. No other program makes such names, so the clean-up removes
// nothing but leftovers of this game's saves.
constexpr const char* kTemporaryMark = ".vorbel67-save-";
// The form earlier versions used beside "Highscore.dat"; still cleaned up there.
constexpr const char* kOldTemporaryMark = ".tmp-";

thread_local int lastError = 0;

std::mutex faultsMutex;
std::array<int, size_t(StreamFault::kCount)> pendingFaults{};
std::function<void()> saveInPlacePause;

// Temporary files of this process that stayed (a folder that turned
// append-only during a save): tried again, and named, at every save.
std::mutex unremovedMutex;
std::vector<std::string> unremoved;

// Short reads have no errno; 0 stands for the end of the file.
void SetLastError(int error) {
  lastError = error;
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// "<name><mark><pid>": the process id, or 0 when the entry is not of that form.
pid_t TemporaryFileOwner(const std::string& entry, const std::string& prefix) {
  if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return 0;
  long long pid = 0;
  for (size_t i = prefix.size(); i < entry.size(); ++i) {
    if (entry[i] < '0' || entry[i] > '9' || pid > INT_MAX / 10) return 0;
    pid = pid * 10 + (entry[i] - '0');
  }
  return pid <= INT_MAX ? pid_t(pid) : 0;
}

// Only a file the saver made: a regular file of the saver's, with no other name.
bool SaversOwnFile(int folder, const char* entry) {
  struct stat info;
  return fstatat(folder, entry, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
         info.st_nlink == 1;
}

void NoteLeftover(Stream& stream, const std::string& path, int error) {
  const auto named = [&path](const StreamLeftover& leftover) { return leftover.path == path; };
  if (std::none_of(stream.leftovers.begin(), stream.leftovers.end(), named))
    stream.leftovers.push_back({path, RegularFileError(error)});
}

// A save killed between creating its temporary file and the rename leaves
// that file behind, and nothing else would ever remove it. One of a live
// process is a save in progress and is left alone.
void RemoveStaleTemporaryFiles(Stream& stream, const std::string& givenName) {
  const int listing = openat(stream.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder the player may enter but not list hides them.
  if (listing < 0) return;
  DIR* entries = fdopendir(listing);
  if (!entries) {
    close(listing);
    return;
  }
  const std::string prefix = stream.name + kTemporaryMark;
  // The earlier form only beside the game's own name: "report.tmp-1" beside
  // a file that "Highscore.dat" links to is the player's, not the game's.
  const std::string oldPrefix = stream.name == givenName ? givenName + kOldTemporaryMark : prefix;
  while (const dirent* entry = readdir(entries)) {
    pid_t owner = TemporaryFileOwner(entry->d_name, prefix);
    if (owner == 0) owner = TemporaryFileOwner(entry->d_name, oldPrefix);
    if (owner <= 0 || owner == getpid()) continue;
    if (kill(owner, 0) == 0 || errno != ESRCH) continue;
    if (!SaversOwnFile(stream.folder, entry->d_name)) continue;
    if (unlinkat(stream.folder, entry->d_name, 0) != 0 && errno != ENOENT)
      NoteLeftover(stream, stream.folderPath + "/" + entry->d_name, errno);
  }
  closedir(entries);
}

// This process's own leftovers beside the file: a save touches no other folder.
void RemoveUnremovedTemporaryFiles(Stream& stream) {
  const std::lock_guard lock(unremovedMutex);
  std::vector<std::string> staying;
  for (const std::string& path : unremoved) {
    if (FolderOf(path) != stream.folderPath) {
      staying.push_back(path);
      continue;
    }
    const std::string name = NameOf(path);
    if (!SaversOwnFile(stream.folder, name.c_str())) continue;
    if (unlinkat(stream.folder, name.c_str(), 0) == 0 || errno == ENOENT) continue;
    NoteLeftover(stream, path, errno);
    staying.push_back(path);
  }
  unremoved = std::move(staying);
}

// Closes and removes the temporary file, if any; one that stays is named.
void DropTemporaryFile(Stream& stream) {
  if (stream.temporary >= 0) close(stream.temporary);
  stream.temporary = -1;
  if (stream.temporaryName.empty()) return;
  int error = 0;
  if (!TakeStreamFault(StreamFault::kRemove, &error) && unlinkat(stream.folder, stream.temporaryName.c_str(), 0) != 0 &&
      errno != ENOENT)
    error = errno;
  if (error != 0) {
    const std::string path = stream.folderPath + "/" + stream.temporaryName;
    NoteLeftover(stream, path, error);
    const std::lock_guard lock(unremovedMutex);
    unremoved.push_back(path);
  }
  stream.temporaryName.clear();
}

// The folder that holds the opened file, and the file's name there, as the
// system tells them; false when they cannot be told or no longer hold the
// file (it was moved or removed meanwhile).
bool FindFolder(Stream& stream, const struct stat& file) {
  char link[PATH_MAX];
  const std::string self = "/proc/self/fd/" + std::to_string(stream.target);
  const ssize_t length = readlink(self.c_str(), link, sizeof link);
  if (length <= 0 || size_t(length) >= sizeof link || link[0] != '/') return false;
  const std::string path(link, size_t(length));
  stream.folderPath = FolderOf(path);
  stream.name = NameOf(path);
  // A path handle: entering the folder is enough, the player need not read it.
  stream.folder = open(stream.folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  struct stat named;
  return stream.folder >= 0 && fstatat(stream.folder, stream.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         SameFile(named, file);
}

// Read through a path handle: an append-only folder that the player may write
// and enter but not list is still told apart.
bool AppendOnly(int folder) {
  struct statx info;
  return statx(folder, "", AT_EMPTY_PATH, 0, &info) == 0 && (info.stx_attributes_mask & STATX_ATTR_APPEND) != 0 &&
         (info.stx_attributes & STATX_ATTR_APPEND) != 0;
}

bool SaverInGroup(gid_t group) {
  if (getegid() == group) return true;
  std::vector<gid_t> groups(size_t(std::max(getgroups(0, nullptr), 0)));
  const int count = getgroups(int(groups.size()), groups.data());
  return count > 0 && std::find(groups.begin(), groups.begin() + count, group) != groups.begin() + count;
}

// The temporary file beside the file, with every look of the file; false
// and a refusal in *error when the save cannot go on, true with no temporary
// file when it must write in place.
bool MakeTemporaryFile(Stream& stream, int* error) {
  stream.temporaryName = stream.name + kTemporaryMark + std::to_string(getpid());
  // A leftover of an earlier run with the same process id.
  if (SaversOwnFile(stream.folder, stream.temporaryName.c_str()))
    unlinkat(stream.folder, stream.temporaryName.c_str(), 0);
  if (!TakeStreamFault(StreamFault::kOpenForWriting, error)) {
    stream.temporary =
        openat(stream.folder, stream.temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (stream.temporary < 0) *error = errno;
  }
  if (stream.temporary < 0) {
    stream.temporaryName.clear();
    if (!FolderRefuses(*error)) return false;
    *error = 0;
    return true;
  }
  if (!GiveLooks(stream.temporary, stream.target)) DropTemporaryFile(stream);
  return true;
}

// All the bytes from the start of the file, then, in place, the cut to their
// length, then the flush to disk; errno value or 0.
int WriteAndSync(int descriptor, const std::string& bytes, bool inPlace) {
  int error = 0;
  for (size_t done = 0; error == 0 && done < bytes.size();) {
    const ssize_t count = pwrite(descriptor, bytes.data() + done, bytes.size() - done, off_t(done));
    if (count > 0)
      done += size_t(count);
    else if (count < 0 && errno != EINTR)
      error = errno;
  }
  if (error == 0 && inPlace) {
    RunSaveInPlacePause();
    if (!TakeStreamFault(StreamFault::kCut, &error) && ftruncate(descriptor, off_t(bytes.size())) != 0) error = errno;
  }
  if (error == 0 && !TakeStreamFault(StreamFault::kSync, &error) && fsync(descriptor) != 0) error = errno;
  return error;
}

// The rename itself must survive a power cut, not only the file's bytes.
void SyncFolder(const Stream& stream) {
  const int folder = openat(stream.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  fsync(folder);
  close(folder);
}

enum class Replaced { kDone, kInPlace, kNameTaken };

// Swaps the temporary file and the name in one step, so that whatever stands
// at the name when it happens is seen: the opened file is let go, anything
// else (a FIFO or a link put there meanwhile) is given its name back. Where
// the file system cannot swap, the name is checked right before a rename.
int RenameOverTheFile(Stream& stream, const struct stat& file, Replaced* replaced) {
  const char* temporary = stream.temporaryName.c_str();
  const char* name = stream.name.c_str();
  int error = 0;
  if (!TakeStreamFault(StreamFault::kRename, &error) &&
      renameat2(stream.folder, temporary, stream.folder, name, RENAME_EXCHANGE) != 0)
    error = errno;
  struct stat swapped;
  if (error == 0) {
    if (fstatat(stream.folder, temporary, &swapped, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(swapped, file)) {
      // The old file now has the temporary name.
      *replaced = Replaced::kDone;
      return 0;
    }
    if (renameat2(stream.folder, temporary, stream.folder, name, RENAME_EXCHANGE) != 0) {
      // What stood at the name now has the temporary name: it is not removed.
      error = errno;
      NoteLeftover(stream, stream.folderPath + "/" + stream.temporaryName, error);
      stream.temporaryName.clear();
      return error;
    }
    *replaced = Replaced::kNameTaken;
    return 0;
  }
  if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
    struct stat named;
    if (fstatat(stream.folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(named, file)) {
      *replaced = Replaced::kNameTaken;
      return 0;
    }
    if (renameat(stream.folder, temporary, stream.folder, name) != 0) {
      error = errno;
    } else {
      stream.temporaryName.clear();
      *replaced = Replaced::kDone;
      return 0;
    }
  }
  // The name is gone: nothing is put in its place.
  if (error == ENOENT) {
    *replaced = Replaced::kNameTaken;
    return 0;
  }
  if (!FolderRefuses(error)) return error;
  *replaced = Replaced::kInPlace;
  return 0;
}

// The temporary file takes the bytes and then the file's place.
int ReplaceByRename(Stream& stream, Replaced* replaced) {
  int error = WriteAndSync(stream.temporary, stream.pending, false);
  struct stat file;
  if (error == 0 && fstat(stream.target, &file) != 0) error = errno;
  // The player may have made the file read-only meanwhile.
  if (error == 0 && (file.st_mode & S_IWUSR) == 0) error = EACCES;
  if (error == 0) error = RenameOverTheFile(stream, file, replaced);
  if (error == 0 && *replaced == Replaced::kDone) SyncFolder(stream);
  return error;
}

// The new bytes go over the old ones from the start and only then is the file
// cut to their length: a save cut short between the two leaves the new records
// followed by old bytes, which a reader ignores, rather than an empty file.
// The lock keeps two saves from cutting each other's table.
int WriteInPlace(Stream& stream) {
  struct stat file;
  if (fstat(stream.target, &file) != 0) return errno;
  if ((file.st_mode & S_IWUSR) == 0) return EACCES;
  while (flock(stream.target, LOCK_EX) != 0)
    // A file system without locks still takes the write.
    if (errno != EINTR) break;
  const int error = WriteAndSync(stream.target, stream.pending, true);
  flock(stream.target, LOCK_UN);
  return error;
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
    if (TakeStreamFault(StreamFault::kWrite, &error))
      stream.writeError = error;
    else
      stream.pending.append(static_cast<const char*>(bytes), count);
  }
  if (stream.writeError == 0) return true;
  SetLastError(stream.writeError);
  return false;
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
  const TStream stream = std::make_shared<Stream>(true, PortablePath(path));
  SaveFacts facts;
  struct stat file {};
  // Opening some devices acts on them (a tape rewinds), so what is plainly
  // not a file is refused before the open; the look after it is the one
  // that counts.
  if (stat(stream->path.c_str(), &file) == 0)
    facts.typeRefusal = RegularFileRefusal(file);
  else if (errno != ENOENT)
    facts.openError = errno;
  // One open of the path as a plain write makes it: the system follows the
  // links with its own protections, and its refusal is the save's.
  if (facts.openError == 0 && facts.typeRefusal == 0) {
    stream->target = open(stream->path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (stream->target < 0 || fstat(stream->target, &file) != 0)
      facts.openError = errno;
    else
      facts.typeRefusal = RegularFileRefusal(file);
  }
  if (facts.openError == 0 && facts.typeRefusal == 0) {
    const int flags = fcntl(stream->target, F_GETFL);
    if (flags < 0 || fcntl(stream->target, F_SETFL, flags & ~O_NONBLOCK) != 0) facts.openError = errno;
    facts.ownerMayWrite = (file.st_mode & S_IWUSR) != 0;
    facts.links = file.st_nlink;
    facts.saverIsRoot = geteuid() == 0;
    facts.saverOwnsFile = geteuid() == file.st_uid;
    facts.saverInFileGroup = SaverInGroup(file.st_gid);
    facts.folderFound = FindFolder(*stream, file);
    facts.folderAppendOnly = facts.folderFound && AppendOnly(stream->folder);
  }
  const SaveDecision decision = ChooseSaveMethod(facts);
  if (decision.method == SaveMethod::kRefuse) {
    SetLastError(decision.refusal);
    return nullptr;
  }
  if (facts.folderFound) {
    RemoveUnremovedTemporaryFiles(*stream);
    RemoveStaleTemporaryFiles(*stream, NameOf(stream->path));
  }
  if (decision.method == SaveMethod::kRename) {
    int error = 0;
    if (!MakeTemporaryFile(*stream, &error)) {
      SetLastError(error);
      return nullptr;
    }
  }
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
  Replaced replaced = stream->temporary < 0 ? Replaced::kInPlace : Replaced::kDone;
  if (error == 0 && replaced == Replaced::kDone) error = ReplaceByRename(*stream, &replaced);
  DropTemporaryFile(*stream);
  // The name another file took is left alone; the opened file still takes
  // the bytes, as a plain write that opened it would give them.
  if (error == 0 && replaced != Replaced::kDone) error = WriteInPlace(*stream);
  if (close(stream->target) != 0 && error == 0 && replaced != Replaced::kDone) error = errno;
  stream->target = -1;
  if (error == 0 && replaced == Replaced::kNameTaken) error = kNameReplaced;
  if (error != 0) SetLastError(error);
  return stream->closeResult = error == 0;
}

std::vector<StreamLeftover> LeftoverTemporaryFiles(const TStream& stream) {
  return stream ? stream->leftovers : std::vector<StreamLeftover>{};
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
  if (lastError == kNameReplaced) return "another file took its name during the save, and was left as it is";
  return RegularFileError(lastError);
}

bool LastStreamFoundNoFile() {
  return lastError == ENOENT;
}

void InjectStreamFault(StreamFault fault, int error) {
  const std::lock_guard lock(faultsMutex);
  pendingFaults[size_t(fault)] = error;
}

void ClearStreamFaults() {
  const std::lock_guard lock(faultsMutex);
  pendingFaults.fill(0);
  saveInPlacePause = nullptr;
}

void PauseNextSaveInPlace(std::function<void()> pause) {
  const std::lock_guard lock(faultsMutex);
  saveInPlacePause = std::move(pause);
}

bool TakeStreamFault(StreamFault fault, int* error) {
  const std::lock_guard lock(faultsMutex);
  int& pending = pendingFaults[size_t(fault)];
  if (pending == 0) return false;
  *error = pending;
  pending = 0;
  return true;
}

void RunSaveInPlacePause() {
  std::function<void()> pause;
  {
    const std::lock_guard lock(faultsMutex);
    pause = std::move(saveInPlacePause);
    saveInPlacePause = nullptr;
  }
  if (pause) pause();
}
