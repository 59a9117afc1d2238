// The real program's command line: the build-information option is honoured
// only as the first argument, byte for byte; anything else opens the window.
// Without a display, opening the window fails with "Error: ..." and code 1,
// which shows that the window path was taken.
#include <gtest/gtest.h>

#include "process.h"
#include "temp_folder.h"

namespace vantorel::testing {
namespace {

const std::string kBuildInfo =
    "{\"mode\":\"shipping\",\"name\":\"Vantorel\",\"product\":\"hub\",\"products\":16,\"version\":\"1.3.0\"}\n";

ProcessResult run_hub(std::vector<std::string> args) {
  args.insert(args.begin(), (build_dir() / "vantorel-hub").string());
  ProcessOptions options;
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
  return run_process(args, options);
}

TEST(EntryTest, BuildInfoAsFirstArgumentPrintsOneLineWithoutWindow) {
  const std::vector<std::vector<std::string>> cases = {
      {"--vantorel-build-info"},
      {"--vantorel-build-info", "--later", "ignored"},
      {"--vantorel-build-info", "--vantorel-build-info"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.size());
    const ProcessResult r = run_hub(args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, kBuildInfo);
    EXPECT_EQ(r.err, "");
  }
}

TEST(EntryTest, AnythingElseTakesTheWindowPath) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {""},
      {"--other"},
      {"--Vantorel-build-info"},
      {"--VANTOREL-BUILD-INFO"},
      {"--vantorel-build-info "},
      {"--vantorel-build-infox"},
      {"--vantorel-build-inf"},
      {" --vantorel-build-info"},
      {"\xff\xfe-not-utf8"},
      {"first", "--vantorel-build-info"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.empty() ? "(none)" : args.front());
    const ProcessResult r = run_hub(args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    ASSERT_GT(r.err.size(), 8u);
    EXPECT_EQ(r.err.substr(0, 7), "Error: ");
    EXPECT_EQ(r.err.back(), '\n');
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line only";
  }
}

// The network library, and libcurl and the TLS library under it, are loaded by
// the first operation that needs them: the program starts without them.
TEST(EntryTest, StartsWithoutTheNetworkLibraries) {
  ProcessOptions options;
  options.set_env = {{"LD_DEBUG", "files"}};
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
  const ProcessResult r = run_process({(build_dir() / "vantorel-hub").string(), "--vantorel-build-info"}, options);
  EXPECT_EQ(r.exit_code, 0);
  ASSERT_NE(r.err.find("file=libstdc++"), std::string::npos) << "no report of the dynamic loader";
  for (const char* library : {"libvantorel-net", "libcurl", "libssl", "libnghttp2"}) {
    EXPECT_EQ(r.err.find(std::string("file=") + library), std::string::npos) << library << " loaded at start";
  }
}

}  // namespace
}  // namespace vantorel::testing
