// File streams: raw bytes, no line-end translation. Paths are written the
// Windows way and have "\" turned into "/" before they open.
//
// A stream opened for writing goes to a temporary file beside the target;
// CloseStream flushes it to disk and renames it over the target. A save that
// fails or is cut short therefore leaves the previous file whole. The save
// still does what a plain "cut to empty and write" would do for the user: it
// writes through symbolic links into the file they name, and renames only
// where the new file looks the same as the old one to every user (owner,
// group, permissions, extended attributes and ACL, a single name). Elsewhere,
// and where the folder refuses the temporary file or the rename while the
// file itself may be written, the file is written in place (only then can an
// interrupted save damage it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// What a stream holds is the stream layer's business.
class Stream;

using TStream = std::shared_ptr<Stream>;

// Opens a file for reading; no stream when it is missing or refused. Only a
// regular file opens: a FIFO, a device or a folder is refused before a byte is
// read, and never blocks the open.
TStream ReadStream(const std::string& path);
// Opens a file for writing, to replace it whole at CloseStream. No stream when
// the file may not be written, or what stands at the path (through links) is
// not a regular file: that is never replaced. A leftover temporary file of a
// save whose process no longer runs is removed on the way.
TStream WriteStream(const std::string& path);
// Closes the stream; for writing, also puts the new file in place. False when
// any write, the flush or the replacement failed: the old file is then untouched
// (written in place, a failure while the file itself is written can damage it).
// A second close does nothing and gives the first one's result.
bool CloseStream(const TStream& stream);
// The temporary file a closed write stream could not remove, with the system's
// reason in *reason; empty when none was left.
std::string LeftoverTemporaryFile(const TStream& stream, std::string* reason);

// Bytes up to LF or NUL (consumed, not returned) or the end of the file; CR
// bytes are dropped wherever they stand. The end of the file is no failure.
std::string ReadLine(const TStream& stream);
// A 32-bit little-endian integer; 0 and a failed stream when fewer than four bytes are left.
int32_t ReadInt(const TStream& stream);
// The text's bytes, then CR LF; whether all went out.
bool WriteLine(const TStream& stream, const std::string& text);
// Four bytes, least significant first; whether all went out.
bool WriteInt(const TStream& stream, int32_t value);

// The size in bytes of the file a read stream holds; -1 for no stream.
int64_t StreamSize(const TStream& stream);
// Whether a read ran short or a write failed on this stream; true for no stream.
bool StreamFailed(const TStream& stream);
// The system's words for the last failure of a stream operation in this thread.
std::string LastStreamError();
// Whether that failure was a refusal of what stands at the path: a folder, a
// FIFO, a device or anything else that is not a regular file.
bool LastStreamRefusedNonRegularFile();

// Test seam for failures no file set-up makes on demand (a full disk, a failing
// device, a folder that takes no new file while the test runs as root).
// The next operation of the chosen kind fails with the given errno;
// kOpenForWriting stands for the temporary file's creation, kRemove for its
// removal after a save that did not rename it.
enum class StreamFault { kOpenForWriting, kWrite, kSync, kRename, kRemove };
void InjectStreamFault(StreamFault fault, int error);
void ClearStreamFaults();
