// Build-time tool: writes the built-in catalog document from the program table,
// so the price list and the table can never disagree.
#include <cstdio>
#include <string>

#include "common/whole_file.h"
#include "records/json.h"
#include "records/program_table.h"

namespace {

// The whole suite as one offer: about half the sum of the single prices.
constexpr const char* bundle_name = "Vantorel: все программы";
constexpr std::uint64_t bundle_price = 5990;

std::string quoted(std::string_view s) {
  std::string out;
  vantorel::json::append_quoted(out, s);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vantorel-make-catalog OUTPUT\n");
    return 2;
  }
  std::uint64_t sum = 0;
  std::string text = "{\n  \"discounts\": {\"2\": 0, \"3\": 20},\n  \"products\": [\n";
  for (std::size_t i = 0; i < vantorel::program_table.size(); ++i) {
    const auto& p = vantorel::program_table[i];
    char accent[8];
    std::snprintf(accent, sizeof accent, "#%06x", static_cast<unsigned>(p.accent & 0xFFFFFF));
    text += "    {\"id\": " + quoted(p.id) + ", \"name\": " + quoted(p.name) + ", \"price\": " +
            std::to_string(p.price) + ", \"accent\": " + quoted(accent) + ", \"category\": " + quoted(p.category) +
            ", \"description\": " + quoted(p.description) + "}";
    text += i + 1 < vantorel::program_table.size() ? ",\n" : "\n";
    sum += p.price;
  }
  if (bundle_price >= sum) {
    std::fprintf(stderr, "vantorel-make-catalog: the bundle must cost less than its programs\n");
    return 1;
  }
  text += "  ],\n  \"bundle\": {\"id\": \"all\", \"name\": " + quoted(bundle_name) +
          ", \"price\": " + std::to_string(bundle_price) + "}\n}\n";
  if (!vantorel::tools::write_whole_file(argv[1], text)) {
    std::fprintf(stderr, "vantorel-make-catalog: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
