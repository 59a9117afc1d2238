#include "install/archive.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <memory>
#include <vector>

#include "install/messages.h"
#include "records/program_table.h"
#include "records/unicode.h"

namespace vantorel {
namespace {

using platform::File;
using platform::Path;

constexpr std::size_t copy_block_size = 128 * 1024;

Failure<std::string> check_failure() { return fail(std::string(install_messages::invalid_build)); }
Failure<std::string> write_failure() { return fail(std::string(install_messages::write_failed)); }

// ------------------------------------------------------------------ names

bool is_forbidden(char32_t c) {
  switch (c) {
    case '\\': case ':': case '<': case '>': case '"': case '|': case '?': case '*':
      return true;
    default:
      return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
  }
}

bool is_reserved_stem(const std::vector<char32_t>& stem) {
  auto equals = [&](std::u32string_view word) {
    return stem.size() == word.size() && std::equal(stem.begin(), stem.end(), word.begin());
  };
  for (std::u32string_view word : {U"CON", U"PRN", U"AUX", U"NUL", U"CONIN$", U"CONOUT$"}) {
    if (equals(word)) return true;
  }
  if (stem.size() != 4) return false;
  const bool com = stem[0] == 'C' && stem[1] == 'O' && stem[2] == 'M';
  const bool lpt = stem[0] == 'L' && stem[1] == 'P' && stem[2] == 'T';
  const char32_t d = stem[3];
  return (com || lpt) && ((d >= '1' && d <= '9') || d == 0xB9 || d == 0xB2 || d == 0xB3);
}

bool component_ok(const std::vector<char32_t>& chars) {
  if (chars.empty()) return false;
  if (chars.back() == '.' || chars.back() == ' ') return false;
  for (char32_t c : chars) {
    if (is_forbidden(c)) return false;
  }
  std::vector<char32_t> stem(chars.begin(), std::find(chars.begin(), chars.end(), U'.'));
  // Windows-style name handling drops these blanks at the end of a stem.
  while (!stem.empty() && unicode::is_listed_blank(stem.back())) stem.pop_back();
  for (char32_t& c : stem) {
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  }
  return !is_reserved_stem(stem);
}

// Splits a checked name at "/"; every component must pass the component rule.
bool split_name(std::string_view name, std::vector<std::string_view>& parts) {
  parts.clear();
  std::vector<char32_t> chars;
  while (true) {
    const std::size_t slash = name.find('/');
    const std::string_view part = name.substr(0, slash);
    if (!unicode::decode_utf8(part, chars) || !component_ok(chars)) return false;
    parts.push_back(part);
    if (slash == std::string_view::npos) return true;
    name.remove_prefix(slash + 1);
  }
}

// The little-endian number of `width` bytes at `at`.
std::uint64_t le(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint64_t v = 0;
  for (std::size_t k = width; k-- > 0;) v = v << 8 | static_cast<unsigned char>(bytes[at + k]);
  return v;
}

// ------------------------------------------------------------------ raw names

// Entry names exactly as the central directory stores them. The zip reader
// hands names out as C strings, which would hide whatever follows a NUL byte,
// and it replaces a name by the one of a Unicode-path extra field; the rules
// apply to the stored bytes.
class StoredNames {
 public:
  // Finds the central directory; false when the file does not hold a plain one.
  bool open(const Path& archive, std::uint64_t entries) {
    in_.open(archive, std::ios::binary);
    if (!in_ || !in_.seekg(0, std::ios::end)) return false;
    const auto size = static_cast<std::uint64_t>(in_.tellg());
    constexpr std::uint64_t eocd_size = 22;
    constexpr std::uint64_t max_comment = 0xFFFF;
    if (size < eocd_size) return false;
    const std::uint64_t tail_size = std::min(size, eocd_size + max_comment);
    std::string tail(tail_size, '\0');
    if (!read_at(size - tail_size, tail)) return false;
    // The last end record from the end of the file, as the reader takes it.
    std::size_t at = tail.size() - eocd_size + 1;
    do {
      if (at-- == 0) return false;
    } while (tail.compare(at, 4, "PK\x05\x06") != 0);
    const std::string_view eocd = std::string_view(tail).substr(at);
    std::uint64_t count = le(eocd, 10, 2);
    offset_ = le(eocd, 16, 4);
    if (count == 0xFFFF || offset_ == 0xFFFFFFFF) {
      // Zip64: the locator right before the end record points at the larger one.
      std::string locator(20, '\0'), record(56, '\0');
      const std::uint64_t eocd_at = size - tail_size + at;
      if (eocd_at < locator.size() || !read_at(eocd_at - locator.size(), locator) ||
          locator.compare(0, 4, "PK\x06\x07") != 0 || !read_at(le(locator, 8, 8), record) ||
          record.compare(0, 4, "PK\x06\x06") != 0) {
        return false;
      }
      count = le(record, 32, 8);
      offset_ = le(record, 48, 8);
    }
    return count == entries;
  }

