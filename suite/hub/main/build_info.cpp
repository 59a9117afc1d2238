#include "main/build_info.h"

#include <cstdint>
#include <cstring>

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

constexpr auto json_schema(json::Tag<BuildInfo>) {
  return json::record<BuildInfo>("struct BuildInfo", json::field("mode", &BuildInfo::mode),
                                 json::field("name", &BuildInfo::name), json::field("product", &BuildInfo::product),
                                 json::field("products", &BuildInfo::products),
                                 json::field("version", &BuildInfo::version));
}

}  // namespace

bool wants_build_info(int argc, const char* const* argv) {
  if (argc < 2 || argv[1] == nullptr) return false;
  // Byte for byte: the argument's length and every byte, no conversion.
  return std::strlen(argv[1]) == build_info_option.size() &&
         std::memcmp(argv[1], build_info_option.data(), build_info_option.size()) == 0;
}

std::string build_info_line() {
  const BuildInfo info{"shipping", "Vantorel", "hub", program_count, "1.3.0"};
  return json::write(info) + "\n";
}

}  // namespace vantorel
