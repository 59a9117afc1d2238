#pragma once
// Whole-file input and output for the build-time generators. A generator that
// cannot read all of its input or write all of its output must fail, or the
// build goes on with a short file in its tree.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <string_view>
#include <vector>

namespace vantorel::tools {

// Every byte of the file; none when it cannot be opened or a read fails.
inline std::optional<std::vector<unsigned char>> read_whole_file(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return std::nullopt;
  std::vector<unsigned char> bytes;
  unsigned char block[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return std::nullopt;
  return bytes;
}

// Creates the folders an output file goes in. Ninja makes them for a custom
// command's outputs, the Makefile generators do not, so the generators do it.
inline bool make_output_folders(const std::filesystem::path& output) {
  std::error_code error;
  const auto parent = output.parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, error);
  return !error;
}

// Creates or truncates the file with these bytes, and the folders it goes in.
// False unless every byte reached the file, its buffered tail included (which
// only closing reports).
inline bool write_whole_file(const char* path, std::string_view bytes) {
  if (!make_output_folders(path)) return false;
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

}  // namespace vantorel::tools
