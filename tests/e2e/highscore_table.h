// The highscore table as the file holds it, built independently of the game
// so that the file it writes can be checked byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct HighscoreEntry {
  std::string name;
  int32_t score = 0;
};

// Nine "NOBODY" entries scored 50 down to 10.
std::vector<HighscoreEntry> DefaultTable();
// The entry goes in before the first strictly lower score; the last one falls off.
std::vector<HighscoreEntry> WithEntry(std::vector<HighscoreEntry> table, const HighscoreEntry& entry);
// The file holding the table, record after record.
std::vector<uint8_t> FileBytes(const std::vector<HighscoreEntry>& table);
// The bytes as text for a failure message: printable ASCII as is, the rest as
// \xNN, a line break after each LF so that a difference shows by line.
std::string Readable(const std::vector<uint8_t>& bytes);
std::string Readable(const std::string& bytes);

}  // namespace e2e
