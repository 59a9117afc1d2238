/*
 * Tests the program-folder layer against the fixture's private data folder: how program_dir maps
 * an id to a path, how the active.json record of a current and an optional previous build is read
 * and written, and the rule for build folder names. They also check how build_dir_path,
 * find_launchable_build and installed_version turn a record into a build that can start, falling
 * back from current to previous. collect_installed is checked for its order, and
 * acquire_install_lock for holding a lock per program folder while its result is alive.
 */
#include "install/folders.h"

#include <gtest/gtest.h>

#include "install/messages.h"
#include "install_fixture.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::ProgramFolderTest;

// build_a plays the current build and build_b the previous one in the record cases below; their
// fields match the JSON texts a and b.
const Build build_a{"build-aaaaaa", "1.0.0"};
const Build build_b{"build-bbbbbb", "0.9.0"};

// The id lookup is case-sensitive: "Paint" is not a known id, and an unknown id is reported as
// invalid_build rather than with a message of its own.
TEST_F(ProgramFolderTest, ProgramFolderIsUnderLocalAppDataAndOnlyForKnownIds) {
  const auto dir = program_dir("paint");
  ASSERT_TRUE(dir) << dir.error();
  EXPECT_EQ(*dir, folder("paint"));
  // program_dir only computes the path and never creates the folder.
  EXPECT_FALSE(fs::exists(*dir));
  const auto unknown = program_dir("Paint");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), install_messages::invalid_build);
}

TEST_F(ProgramFolderTest, RecordReading) {
  const std::string a = R"({"directory":"build-aaaaaa","version":"1.0.0"})";
  const std::string b = R"({"directory":"build-bbbbbb","version":"0.9.0"})";
  const std::optional<Selection> alone = Selection{build_a, std::nullopt};
  const std::optional<Selection> both = Selection{build_a, build_b};
  // Accepted shapes are an object whose current is required, with previous absent or null and
  // unknown keys ignored, and a two-element array of current then previous, where a build may also
  // be a [directory, version] pair. Refused are one- or three-element arrays, an incomplete build,
  // trailing text, a form feed as whitespace, a repeated key, previous without current, a numeric
  // version, a null current, empty text and three bytes placed before the brace.
  const std::vector<std::pair<std::string, std::optional<Selection>>> cases = {
      {R"({"current":)" + a + R"(,"previous":null})", alone},
      {R"({"current":)" + a + "}", alone},
      {R"({"previous":)" + b + R"(,"current":)" + a + R"(,"extra":[1,{"x":null}]})", both},
      {"[" + a + ",null]", alone},
      {R"([["build-aaaaaa","1.0.0"],["build-bbbbbb","0.9.0"]])", both},
      {" \t\r\n{\"current\":" + a + "} \t\r\n", alone},
      {"[" + a + "]", std::nullopt},
      {"[" + a + ",null,null]", std::nullopt},
      {R"({"current":["build-aaaaaa"]})", std::nullopt},
      {R"({"current":)" + a + "} x", std::nullopt},
      {R"({"current":)" + a + "}\f", std::nullopt},
      {R"({"current":)" + a + R"(,"current":)" + a + "}", std::nullopt},
      {R"({"previous":)" + b + "}", std::nullopt},
      {R"({"current":{"directory":"build-aaaaaa","version":1}})", std::nullopt},
      {R"({"current":null})", std::nullopt},
      {"", std::nullopt},
      {"\xEF\xBB\xBF{\"current\":" + a + "}", std::nullopt},
  };
  // Each case overwrites the whole file, so no case sees what an earlier one left.
  for (const auto& [text, expected] : cases) {
    write_record(text);
    EXPECT_EQ(read_active_file(folder()), expected) << text;
  }
  // A missing record reads the same as a damaged one, as nullopt.
  fs::remove(folder() / "active.json");
  EXPECT_EQ(read_active_file(folder()), std::nullopt);
}

TEST_F(ProgramFolderTest, RecordWritingIsCompactAndReplacesWhole) {
  fs::create_directories(folder());
  ASSERT_TRUE(write_active_file(folder(), Selection{build_a, std::nullopt}));
  // The output has no whitespace, and an absent previous is written as an explicit null rather
  // than left out.
  EXPECT_EQ(record(), R"({"current":{"directory":"build-aaaaaa","version":"1.0.0"},"previous":null})");
  // The directory is not checked against the build folder name rule here; its quote and backslash
  // come back JSON-escaped, and the version suffix is kept verbatim.
  ASSERT_TRUE(write_active_file(folder(), Selection{build_a, Build{"build-\"q\\", "1.0.0-rc.1+b"}}));
  EXPECT_EQ(record(), R"({"current":{"directory":"build-aaaaaa","version":"1.0.0"},)"
                      R"("previous":{"directory":"build-\"q\\","version":"1.0.0-rc.1+b"}})");
  EXPECT_EQ(listing(), std::vector<std::string>{"active.json"});  // no temporary file left

  // A missing program folder is a write failure and creates nothing.
  const auto missing = write_active_file(folder("vector"), Selection{build_a, std::nullopt});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), install_messages::write_failed);
  // A failed write does not create the folder it was missing.
  EXPECT_FALSE(fs::exists(folder("vector")));
}

