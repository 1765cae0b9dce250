/*
 * Checks ChooseSaveMethod against a table of SaveFacts, each row changing at most two fields of
 * the defaults, and expects a save method plus a refusal code. In the rows, rename is chosen for
 * the default and where root overrides ownership or group. Open errors, non-regular types and a
 * cleared owner write bit refuse with the matching code. Extra links, another owner, a foreign
 * group, an unknown folder or an append-only folder fall back to writing in place.
 */
#include "save_method.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "regular_file.h"

namespace {

// The facts of each case differ from a plain file of the player's, alone
// under its name, in a folder that lets names go.
TEST(SaveMethodTest, RenameOnlyWhereTheNewFileIsTheOldOneToEveryone) {
  // One table row: the designated initializers leave every other SaveFacts field at its default,
  // so each row names only what differs.
  struct Case {
    const char* what;
    SaveFacts facts;
    SaveMethod method;
    // Defaults to 0, so rows that do not refuse expect a zero refusal from the decision.
    int refusal = 0;
  } cases[] = {
      {"the player's own file", {}, SaveMethod::kRename},
      {"the system refused the open (a link it will not follow)", {.openError = ELOOP}, SaveMethod::kRefuse, ELOOP},
      {"the system refused the open (permission)", {.openError = EACCES}, SaveMethod::kRefuse, EACCES},
      {"a FIFO, a device", {.typeRefusal = kNotRegularFile}, SaveMethod::kRefuse, kNotRegularFile},
      {"a folder", {.typeRefusal = EISDIR}, SaveMethod::kRefuse, EISDIR},
      {"the owner's write bit off, even for root",
       {.ownerMayWrite = false, .saverIsRoot = true},
       SaveMethod::kRefuse,
       EACCES},
      {"a second name", {.links = 2}, SaveMethod::kInPlace},
      {"a second name, saved by root", {.links = 2, .saverIsRoot = true}, SaveMethod::kInPlace},
      {"another user's file", {.saverOwnsFile = false}, SaveMethod::kInPlace},
      {"another user's file, saved by root", {.saverIsRoot = true, .saverOwnsFile = false}, SaveMethod::kRename},
      {"the player's file in a group the player is not in", {.saverInFileGroup = false}, SaveMethod::kInPlace},
      {"root's file in a group root is not in", {.saverIsRoot = true, .saverInFileGroup = false}, SaveMethod::kRename},
      {"the folder is not known, or no longer holds the file", {.folderFound = false}, SaveMethod::kInPlace},
      {"an append-only folder", {.folderAppendOnly = true}, SaveMethod::kInPlace},
      {"an append-only folder, saved by root", {.saverIsRoot = true, .folderAppendOnly = true}, SaveMethod::kInPlace},
  };
  for (const Case& c : cases) {
    // Names the row in any failure message, since the loop alone would not show which case failed.
    SCOPED_TRACE(c.what);
    const SaveDecision decision = ChooseSaveMethod(c.facts);
    // The enum class is cast to int so EXPECT_EQ can compare and print both sides as plain
    // numbers.
    EXPECT_EQ(int(decision.method), int(c.method));
    EXPECT_EQ(decision.refusal, c.refusal);
  }
}

}  // namespace
