/*
 * Tests that start a program's build from its program folder. A record in that folder names the
 * current build and, optionally, a previous one. launch_program starts the current build; when it
 * cannot start, it falls back to the previous one and rewrites the record with the two swapped.
 * Builds hold a shell script in place of the executable, and the recorder script writes its
 * working folder and argument count to a file called ran, which the tests poll for. The cases
 * cover refused records, closed standard streams, a missing program folder, an unknown program and
 * a held install lock.
 */
#include "install/launch.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "install/messages.h"
#include "install_fixture.h"
#include "platform/platform.h"
#include "process.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::ProgramFolderTest;

// Records where it ran and how many arguments it got, in its own folder.
const std::string recorder = "#!/bin/sh\necho \"$(pwd) $#\" > ran.tmp && mv ran.tmp ran\n";

class LaunchTest : public ProgramFolderTest {
 protected:
  // Only a build given a script has an executable, so only then are its permissions replaced by
  // read, write and execute for the owner alone.
  fs::path make_program(const std::string& name, const std::optional<std::string>& script) {
    const fs::path dir = make_build(name, script);
    if (script) fs::permissions(dir / "vantorel-paint.exe", fs::perms::owner_all);
    return dir;
  }
  // What the started program wrote, once it has written it.
  static std::string wait_for_run(const fs::path& dir) {
    // Polls for up to 1000 × 10 ms, about ten seconds. The recorder writes ran.tmp and renames it,
    // so once ran exists its content is complete.
    for (int i = 0; i < 1000 && !fs::exists(dir / "ran"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return testing::read_file(dir / "ran");
  }
  static void expect_no_child_left() {
    int status = 0;
    errno = 0;
    // waitpid on any child with WNOHANG fails with ECHILD only when this process has no children,
    // running or unreaped, so the started program must not remain a child of the test. errno is
    // cleared first so a stale ECHILD cannot pass.
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
  }
};

TEST_F(LaunchTest, StartsTheCurrentBuildInItsFolderWithoutArguments) {
  const fs::path current = make_program("build-aaaaaa", recorder);
  const fs::path previous = make_program("build-bbbbbb", recorder);
  const std::string record =
      R"({"current":{"directory":"build-aaaaaa","version":"2.0.0"},"previous":{"directory":"build-bbbbbb","version":"1.0.0"}})";
  write_record(record);
  const auto result = launch_program("paint");
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(wait_for_run(current), current.string() + " 0\n");
  EXPECT_FALSE(fs::exists(previous / "ran"));
  // this-> is needed because the local string named record hides the fixture's record().
  EXPECT_EQ(this->record(), record);
  expect_no_child_left();
}

TEST_F(LaunchTest, FallsBackToThePreviousBuildAndSwapsTheRecord) {
  make_program("build-aaaaaa", std::nullopt);  // the update lacks its executable
  const fs::path previous = make_program("build-bbbbbb", recorder);
  // The record is written in the two-element array form. After the fallback it comes back in the
  // object form, with current and previous swapped.
  write_record(R"([["build-aaaaaa","2.0.0"],["build-bbbbbb","1.0.0"]])");
  const auto result = launch_program("paint");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), install_messages::fell_back);
  EXPECT_EQ(wait_for_run(previous), previous.string() + " 0\n");
  EXPECT_EQ(record(), R"({"current":{"directory":"build-bbbbbb","version":"1.0.0"},)"
                      R"("previous":{"directory":"build-aaaaaa","version":"2.0.0"}})");
  fs::remove(previous / "ran");
  // The record now names the build that ran as current, so this launch succeeds with no fallback.
  EXPECT_TRUE(launch_program("paint"));  // straight to the build that ran
  EXPECT_EQ(wait_for_run(previous), previous.string() + " 0\n");
  expect_no_child_left();
}

