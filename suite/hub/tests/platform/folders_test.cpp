/*
 * Checks two path rules and where the per-user folders resolve: whether a path is absolute under
 * the Windows rule and under the native one, and where the local data folder, the LOCALAPPDATA
 * value and the UI memory file end up. Each ScopedEnv sets or unsets one variable for its block,
 * so nested blocks walk the fallback order: an absolute XDG variable, then a folder under $HOME,
 * then the password database.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "temp_folder.h"

namespace vantorel::platform {
namespace {

using testing::ScopedEnv;
using testing::TempFolder;

TEST(WindowsPathRule, AbsoluteOnlyWithDriveAndRootOrServer) {
  struct Case {
    const char* path;
    bool absolute;
  };
  // A drive letter needs a root after it ("C:x" and "C:" fail), two leading separators need a name
  // after them ("\\" and "\\\x" fail), and a lone root is not absolute under this rule.
  const Case cases[] = {
      {R"(C:\x)", true},         {"c:/x", true},
      {R"(z:\)", true},          {R"(\\server\share)", true},
      {"//server/share", true},  {R"(\\?\C:\x)", true},
      {R"(\\.\pipe\name)", true}, {"C:x", false},
      {"C:", false},             {R"(\x)", false},
      {"/x", false},             {R"(\\)", false},
      {R"(\\\x)", false},        {"relative\\path", false},
      {"relative", false},       {"", false},
      {R"(1:\x)", false},        {"\xd0\x96:\\x", false},
  };
  // The path goes into the failure message, so a failing case names itself.
  for (const auto& c : cases) EXPECT_EQ(is_windows_absolute(c.path), c.absolute) << c.path;
}

TEST(NativePathRule, AbsoluteWhenItBeginsAtTheRoot) {
  EXPECT_TRUE(is_native_absolute("/"));
  EXPECT_TRUE(is_native_absolute("/home/user"));
  EXPECT_FALSE(is_native_absolute("home/user"));
  // A drive path is not absolute under the native rule, which asks only for a leading slash.
  EXPECT_FALSE(is_native_absolute(R"(C:\x)"));
  EXPECT_FALSE(is_native_absolute(""));
}

TEST(KnownFolders, LocalAppDataFollowsXdgThenHome) {
  TempFolder tmp;
  ScopedEnv home("HOME", (tmp / "home").string());
  {
    ScopedEnv data("XDG_DATA_HOME", (tmp / "data").string());
    EXPECT_EQ(local_app_data_folder(), tmp / "data");
  }
  {
    // A relative XDG_DATA_HOME falls back to the $HOME folder just as an unset one does.
    ScopedEnv data("XDG_DATA_HOME", "relative/data");  // ignored, as the XDG rule says
    EXPECT_EQ(local_app_data_folder(), tmp / "home" / ".local/share");
  }
  ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(local_app_data_folder(), tmp / "home" / ".local/share");
  {
    // Without $HOME the password database names the home folder.
    ScopedEnv no_home("HOME", std::nullopt);
    // The home folder from the password database is not known here, so only its form is checked.
    auto folder = local_app_data_folder();
    ASSERT_TRUE(folder.has_value());
    EXPECT_TRUE(folder->is_absolute());
    EXPECT_EQ(folder->filename(), "share");
  }
}

TEST(KnownFolders, LocalAppDataVariableIsTakenEvenWhenEmpty) {
  TempFolder tmp;
  ScopedEnv data("XDG_DATA_HOME", (tmp / "data").string());
  {
    // A set but empty LOCALAPPDATA is returned as it is, with no fallback.
    ScopedEnv var("LOCALAPPDATA", "");
    EXPECT_EQ(local_app_data_variable(), "");
  }
  {
    ScopedEnv var("LOCALAPPDATA", R"(C:\Users\u\AppData\Local)");
    EXPECT_EQ(local_app_data_variable(), R"(C:\Users\u\AppData\Local)");
  }
  ScopedEnv var("LOCALAPPDATA", std::nullopt);
  // Only an unset LOCALAPPDATA falls back to the XDG data folder set above.
  EXPECT_EQ(local_app_data_variable(), (tmp / "data").string());
}

TEST(KnownFolders, UiMemoryFileLiesInTheConfigFolder) {
  TempFolder tmp;
  ScopedEnv home("HOME", (tmp / "home").string());
  {
    ScopedEnv config("XDG_CONFIG_HOME", (tmp / "config").string());
    // The file name is the id with ".ini" added.
    EXPECT_EQ(ui_memory_file("com.example.hub"), tmp / "config" / "com.example.hub.ini");
  }
  ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(ui_memory_file("com.example.hub"), tmp / "home" / ".config" / "com.example.hub.ini");
  // The id must stay one name inside that folder.
  EXPECT_FALSE(ui_memory_file("").has_value());
  // Empty ids and ".." get no path, so the file cannot leave the config folder.
  EXPECT_FALSE(ui_memory_file("../escape").has_value());
  EXPECT_FALSE(ui_memory_file("..").has_value());
}

}  // namespace
}  // namespace vantorel::platform
