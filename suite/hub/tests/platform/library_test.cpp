// Loading a shared library by path, finding its symbols, and the executable's
// own folder, with small libraries built beside the tests.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/platform.h"
#include "temp_folder.h"

namespace vantorel::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::write_file;

TEST(Library, LoadsAFileAndFindsItsExports) {
  auto library = load_library(STUB_LIBRARY_PLAIN);
  ASSERT_TRUE(library) << library.error();
  auto marker = reinterpret_cast<int (*)()>(find_symbol(*library, "vantorel_stub_marker"));
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker(), 42);
  EXPECT_EQ(find_symbol(*library, "vantorel_network_stack"), nullptr);
  EXPECT_EQ(find_symbol(Library{}, "vantorel_stub_marker"), nullptr);

  // The same file again is the same library.
  auto again = load_library(STUB_LIBRARY_PLAIN);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->native, library->native);
}

TEST(Library, RefusesWhatCannotBeLoadedWhole) {
  TempFolder tmp;
  write_file(tmp / "text.so", "not a library\n");
  const struct {
    const char* what;
    fs::path path;
  } cases[] = {
      {"a missing file", tmp / "missing.so"},
      {"a file that is not a library", tmp / "text.so"},
      {"a folder", tmp.path()},
      // Bound at once: a library that needs a symbol nobody defines fails here,
      // not at its first call.
      {"a library that cannot be bound", STUB_LIBRARY_UNBOUND},
      // A bare name would send the loader through its search path.
      {"a bare name", "libc.so.6"},
  };
  for (const auto& c : cases) {
    auto library = load_library(c.path);
    EXPECT_FALSE(library) << c.what;
    if (!library) {
      EXPECT_FALSE(library.error().empty()) << c.what;
    }
  }
}

TEST(Library, ExecutableFolderIsWhereTheTestBinaryLies) {
  auto folder = executable_folder();
  ASSERT_TRUE(folder) << folder.error().message();
  EXPECT_TRUE(fs::equivalent(*folder, PLATFORM_TESTS_DIR));
}

}  // namespace
}  // namespace vantorel::platform
