// Test seam for failures no file set-up makes on demand (a full disk, a
// failing device, a folder that takes no new file while the tests run as
// root). Only the tests arm it; the game's contract does not include it.
#pragma once

#include <functional>

// Where the next fault strikes:
// kOpenForWriting the temporary file's creation, kWrite a write of the stream,
// kCut the cut to length of a save in place (after its bytes are written),
// kSync the flush to disk, kRename the rename over the name, kRemove the
// temporary file's removal after a save that did not rename it.
enum class StreamFault { kOpenForWriting, kWrite, kCut, kSync, kRename, kRemove, kCount };

// The next operation of that kind fails with the given errno value.
void InjectStreamFault(StreamFault fault, int error);
void ClearStreamFaults();
// Runs once, in the middle of the next save in place: its bytes are written,
// the file is locked and not yet cut to length.
void PauseNextSaveInPlace(std::function<void()> pause);

// For the stream layer: whether a fault of that kind is armed, and which.
bool TakeStreamFault(StreamFault fault, int* error);
void RunSaveInPlacePause();