  // The next entry's stored name; none when the directory ends early.
  std::optional<std::string> next() {
    std::string header(46, '\0');
    if (!read_at(offset_, header) || header.compare(0, 4, "PK\x01\x02") != 0) return std::nullopt;
    std::string name(le(header, 28, 2), '\0');
    if (!read_at(offset_ + header.size(), name)) return std::nullopt;
    offset_ += header.size() + name.size() + le(header, 30, 2) + le(header, 32, 2);
    return name;
  }

 private:
  bool read_at(std::uint64_t offset, std::string& out) {
    in_.clear();
    return static_cast<bool>(in_.seekg(static_cast<std::streamoff>(offset)) && in_.read(out.data(), out.size()));
  }

  std::ifstream in_;
  std::uint64_t offset_ = 0;
};

// ------------------------------------------------------------------ folders

// Folders below the build folder, created component by component from its
// descriptor, so no joined path (and no path length limit) is ever involved.
// The last folder reached stays open: entries of one folder usually follow
// each other.
class FolderMaker {
 public:
  explicit FolderMaker(File root) : root_(std::move(root)) {}

  // The open folder for `parts` below the root; nullptr on failure.
  File* open(std::span<const std::string_view> parts) {
    std::string key;
    for (std::string_view p : parts) {
      key.append(p);
      key.push_back('/');
    }
    if (parts.empty()) return &root_;
    if (cached_.is_open() && key == cached_key_) return &cached_;
    cached_.close();
    File current;
    const File* at = &root_;
    for (std::string_view p : parts) {
      auto next = platform::enter_directory(*at, p);
      if (!next) return nullptr;
      current = std::move(*next);
      at = &current;
    }
    cached_ = std::move(current);
    cached_key_ = std::move(key);
    return &cached_;
  }

