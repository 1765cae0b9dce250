// File streams: raw bytes, no line-end translation. Paths are written the
// Windows way and have "\" turned into "/" before they open.
//
// A stream opened for writing goes to a temporary file in the target's folder;
// CloseStream flushes it to disk and renames it over the target. A save that
// fails or is cut short therefore leaves the previous file whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// What a stream holds is the stream layer's business.
class Stream;

using TStream = std::shared_ptr<Stream>;

// Opens a file for reading; no stream when it is missing, a folder or refused.
TStream ReadStream(const std::string& path);
// Opens a file for writing, to replace it whole at CloseStream; no stream when
// the folder refuses a new file, or the file is a folder or has no write permission.
TStream WriteStream(const std::string& path);
// Closes the stream; for writing, also puts the new file in place. False when
// any write, the flush or the replacement failed: the old file is then untouched.
// A second close does nothing and gives the first one's result.
bool CloseStream(const TStream& stream);

// Bytes up to LF or NUL (consumed, not returned) or the end of the file; CR
// bytes are dropped wherever they stand. The end of the file is no failure.
std::string ReadLine(const TStream& stream);
// A 32-bit little-endian integer; 0 and a failed stream when fewer than four bytes are left.
int32_t ReadInt(const TStream& stream);
// The text's bytes, then CR LF; whether all went out.
bool WriteLine(const TStream& stream, const std::string& text);
// Four bytes, least significant first; whether all went out.
bool WriteInt(const TStream& stream, int32_t value);

// Whether a read ran short or a write failed on this stream; true for no stream.
bool StreamFailed(const TStream& stream);
// The system's words for the last failure of a stream operation in this thread.
std::string LastStreamError();

// Test seam: the next operation of the chosen kind fails with the given errno,
// as if the system had refused it (tests run as root, where permissions stop nothing).
enum class StreamFault { kOpenForWriting, kWrite, kSync, kRename };
void InjectStreamFault(StreamFault fault, int error);
void ClearStreamFaults();
