#include "save_method.h"

#include <cerrno>

SaveDecision ChooseSaveMethod(const SaveFacts& facts) {
  if (facts.openError != 0) return {SaveMethod::kRefuse, facts.openError};
  if (facts.typeRefusal != 0) return {SaveMethod::kRefuse, facts.typeRefusal};
  // Root passes every permission check, so a file without its owner's write
  // bit counts as one the player made read-only.
  if (!facts.ownerMayWrite) return {SaveMethod::kRefuse, EACCES};
  // A second name would keep the old table; only root may give a new file to
  // another user or group; an append-only folder would keep the temporary
  // file's name for ever; and without the folder there is nowhere to put it.
  const bool sameToEveryone =
      facts.links == 1 && (facts.saverIsRoot || (facts.saverOwnsFile && facts.saverInFileGroup));
  if (!sameToEveryone || !facts.folderFound || facts.folderAppendOnly) return {SaveMethod::kInPlace};
  return {SaveMethod::kRename};
}

bool FolderRefuses(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == EBUSY || error == EXDEV || error == EEXIST;
}