 private:
  File root_;
  File cached_;
  std::string cached_key_;
};

// ------------------------------------------------------------------ archive

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

constexpr zip_uint32_t unix_type_mask = 0170000;
constexpr zip_uint32_t dos_reparse_point = 0x400;

// The system an entry was made on and the attributes it recorded there.
struct EntryAttributes {
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
};

std::optional<EntryAttributes> entry_attributes(zip_t* za, zip_uint64_t index) {
  EntryAttributes a;
  if (zip_file_get_external_attributes(za, index, 0, &a.opsys, &a.attributes) != 0) return std::nullopt;
  return a;
}

// Links, and recorded file types other than a regular file or a folder.
bool is_plain_entry(const EntryAttributes& a) {
  if (a.opsys == ZIP_OPSYS_UNIX) {
    const zip_uint32_t type = (a.attributes >> 16) & unix_type_mask;
    return type == 0 || type == S_IFREG || type == S_IFDIR;
  }
  if (a.opsys == ZIP_OPSYS_DOS || a.opsys == ZIP_OPSYS_WINDOWS_NTFS || a.opsys == ZIP_OPSYS_VFAT) {
    return (a.attributes & dos_reparse_point) == 0;
  }
  return true;
}

// Keeps the owner's execute bits of a recorded Unix mode; everything else is
// created 0644.
bool is_executable(const EntryAttributes& a) {
  return a.opsys == ZIP_OPSYS_UNIX && ((a.attributes >> 16) & 0100) != 0;
}

}  // namespace

std::string invalid_build_error() { return std::string(install_messages::invalid_build); }

bool is_acceptable_name_component(std::string_view component) {
  std::vector<char32_t> chars;
  return unicode::decode_utf8(component, chars) && component_ok(chars);
}

Status<std::string> extract_build(const Path& archive, const Path& build_dir, const ExtractLimits& limits) {
  auto source = platform::open_for_reading(archive);
  if (!source) return write_failure();
  int zip_error = 0;
  std::unique_ptr<zip_t, ZipCloser> za(zip_fdopen(source->native(), ZIP_RDONLY, &zip_error));
  if (!za) return check_failure();
  source->release();  // the archive owns the descriptor now

  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  if (count < 0 || static_cast<std::uint64_t>(count) > limits.max_entries) return check_failure();
  if (count == 0) return ok_status();

  StoredNames stored_names;
  if (!stored_names.open(archive, static_cast<std::uint64_t>(count))) return check_failure();

  auto root = platform::open_directory(build_dir);
  if (!root) return write_failure();
  FolderMaker folders(std::move(*root));

  std::uint64_t budget = limits.size_budget;
  std::vector<std::byte> block(copy_block_size);
  std::vector<std::string_view> parts;

  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za.get(), i, ZIP_FL_ENC_RAW, &st) != 0) return check_failure();
    constexpr zip_uint64_t needed = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD;
    if ((st.valid & needed) != needed) return check_failure();
    // Only stored and deflated data; the reader would also inflate other methods.
    if (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE) return check_failure();
    std::unique_ptr<zip_file_t, ZipFileCloser> entry(zip_fopen_index(za.get(), i, 0));
    if (!entry) return check_failure();

    // The reader's name must be the stored one, byte for byte.
    const auto stored = stored_names.next();
    if (!stored || *stored != st.name) return check_failure();
    // Each component is decoded below; "/" never falls inside a character,
    // so the whole name needs no decoding of its own.
    std::string_view name = *stored;
    const bool is_folder = !name.empty() && name.back() == '/';
    if (is_folder) name.remove_suffix(1);
    if (name.size() > limits.max_name_bytes) return check_failure();
    if (!split_name(name, parts)) return check_failure();
    const auto attributes = entry_attributes(za.get(), i);
    if (((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) || !attributes ||
        !is_plain_entry(*attributes)) {
      return check_failure();
    }

    if (is_folder) {
      if (!folders.open(parts)) return write_failure();
      continue;
    }

    if (st.size > budget) return check_failure();
    budget -= st.size;

    const std::string_view leaf = parts.back();
    File* parent = folders.open(std::span(parts).first(parts.size() - 1));
    if (!parent) return write_failure();
    auto created = platform::create_file_in(*parent, leaf, is_executable(*attributes));
    if (!created) return write_failure();
    File out = std::move(*created);

    // One byte more than declared is asked for, so longer data shows.
    std::uint64_t copied = 0;
    while (copied <= st.size) {
      const std::uint64_t want = std::min<std::uint64_t>(block.size(), st.size + 1 - copied);
      const zip_int64_t got = zip_fread(entry.get(), block.data(), want);
      if (got < 0) {
        // The reader checks the length itself at the end of the data; a
        // mismatch there is the archive's fault, not a read failure.
        if (zip_error_code_zip(zip_file_get_error(entry.get())) == ZIP_ER_INCONS) return check_failure();
        return write_failure();
      }
      if (got == 0) break;
      copied += static_cast<std::uint64_t>(got);
      if (copied > st.size) return check_failure();
      if (!out.write_all(std::span(block.data(), static_cast<std::size_t>(got)))) return write_failure();
    }
    if (copied != st.size) return check_failure();
  }
  return ok_status();
}

std::optional<std::string> executable_name(std::string_view program_id) {
  const ProgramInfo* program = find_program(program_id);
  if (!program) return std::nullopt;
  return std::string(program->executable) + ".exe";
}

std::optional<Path> find_executable(const Path& build_dir, std::string_view program_id,
                                    std::string_view platform_name) {
  if (platform_name != "windows") return std::nullopt;
  const auto name = executable_name(program_id);
  if (!name) return std::nullopt;
  Path path = build_dir / *name;
  const auto attributes = platform::attributes_of(path);
  if (!attributes || attributes->directory || attributes->name_surrogate) return std::nullopt;
  return path;
}

Status<std::string> check_windows_executable(const Path& file, std::string_view platform_name) {
  if (platform_name != "windows") return check_failure();
  std::ifstream in(file, std::ios::binary);
  std::string head(64, '\0');
  if (!in.read(head.data(), head.size()) || !head.starts_with("MZ")) return check_failure();
  std::string pe(6, '\0');
  if (!in.seekg(static_cast<std::streamoff>(le(head, 60, 4))) || !in.read(pe.data(), pe.size())) {
    return check_failure();
  }
  if (pe != std::string_view("PE\0\0\x64\x86", 6)) return check_failure();
  return ok_status();
}

}  // namespace vantorel
