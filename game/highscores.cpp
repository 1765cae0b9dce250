#include <string>
#include <utility>

#include "framework.h"
#include "game.h"
#include "report.h"

namespace {

// A name ends at LF or NUL when it is read back, so those bytes are dropped
// here: every saved record reads back as one name and one score.
std::string SavedName(const std::string& name) {
  std::string saved;
  for (char c : name)
    if (c != '\n' && c != '\0') saved.push_back(c);
  return saved;
}

// The whole table goes to the file, or nowhere: a failed save leaves the old
// file as it was and the game goes on with the table in memory.
void WriteTable(const std::array<std::string, kHighscoreCount>& names,
                const std::array<int32_t, kHighscoreCount>& scores) {
  const TStream stream = WriteStream(kHighscoreFile);
  if (stream) {
    for (int i = 0; i < kHighscoreCount; ++i) {
      WriteLine(stream, SavedName(names[i]));
      WriteInt(stream, scores[i]);
    }
    const bool saved = CloseStream(stream);
    for (const StreamLeftover& leftover : LeftoverTemporaryFiles(stream))
      Warn("cannot remove the temporary file " + ShownPath(leftover.path) + ": " + leftover.reason);
    if (saved) return;
  }
  Warn("cannot save the highscores to " + ShownPath(kHighscoreFile) + ": " + LastStreamError());
}

void SetDefaultTable(std::array<std::string, kHighscoreCount>* names, std::array<int32_t, kHighscoreCount>* scores) {
  for (int i = 0; i < kHighscoreCount; ++i) {
    (*names)[i] = "NOBODY";
    (*scores)[i] = 50 - 5 * i;
  }
}

}  // namespace

void Game::LoadHighscores() {
  HighscoreNames.fill("");
  HighscoreScores.fill(0);
  HighscoreFileKept.clear();
  const TStream stream = ReadStream(kHighscoreFile);
  if (!stream) {
    // The defaults stand in memory even when the file cannot take them.
    SetDefaultTable(&HighscoreNames, &HighscoreScores);
    // Whatever stands there but cannot be read (a table the player may not
    // read, a FIFO, a folder, a link the system will not follow) is the
    // player's: it is left as it is for the whole run.
    if (!LastStreamFoundNoFile()) {
      HighscoreFileKept = LastStreamError();
      Warn("cannot read the highscores from " + ShownPath(kHighscoreFile) + ": " + HighscoreFileKept +
           "; the default table is used");
      return;
    }
    WriteTable(HighscoreNames, HighscoreScores);
    return;
  }
  // An empty file holds no entry at all: it counts as a missing one.
  if (StreamSize(stream) == 0) {
    CloseStream(stream);
    Warn(ShownPath(kHighscoreFile) + " is empty; the default table is written to it");
    SetDefaultTable(&HighscoreNames, &HighscoreScores);
    WriteTable(HighscoreNames, HighscoreScores);
    return;
  }
  for (int i = 0; i < kHighscoreCount; ++i) {
    std::string name = ReadLine(stream);
    const int32_t score = ReadInt(stream);
    // A file cut short keeps its whole entries; it is left as it is until the next save.
    if (StreamFailed(stream)) {
      Warn(ShownPath(kHighscoreFile) + " ends inside entry " + std::to_string(i + 1) +
           "; the entries from there on are empty");
      return;
    }
    HighscoreNames[i] = std::move(name);
    HighscoreScores[i] = score;
  }
}

void Game::CheckHighscore(int32_t points) {
  for (int i = 0; i < kHighscoreCount; ++i)
    if (NewHighscore == 0 && points > HighscoreScores[i]) NewHighscore = 1;
}

// The new entry is carried down the table: once it is in, every later entry
// moves down one place and the last one falls off.
void Game::InsertHighscore(const std::string& name, int32_t points) {
  std::string carriedName = name;
  int32_t carriedScore = points;
  NewHighscore = 0;
  for (int i = 0; i < kHighscoreCount; ++i) {
    if (NewHighscore == 0) {
      if (carriedScore > HighscoreScores[i]) {
        NewHighscore = 1;
        std::swap(carriedName, HighscoreNames[i]);
        std::swap(carriedScore, HighscoreScores[i]);
      }
    } else {
      std::swap(carriedName, HighscoreNames[i]);
      std::swap(carriedScore, HighscoreScores[i]);
    }
  }
  NewHighscore = 0;
  SaveHighscores();
}

void Game::SaveHighscores() {
  if (!HighscoreFileKept.empty()) {
    Warn("the highscores are not saved to " + ShownPath(kHighscoreFile) + ": it could not be read at start-up (" +
         HighscoreFileKept + "), so it is kept as it is");
    return;
  }
  WriteTable(HighscoreNames, HighscoreScores);
}
