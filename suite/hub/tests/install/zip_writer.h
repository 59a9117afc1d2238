#pragma once
// Zip archives written byte by byte, so tests can make every kind of broken or
// hostile archive the unpacker must refuse.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::testing {

struct ZipEntry {
  std::string name;
  std::string content;                    // the uncompressed data
  std::uint16_t method = 0;               // 0 stored, 8 deflated; others stored as given
  std::uint16_t flags = 0;                // general-purpose flags (bit 0: encrypted)
  std::optional<std::uint32_t> crc;       // default: CRC-32 of content
  std::optional<std::uint32_t> declared;  // default: content size
  std::uint8_t host = 3;                  // 3 Unix, 0 MS-DOS
  std::optional<std::uint32_t> external;  // default: Unix 0644 file or 0755 folder

  static ZipEntry file(std::string name, std::string content) {
    ZipEntry e;
    e.name = std::move(name);
    e.content = std::move(content);
    return e;
  }
  static ZipEntry folder(std::string name) { return file(std::move(name), {}); }
};

std::string make_zip(const std::vector<ZipEntry>& entries);

std::uint32_t crc32_of(const std::string& data);

// A minimal file that passes the 64-bit Windows executable check, with
// `padding` extra bytes after the headers.
std::string windows_executable(std::size_t padding = 0, std::uint16_t machine = 0x8664);

}  // namespace vantorel::testing
