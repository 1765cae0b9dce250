/*
 * Builds the highscore table and its file bytes apart from the game, so a test can compare them
 * with the file the game writes. DefaultTable gives the starting table, WithEntry places one new
 * score in it, and FileBytes joins one HighscoreRecord per entry. Readable turns either side into
 * text for a failure message.
 */
#include "highscore_table.h"

#include <cstdio>

#include "highscore_records.h"

namespace e2e {

std::vector<HighscoreEntry> DefaultTable() {
  std::vector<HighscoreEntry> table;
  // Nine entries: 50, 45, and so on down to 10.
  for (int32_t score = 50; score >= 10; score -= 5) table.push_back({"NOBODY", score});
  return table;
}

std::vector<HighscoreEntry> WithEntry(std::vector<HighscoreEntry> table, const HighscoreEntry& entry) {
  for (auto place = table.begin(); place != table.end(); ++place) {
    // Strictly greater, so a tie goes below the entry it ties. A score no higher than the last
    // entry never enters the table.
    if (entry.score > place->score) {
      table.insert(place, entry);
      table.pop_back();
      break;
    }
  }
  return table;
}

std::vector<uint8_t> FileBytes(const std::vector<HighscoreEntry>& table) {
  std::string bytes;
  for (const HighscoreEntry& entry : table) bytes += HighscoreRecord(entry.name, entry.score);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::string Readable(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (uint8_t byte : bytes) {
    if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
      text += char(byte);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    }
    // The break follows the escaped \x0A, so each record starts its own line.
    if (byte == '\n') text += '\n';
  }
  return text;
}

std::string Readable(const std::string& bytes) {
  return Readable(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace e2e