// The rule, as these cases show, is the exact lower-case prefix "build-" followed by one or more
// ASCII letters or digits, and nothing else: dots, slashes, backslashes, spaces, a second hyphen
// and non-ASCII bytes all fail.
TEST_F(ProgramFolderTest, BuildFolderNames) {
  for (const char* good : {"build-abc123", "build-A", "build-0", "build-AbCdEfGhIjKlMnOpQrStUvWxYz0123456789"}) {
    EXPECT_TRUE(is_build_folder_name(good)) << good;
  }
  for (const char* bad : {"build-", "Build-abc", "BUILD-abc", "build_abc", "build-a.b", "build-a/b", "build-a\\b",
                          "build-\xc3\xa9", "build-abc ", "build-..", "", "xbuild-abc", "build--"}) {
    EXPECT_FALSE(is_build_folder_name(bad)) << bad;
  }
}

TEST_F(ProgramFolderTest, BuildFolderMustBeARealFolder) {
  const fs::path real = make_build("build-aaaaaa", "x");
  EXPECT_EQ(build_dir_path(folder(), build_a), real);
  EXPECT_EQ(build_dir_path(folder(), build_b), std::nullopt);  // missing
  fs::create_directory_symlink(real, folder() / "build-bbbbbb");
  // The link points at a folder that would be accepted, yet the link itself is refused, so links
  // are not followed.
  EXPECT_EQ(build_dir_path(folder(), build_b), std::nullopt);  // a link to a valid folder
  testing::write_file(folder() / "build-cccccc", "a file");
  // A regular file with a valid name is refused as well.
  EXPECT_EQ(build_dir_path(folder(), Build{"build-cccccc", "1.0.0"}), std::nullopt);
  // A name that fails the rule is never accepted, whatever is on the disk.
  fs::create_directory(folder() / "build-a.b");
  fs::create_directory(folder() / "Build-abc");
  EXPECT_EQ(build_dir_path(folder(), Build{"build-a.b", "1.0.0"}), std::nullopt);
  EXPECT_EQ(build_dir_path(folder(), Build{"Build-abc", "1.0.0"}), std::nullopt);
  // A relative path reaching into another program's folder fails the name rule before the disk is
  // looked at.
  EXPECT_EQ(build_dir_path(folder(), Build{"../paint/build-aaaaaa", "1.0.0"}), std::nullopt);
}

// A build counts as launchable only when its folder holds the program's executable, and
// installed_version follows the same choice.
TEST_F(ProgramFolderTest, LaunchableBuildAndInstalledVersion) {
  EXPECT_EQ(find_launchable_build(folder(), "paint", "windows"), std::nullopt);  // nothing at all
  EXPECT_EQ(installed_version("paint"), std::nullopt);

  // Passing nullopt makes the folder without the executable, so current is not launchable and the
  // lookup falls back to previous.
  make_build("build-aaaaaa", std::nullopt);  // current lacks its executable
  const fs::path previous = make_build("build-bbbbbb", "x");
  ASSERT_TRUE(write_active_file(folder(), Selection{build_a, build_b}));
  auto found = find_launchable_build(folder(), "paint", "windows");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->build, build_b);
  EXPECT_EQ(found->executable, previous / "vantorel-paint.exe");
  EXPECT_EQ(installed_version("paint"), "0.9.0");

  testing::write_file(folder() / "build-aaaaaa" / "vantorel-paint.exe", "x");
  // Once current gains its executable, it wins over previous again.
  EXPECT_EQ(installed_version("paint"), "1.0.0");

  fs::remove_all(folder() / "build-aaaaaa");
  fs::remove_all(folder() / "build-bbbbbb");
  // The record still names both builds, but with neither folder present nothing is installed.
  EXPECT_EQ(installed_version("paint"), std::nullopt);
}

// Records are written in the order tessaly, paint, photo, yet the result comes in program_table's
// order; each version carries its id so the record that produced it is visible.
TEST_F(ProgramFolderTest, CollectInstalledWalksTheTableInOrder) {
  for (const std::string id : {"tessaly", "paint", "photo"}) {
    make_build("build-aaaaaa", "x", id);
    ASSERT_TRUE(write_active_file(folder(id), Selection{Build{"build-aaaaaa", id + "-1.0.0"}, std::nullopt}));
  }
  // A damaged record makes that program absent from the result, not an error.
  write_record("broken", "vector");
  const auto installed = collect_installed(program_table);
  EXPECT_EQ(installed, (std::vector<std::pair<std::string, std::string>>{
                           {"paint", "paint-1.0.0"}, {"photo", "photo-1.0.0"}, {"tessaly", "tessaly-1.0.0"}}));
}

TEST_F(ProgramFolderTest, InstallLockIsExclusivePerProgram) {
  // With no program folder, the lock cannot be made, which is write_failed, and the folder is not
  // created either.
  const auto missing = acquire_install_lock(folder());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), install_messages::write_failed);
  EXPECT_FALSE(fs::exists(folder()));

  fs::create_directories(folder());
  fs::create_directories(folder("vector"));
  // A lock file that already exists does not count as held.
  testing::write_file(folder() / "install.lock", "kept");
  {
    auto first = acquire_install_lock(folder());
    ASSERT_TRUE(first) << first.error();
    // The second attempt in the same process fails while first is alive, so holding comes from the
    // live result, not from the file being there.
    const auto second = acquire_install_lock(folder());
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), install_messages::install_running);
    // Locks are per program folder: another program can still be locked.
    EXPECT_TRUE(acquire_install_lock(folder("vector")));
  }
  EXPECT_TRUE(acquire_install_lock(folder()));  // closing released it
  // Acquiring and releasing leave the file's contents as they were.
  EXPECT_EQ(testing::read_file(folder() / "install.lock"), "kept");
}

}  // namespace
}  // namespace vantorel
