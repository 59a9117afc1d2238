// The build-time generators as the build runs them: what they write, and that
// a read or write that fails fails the generator instead of leaving a short
// file for the build to compile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"
#include "temp_folder.h"

namespace vantorel::testing {
namespace {

// Runs a generator from the build tree; its exit code, -1 when it did not end normally.
int run_tool(const std::string& tool, std::vector<std::string> args) {
  args.insert(args.begin(), (build_dir() / "tools" / tool).string());
  return run_process(args).exit_code;
}

TEST(GeneratorsTest, EmbedWritesEveryByteWithTheSizeAndATrailingZero) {
  TempFolder tmp;
  write_file(tmp / "in.bin", std::string("\0\xff" "a", 3));
  ASSERT_EQ(run_tool("vantorel-embed", {"sample", (tmp / "in.bin").string(), (tmp / "out.cpp").string()}), 0);
  const std::string out = read_file(tmp / "out.cpp");
  EXPECT_NE(out.find("const unsigned char sample[] = {\n0,255,97,0};"), std::string::npos) << out;
  EXPECT_NE(out.find("const std::size_t sample_size = 3;"), std::string::npos) << out;
}

TEST(GeneratorsTest, AnInputOrOutputThatFailsFailsTheGenerator) {
  TempFolder tmp;
  write_file(tmp / "in.bin", "small");
  const std::string in = (tmp / "in.bin").string();
  const std::string out = (tmp / "out.cpp").string();
  struct Case {
    const char* what;
    std::string tool;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      // A small output sits in the stream's buffer until the file is closed.
      {"embed into a full disk", "vantorel-embed", {"sample", in, "/dev/full"}},
      {"embed of a folder", "vantorel-embed", {"sample", tmp.path().string(), out}},
      {"embed of a missing file", "vantorel-embed", {"sample", (tmp / "missing").string(), out}},
      {"catalog into a full disk", "vantorel-make-catalog", {"/dev/full"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run_tool(c.tool, c.args), 1);
  }
}

}  // namespace
}  // namespace vantorel::testing
