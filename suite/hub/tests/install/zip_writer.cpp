/*
 * Writes zip archives byte by byte for tests. Each entry adds a local header with its data to the
 * body and a matching record to the central directory. An end record then gives the entry count,
 * the directory size and the directory's offset, with every field little-endian. An entry can
 * override its CRC, declared size, flags, method, host and external attributes, so the headers can
 * be made to disagree with the data. The file also builds the smallest executable header the
 * install check accepts.
 */
#include "zip_writer.h"

#include <zlib.h>

#include <stdexcept>

namespace vantorel::testing {
namespace {

// Writes the low 16 bits, low byte first, so 0x0314 becomes the bytes 14 03.
void put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
// The low half goes first, so a signature of 0x04034b50 comes out as 50 4b 03 04.
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

std::string raw_deflate(const std::string& data) {
  z_stream z{};
  // windowBits of −15 gives raw deflate with no zlib header or checksum, which is what zip method
  // 8 holds.
  if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
  // The output is sized past deflateBound so Z_FINISH completes in one call. Anything short of
  // Z_STREAM_END throws.
  std::string out(deflateBound(&z, data.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  // Trimmed to the compressed length actually produced.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

// Zip's CRC-32, started from 0 over the uncompressed bytes.
std::uint32_t crc32_of(const std::string& data) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

std::string make_zip(const std::vector<ZipEntry>& entries) {
  std::string body;
  std::string directory;
  for (const ZipEntry& e : entries) {
    // Only method 8 is compressed. Any other method stores the content unchanged while the headers
    // still carry that method.
    const std::string stored = e.method == 8 ? raw_deflate(e.content) : e.content;
    // The CRC and the uncompressed size come from the raw content unless overridden, while the
    // compressed size always matches the stored bytes.
    const std::uint32_t crc = e.crc.value_or(crc32_of(e.content));
    const std::uint32_t size = e.declared.value_or(static_cast<std::uint32_t>(e.content.size()));
    const bool folder = !e.name.empty() && e.name.back() == '/';
    // For host 3 the Unix mode fills the high 16 bits: 0100644 for a file, 040755 for a folder.
    // For other hosts, only a name ending in '/' gets the 0x10 folder attribute.
    const std::uint32_t external =
        e.external.value_or(e.host == 3 ? (folder ? 040755u : 0100644u) << 16 : (folder ? 0x10u : 0u));
    // Taken before the local header is written, so the directory record points at that header.
    const std::uint32_t offset = static_cast<std::uint32_t>(body.size());

    put32(body, 0x04034b50);
    put16(body, 20);
    put16(body, e.flags);
    put16(body, e.method);
    put32(body, 0);  // time and date
    put32(body, crc);
    put32(body, static_cast<std::uint32_t>(stored.size()));
    put32(body, size);
    put16(body, static_cast<std::uint32_t>(e.name.size()));
    put16(body, 0);
    body += e.name;
    body += stored;

    put32(directory, 0x02014b50);
    // The "version made by" field: the host in the high byte and 20 in the low byte, so host 3
    // gives 0x0314.
    put16(directory, static_cast<std::uint32_t>(e.host) << 8 | 20);
    put16(directory, 20);
    put16(directory, e.flags);
    put16(directory, e.method);
    put32(directory, 0);
    put32(directory, crc);
    put32(directory, static_cast<std::uint32_t>(stored.size()));
    put32(directory, size);
    put16(directory, static_cast<std::uint32_t>(e.name.size()));
    put16(directory, 0);  // extra
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, external);
    put32(directory, offset);
    directory += e.name;
  }
  std::string out = body + directory;
  const std::uint32_t count = static_cast<std::uint32_t>(entries.size());
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  // The count is written twice, for this disk and in total, truncated to 16 bits.
  put16(out, count & 0xFFFF);
  put16(out, count & 0xFFFF);
  put32(out, static_cast<std::uint32_t>(directory.size()));
  // The directory follows the body directly, so its offset is the body's size.
  put32(out, static_cast<std::uint32_t>(body.size()));
  put16(out, 0);
  return out;
}

std::string windows_executable(std::size_t padding, std::uint16_t machine) {
  // A 64-byte zeroed DOS header whose only set fields are the MZ mark and the header offset.
  std::string exe(64, '\0');
  exe[0] = 'M';
  exe[1] = 'Z';
  exe[60] = 64;  // the PE header follows the DOS header at once
  exe += std::string("PE\0\0", 4);
  put16(exe, machine);
  // The padding bytes come after the machine field, so a larger padding only lengthens the file.
  exe += std::string(padding, '\x90');
  return exe;
}

}  // namespace vantorel::testing
