// The highscore file's bytes as the tests write and expect them, built apart
// from the game's own writer: each record is the name's bytes, CR LF, then the
// score as a 32-bit little-endian number.
#pragma once

#include <cstdint>
#include <string>

// The score's four bytes, lowest first.
inline std::string ScoreBytes(int32_t score) {
  const uint32_t bits = uint32_t(score);
  return {char(bits), char(bits >> 8), char(bits >> 16), char(bits >> 24)};
}

// One record of the file.
inline std::string HighscoreRecord(const std::string& name, int32_t score) {
  return name + "\r\n" + ScoreBytes(score);
}
