// A PNG file whose header claims another size than its pixels have: the
// loaders judge the size from the header alone, so a few bytes stand for a
// picture of any size.
#pragma once

#include <cstddef>
#include <cstdint>

// The checksum of a PNG chunk (CRC-32 as in ISO 3309).
inline uint32_t PngCrc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

template <typename Bytes>
void PutBigEndian(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<typename Bytes::value_type>(uint8_t(value >> (24 - 8 * i)));
}

// A valid file whose header then claims another size, with its checksum fixed so
// only the size is wrong. Bytes: std::vector<uint8_t> or std::string.
template <typename Bytes>
Bytes WithClaimedSize(Bytes png, uint32_t width, uint32_t height) {
  PutBigEndian(png, 16, width);
  PutBigEndian(png, 20, height);
  PutBigEndian(png, 29, PngCrc32(reinterpret_cast<const uint8_t*>(png.data()) + 12, 17));
  return png;
}
