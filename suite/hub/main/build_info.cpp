/*
 * Answers the build-info command-line option with one JSON line. The line holds the fixed mode,
 * name, product and version, plus the number of programs in the program table.
 */
#include "main/build_info.h"

#include <cstdint>

#include "records/json.h"
#include "records/program_table.h"

namespace vantorel {
namespace {

struct BuildInfo {
  std::string mode;
  std::string name;
  std::string product;
  std::uint64_t products = 0;
  std::string version;
};

// Maps each field to its JSON key for json::write.
constexpr auto json_schema(json::Tag<BuildInfo>) {
  return json::record<BuildInfo>("struct BuildInfo", json::field("mode", &BuildInfo::mode),
                                 json::field("name", &BuildInfo::name), json::field("product", &BuildInfo::product),
                                 json::field("products", &BuildInfo::products),
                                 json::field("version", &BuildInfo::version));
}

}  // namespace

bool wants_build_info(int argc, const char* const* argv) {
  // Byte for byte, no conversion: the length and every byte are compared.
  return argc >= 2 && argv[1] != nullptr && std::string_view(argv[1]) == build_info_option;
}

std::string build_info_line() {
  // products comes from program_count, so the line follows the program table. The newline ends the
  // single output line.
  const BuildInfo info{"shipping", "Vantorel", "hub", program_count, "1.3.0"};
  return json::write(info) + "\n";
}

}  // namespace vantorel
