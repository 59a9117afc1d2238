// Build-time tool: writes a C++ source file that holds the bytes of one input file.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/whole_file.h"

// Reads INPUT in full and writes OUTPUT as a C++ source that defines SYMBOL, a 16-byte-aligned
// byte array in vantorel::assets, and SYMBOL_size; it exits with 2 on wrong usage and 1 when
// reading or writing fails.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vantorel-embed SYMBOL INPUT OUTPUT\n");
    return 2;
  }
  const std::string symbol = argv[1];
  const std::optional<std::vector<unsigned char>> input = vantorel::tools::read_whole_file(argv[2]);
  if (!input) {
    std::fprintf(stderr, "vantorel-embed: cannot read %s\n", argv[2]);
    return 1;
  }
  const std::vector<unsigned char>& bytes = *input;
  std::string out;
  // Each byte takes at most four characters ("255,"), plus one newline per 32 bytes, so five per
  // byte covers the array.
  out.reserve(bytes.size() * 5 + 256);
  out += "#include <cstddef>\nnamespace vantorel::assets {\n";
  // Namespace-scope const objects have internal linkage; these extern declarations give both
  // definitions external linkage.
  out += "extern const unsigned char " + symbol + "[];\n";
  out += "extern const std::size_t " + symbol + "_size;\n";
  out += "alignas(16) const unsigned char " + symbol + "[] = {\n";
  char buf[8];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%u,", static_cast<unsigned>(bytes[i]));
    out += buf;
    if (i % 32 == 31) out += '\n';
  }
  // The closing 0 keeps the array non-empty for an empty input and is not counted: input bytes 7,
  // 8 give {7,8,0} and a size of 2.
  out += "0};\n";
  out += "const std::size_t " + symbol + "_size = " + std::to_string(bytes.size()) + ";\n}\n";
  if (!vantorel::tools::write_whole_file(argv[3], out)) {
    std::fprintf(stderr, "vantorel-embed: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
