#pragma once
// The suite's sixteen programs, in their fixed order. The built-in catalog, the
// installer (which accepts only these ids) and the window (icons, installed
// programs) all walk this one table.
#include <array>
#include <cstdint>
#include <string_view>

namespace vantorel {

struct ProgramInfo {
  std::string_view id;           // lower-case ASCII letters only
  std::string_view name;         // display name
  std::uint64_t price;           // monthly price, whole roubles
  std::uint32_t accent;          // 0xRRGGBB
  std::string_view category;     // Russian category label
  std::string_view description;  // short Russian description
  std::string_view executable;   // file name without ".exe"
  std::string_view monogram;     // one or two Latin letters for the icon
};

inline constexpr std::size_t program_count = 16;

extern const std::array<ProgramInfo, program_count> program_table;

// The row of a program id, or none when the id is not one of the sixteen.
const ProgramInfo* find_program(std::string_view id);

}  // namespace vantorel
