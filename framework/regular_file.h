// Opening the files the game reads without trusting what stands at the path: a
// FIFO would block the open for ever, and a device would feed endless bytes.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// errno-style code for "not a regular file" (a FIFO, a device, a socket); a
// folder gives EISDIR. RegularFileError turns either into words.
constexpr int kNotRegularFile = -1;

// The system's words for an error of these functions.
std::string RegularFileError(int error);

// What a file's type makes of it: 0 for a regular file, EISDIR for a folder,
// kNotRegularFile for anything else.
int RegularFileRefusal(const struct stat& info);

// Opens a file without blocking (access O_RDONLY or O_WRONLY, never creating
// or truncating it) and refuses anything but a regular file (followed through
// links) before a byte moves. Returns the descriptor (blocking again, close on
// exec) or -1 with *error set.
int OpenRegularFile(const std::string& path, int* error, int access = O_RDONLY);

// Reads a whole regular file of at most maxBytes into *bytes; false with *error
// set (EFBIG when it is larger) and *bytes empty otherwise.
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>* bytes, int* error);
