#include "main/build_info.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <variant>

#include "records/program_table.h"

namespace vantorel {
namespace {

// The values are fixed ASCII words, so they need no escaping.
using Value = std::variant<std::string_view, std::uint64_t>;

std::string compact_object(std::initializer_list<std::pair<std::string_view, Value>> members) {
  std::string out = "{";
  for (const auto& [key, value] : members) {
    if (out.size() > 1) out += ',';
    out += '"';
    out += key;
    out += "\":";
    if (const auto* text = std::get_if<std::string_view>(&value)) {
      out += '"';
      out += *text;
      out += '"';
    } else {
      out += std::to_string(std::get<std::uint64_t>(value));
    }
  }
  out += '}';
  return out;
}

}  // namespace

bool wants_build_info(int argc, const char* const* argv) {
  if (argc < 2 || argv[1] == nullptr) return false;
  // Byte for byte: the argument's length and every byte, no conversion.
  return std::strlen(argv[1]) == build_info_option.size() &&
         std::memcmp(argv[1], build_info_option.data(), build_info_option.size()) == 0;
}

std::string build_info_line() {
  return compact_object({{"mode", "shipping"},
                         {"name", "Vantorel"},
                         {"product", "hub"},
                         {"products", std::uint64_t{program_count}},
                         {"version", "1.3.0"}}) +
         "\n";
}

}  // namespace vantorel
