// Whole-file reads and writes for the plug-in's files: a file is written whole or not at all
// (an older file of that name stays as it was), and read only up to a size its format allows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv4hd {

// The file's first `maxSize` bytes (pass one more than a format allows to see a longer file);
// nullopt when it cannot be opened or read, or is no regular file (a FIFO, a device or a
// folder: refused at once, see platform/regular_file.h). Every file here is one the user chose:
// a link to a regular file is followed.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path,
                                                       std::size_t maxSize);
// Replaces the file with `bytes` (through a link to a regular file: the link stays); false
// (nothing changed) on any failure.
bool WriteFileWhole(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace qv4hd
