// File streams: raw bytes, no line-end translation. Paths are written the
// Windows way and have "\" turned into "/" before they open.
//
// A stream opened for writing keeps its bytes in memory until CloseStream,
// which puts them in place whole. WriteStream opens the file as a plain write
// opens it, once, through the system, so the system follows the links with
// its own protections and its refusal is the save's. Then the bytes go to a
// temporary file beside the file the open reached, renamed over it, so a save
// that fails or is cut short leaves the previous file whole; but only where
// the new file is the old one to every user (owner, group, permissions,
// extended attributes and ACL, file flags, a single name) and the name still
// holds the opened file. Elsewhere, and where the folder refuses the
// temporary file or the rename, the file is written in place under an
// exclusive lock (only then can an interrupted save damage it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What a stream holds is the stream layer's business.
class Stream;

using TStream = std::shared_ptr<Stream>;

// Opens a file for reading; no stream when it is missing or refused. Only a
// regular file opens: a FIFO, a device or a folder is refused before a byte is
// read, and never blocks the open.
TStream ReadStream(const std::string& path);
// Opens a file for writing, creating it, to replace it whole at CloseStream.
// No stream when the system refuses the open, the file is not a regular file,
// or its owner's write bit is off; nothing is then written, made or removed
// anywhere. Leftover temporary files of this game's saves whose process no
// longer runs are removed on the way, beside the file the open reached.
TStream WriteStream(const std::string& path);
// Closes the stream; for writing, also puts the bytes in place. False when
// any write, the flush or the replacement failed (the old file is then
// untouched, but where a failure while the file itself is written can damage
// it), or when another file took the name during the save (that one is left
// as it is). A second close does nothing and gives the first one's result.
bool CloseStream(const TStream& stream);

// A temporary file of a save that stays, and the system's reason.
struct StreamLeftover {
  std::string path;
  std::string reason;
};
// The temporary files that the write stream's save could not remove (its own,
// or earlier ones found on the way); named on every save while they stay.
std::vector<StreamLeftover> LeftoverTemporaryFiles(const TStream& stream);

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
// Whether that failure was that no file stands at the path (nor at the end
// of its links): the one refusal after which a save may make the file.
bool LastStreamFoundNoFile();
