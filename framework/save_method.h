// How a save puts its bytes into the file: the one place that decides.
#pragma once

#include <sys/types.h>

// What is known of the file once the save has opened it for writing, and of
// the folder that holds it.
struct SaveFacts {
  int openError = 0;    // the system's refusal of the open; 0 when it opened
  int typeRefusal = 0;  // RegularFileRefusal of what the open reached
  bool ownerMayWrite = true;
  nlink_t links = 1;
  bool saverIsRoot = false;
  bool saverOwnsFile = true;
  bool saverInFileGroup = true;  // may give a new file the file's group
  bool folderFound = true;       // the folder that holds the file under its name
  bool folderAppendOnly = false;
};

enum class SaveMethod { kRefuse, kRename, kInPlace };

struct SaveDecision {
  SaveMethod method;
  int refusal = 0;  // errno value (or kNotRegularFile) with kRefuse
};

// The method for the facts: refused where a plain write is refused; by a
// rename only where the new file can be the old one to every user; else in place.
SaveDecision ChooseSaveMethod(const SaveFacts& facts);

// Whether a failure to make the temporary file or to rename it is the
// folder's: the file itself may still be written in place (a bind-mounted
// file, another user's file in a sticky folder, an append-only folder, a
// folder the player may not write). Anything else fails the save.
bool FolderRefuses(int error);
