#pragma once
// Unpacking a build archive under strict rules, and finding and checking the
// program's executable in a build folder. Archive names and sizes come from
// outside: every name is checked before anything is created, and everything
// is created below the build folder, one component at a time, never through
// a link.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/result.h"

namespace vantorel {

struct ExtractLimits {
  std::uint64_t max_entries = 20'000;
  // Sum of the declared sizes of all file entries (4 GiB).
  std::uint64_t size_budget = std::uint64_t{1} << 32;
  // Longest entry name, in bytes, after one trailing "/" is dropped.
  std::size_t max_name_bytes = 4'096;
};

// The message for any package or archive that is not as expected.
std::string invalid_build_error();

// Unpacks the zip archive at `archive` into `build_dir` (an existing, empty
// folder). A file that cannot be opened, or a folder or file that cannot be
// created or written, gives the write-failure message; anything about the
// archive itself gives invalid_build_error(). On failure what was already
// written stays; the caller removes the folder.
Status<std::string> extract_build(const platform::Path& archive, const platform::Path& build_dir,
                                  const ExtractLimits& limits = {});

// Whether one "/"-separated component of an entry name (UTF-8) may be created
// on every system the suite supports: not empty, not ending in "." or a blank,
// no forbidden character (\ : < > " | ? * and the control characters
// U+0000-U+001F, U+007F-U+009F), and no reserved device stem (CON, PRN, AUX,
// NUL, CONIN$, CONOUT$, COM1-9, LPT1-9 and the superscript digits), whatever
// the letter case, extension or blanks before the first ".".
bool is_acceptable_name_component(std::string_view component);

// The file name of a program's executable ("vantorel-" and the id, or a name
// of its own for a few programs, then ".exe"); none for an id outside the
// program table.
std::optional<std::string> executable_name(std::string_view program_id);

// The program's executable directly inside `build_dir`, when it is there as a
// file (not a folder, not a link). Only the platform "windows" has executables.
std::optional<platform::Path> find_executable(const platform::Path& build_dir, std::string_view program_id,
                                              std::string_view platform_name);

// Whether the file is a 64-bit x86 Windows program ("MZ", and at the offset
// stored at 60 the bytes "PE\0\0" and the machine 0x8664).
Status<std::string> check_windows_executable(const platform::Path& file, std::string_view platform_name);

}  // namespace vantorel