TEST_F(LaunchTest, FailuresAndTheirMessages) {
  const std::string both = R"([["build-aaaaaa","2.0.0"],["build-bbbbbb","1.0.0"]])";
  struct Case {
    std::string label;
    std::string record;
    std::optional<std::string> current;   // script of the current build, none: folder without it
    std::optional<std::string> previous;  // likewise; no folder at all when the record has no previous
    std::string_view message;
  };
  // Each case gives the record, the scripts of both builds and the message expected. No case may
  // start anything, and every case must leave the record untouched.
  const std::vector<Case> cases = {
      {"current folder gone, no previous", R"([["build-zzzzzz","2.0.0"],null])", std::nullopt, std::nullopt,
       install_messages::reinstall},
      {"both broken: the previous build's message", both, std::nullopt, "not executable", install_messages::start_failed},
      {"record damaged", R"({"current":)", recorder, recorder, install_messages::reinstall},
      {"record names a path", R"([["../paint/build-aaaaaa","2.0.0"],null])", recorder, std::nullopt,
       install_messages::reinstall},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty program folder, so no build or record carries over from the
    // case before.
    fs::remove_all(folder());
    make_program("build-aaaaaa", c.current);
    const fs::path previous = make_build("build-bbbbbb", c.previous);
    // This string is a marker: the previous build gets that text as its script and is left
    // readable only, so it cannot start.
    if (c.previous == "not executable") fs::permissions(previous / "vantorel-paint.exe", fs::perms::owner_read);
    write_record(c.record);
    const auto result = launch_program("paint");
    ASSERT_FALSE(result) << c.label;
    EXPECT_EQ(result.error(), c.message) << c.label;
    // A failed launch must leave the record byte for byte as written.
    EXPECT_EQ(record(), c.record) << c.label;
  }
}

// A desktop launcher may start the hub with its standard streams closed, and the hub
// puts the null device there first thing: a build that cannot start is still seen as
// such, the previous build is tried, and it runs with the null device for its streams.
TEST_F(LaunchTest, SeesAFailedStartWithTheStandardStreamsClosed) {
  make_build("build-aaaaaa", "#!/bin/sh\nexit 0\n");  // not executable
  // The script resolves its descriptors 0, 1 and 2 through /proc and records what each one points
  // to.
  const fs::path previous = make_program(
      "build-bbbbbb",
      "#!/bin/sh\n"
      "streams=\"$(readlink /proc/$$/fd/0) $(readlink /proc/$$/fd/1) $(readlink /proc/$$/fd/2)\"\n"
      "echo \"$streams\" > ran.tmp && mv ran.tmp ran\n");
  write_record(R"([["build-aaaaaa","2.0.0"],["build-bbbbbb","1.0.0"]])");
  const LaunchContext context{folder(), "paint", std::string(build_platform)};
  // Held in an optional so reset() can end it before the assertions run and write output.
  std::optional<testing::StandardStreams> none(std::array{-1, -1, -1});
  platform::mend_standard_streams();
  // Launching the non-executable build directly reports start_failed, and launch_program on the
  // same record then falls back to the previous build.
  const auto build = launch_build(context, Build{"build-aaaaaa", "2.0.0"});
  const auto program = launch_program("paint");
  none.reset();
  ASSERT_FALSE(build);
  EXPECT_EQ(build.error(), install_messages::start_failed);
  ASSERT_FALSE(program);
  EXPECT_EQ(program.error(), install_messages::fell_back);
  // All three standard streams of the started build must name the null device.
  EXPECT_EQ(wait_for_run(previous), "/dev/null /dev/null /dev/null\n");
}

TEST_F(LaunchTest, NeedsTheProgramFolderAndItsLock) {
  const auto never_installed = launch_program("paint");
  ASSERT_FALSE(never_installed);
  EXPECT_EQ(never_installed.error(), install_messages::write_failed);
  // Launching a program that was never installed must not create its folder.
  EXPECT_FALSE(fs::exists(folder()));

  const auto unknown = launch_program("nosuch");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), install_messages::invalid_build);

  make_program("build-aaaaaa", recorder);
  write_record(R"([["build-aaaaaa","2.0.0"],null])");
  // The lock stays held to the end of the test, so launch_program sees a running install and
  // starts nothing.
  auto held = acquire_install_lock(folder());
  ASSERT_TRUE(held);
  const auto busy = launch_program("paint");
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error(), install_messages::install_running);
  EXPECT_FALSE(fs::exists(folder() / "build-aaaaaa" / "ran"));
}

}  // namespace
}  // namespace vantorel
