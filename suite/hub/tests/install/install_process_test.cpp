// Installs killed in the middle, from another process: the program folder's
// record and its launchable build must come through untouched.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string_view>

#include "body_streams.h"
#include "install/download.h"
#include "install_fixture.h"
#include "zip_writer.h"

extern char** environ;

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::ZipEntry;

class KilledInstallTest : public testing::ProgramFolderTest {
 protected:
  void SetUp() override {
    const std::string first = testing::build_archive();
    testing::MemoryBody body(first);
    InstallProgress progress;
    ASSERT_TRUE(install_from_body(folder(), testing::package_for(first, "paint", "1.0.0"), body, progress));
    record_before_ = record();
    launchable_before_ = find_launchable_build(folder(), "paint", "windows")->build;
  }

  // Starts the helper with a pipe on its standard input.
  void start(const Package& package) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    std::string size = std::to_string(package.size);
    std::string path = INSTALL_CHILD_PATH;
    char* argv[] = {path.data(), const_cast<char*>(package.product.c_str()), const_cast<char*>(package.version.c_str()),
                    const_cast<char*>(package.sha256.c_str()), size.data(), nullptr};
    ASSERT_EQ(posix_spawn(&child_, path.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    pipe_ = fds[1];
  }
  void feed(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      const ssize_t n = ::write(pipe_, bytes.data() + at, bytes.size() - at);
      ASSERT_GT(n, 0);
      at += static_cast<std::size_t>(n);
    }
  }
  // The body has ended.
  void close_pipe() {
    if (pipe_ >= 0) ::close(pipe_);
    pipe_ = -1;
  }
  void kill_child() {
    ::kill(child_, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child_, &status, 0), child_);
    child_ = -1;
    EXPECT_TRUE(WIFSIGNALED(status)) << "the install ended before it was killed";
    close_pipe();
  }
  void TearDown() override {
    close_pipe();
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
  }
  // Waits until `seen` holds for the program folder's listing.
  template <class F>
  bool wait_until(F seen) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      if (seen()) return true;
    }
    return false;
  }
  void expect_untouched_and_usable() {
    EXPECT_EQ(record(), record_before_);
    const auto launchable = find_launchable_build(folder(), "paint", "windows");
    ASSERT_TRUE(launchable);
    EXPECT_EQ(launchable->build, launchable_before_);
    // The dead process's lock went with it.
    const std::string next = testing::build_archive("paint", "next");
    testing::MemoryBody body(next);
    InstallProgress progress;
    const auto result = install_from_body(folder(), testing::package_for(next, "paint", "3.0.0"), body, progress);
    EXPECT_TRUE(result) << result.error();
    EXPECT_EQ(installed_version("paint"), "3.0.0");
  }

  pid_t child_ = -1;
  int pipe_ = -1;
  std::string record_before_;
  Build launchable_before_;
};

TEST_F(KilledInstallTest, DuringTheDownload) {
  std::string payload(3 << 20, '\0');
  std::mt19937 random(7);
  for (char& c : payload) c = static_cast<char>(random());
  const std::string archive =
      testing::make_zip({ZipEntry::file("vantorel-paint.exe", testing::windows_executable()), ZipEntry::file("data.bin", payload)});
  start(testing::package_for(archive, "paint", "2.0.0"));
  feed(archive.substr(0, archive.size() / 2));
  ASSERT_TRUE(wait_until([&] {
    for (const auto& name : listing()) {
      if (name.starts_with(".tmp") && name.ends_with(".zip") && fs::file_size(folder() / name) >= (1u << 20)) return true;
    }
    return false;
  }));
  kill_child();
  expect_untouched_and_usable();
}

TEST_F(KilledInstallTest, DuringTheUnpacking) {
  std::vector<ZipEntry> entries{ZipEntry::file("vantorel-paint.exe", testing::windows_executable())};
  for (int i = 0; i < 5'000; ++i) entries.push_back(ZipEntry::file("many/" + std::to_string(i), std::string(512, 'x')));
  const std::string archive = testing::make_zip(entries);
  const auto before = listing();
  start(testing::package_for(archive, "paint", "2.0.0"));
  feed(archive);
  close_pipe();
  ASSERT_TRUE(wait_until([&] {
    for (const auto& name : listing()) {
      if (name.starts_with("build-") && std::find(before.begin(), before.end(), name) == before.end() &&
          fs::exists(folder() / name / "many")) {
        return true;
      }
    }
    return false;
  }));
  kill_child();
  expect_untouched_and_usable();
}

// Killed just before the rename that switches the record, and just after it:
// the record is either wholly the old one or wholly the new one, and its build
// is there to start.
TEST_F(KilledInstallTest, JustBeforeAndJustAfterTheRecordSwitch) {
  // A record that names a previous build as well, so the switch has a build
  // to drop: until the new record is on disk, every build the old one names
  // must still be there to fall back to.
  {
    const std::string second = testing::build_archive("paint", "second");
    testing::MemoryBody body(second);
    InstallProgress progress;
    ASSERT_TRUE(install_from_body(folder(), testing::package_for(second, "paint", "1.5.0"), body, progress));
  }
  for (const char* moment : {"before", "after"}) {
    SCOPED_TRACE(moment);
    // What the folder holds now is what must survive (the second round starts
    // from the build the first round installed afterwards).
    record_before_ = record();
    launchable_before_ = find_launchable_build(folder(), "paint", "windows")->build;
    const std::string archive = testing::build_archive("paint", std::string("at the switch ") + moment);
    testing::ScopedEnv stop("INSTALL_CHILD_STOP_AT_SWITCH", moment);
    start(testing::package_for(archive, "paint", "2.0.0"));
    feed(archive);
    close_pipe();
    int status = 0;
    ASSERT_EQ(::waitpid(child_, &status, WUNTRACED), child_);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the install ended without reaching the switch";
    kill_child();
    if (std::string_view(moment) == "before") {
      const auto old = read_active_file(folder());
      ASSERT_TRUE(old && old->previous);
      EXPECT_TRUE(fs::is_directory(folder() / old->current.directory));
      EXPECT_TRUE(fs::is_directory(folder() / old->previous->directory));
      expect_untouched_and_usable();
      continue;
    }
    const auto active = read_active_file(folder());
    ASSERT_TRUE(active);
    EXPECT_EQ(active->current.version, "2.0.0");
    EXPECT_EQ(active->previous, launchable_before_);
    const auto launchable = find_launchable_build(folder(), "paint", "windows");
    ASSERT_TRUE(launchable);
    EXPECT_EQ(launchable->build, active->current);
    EXPECT_TRUE(fs::is_directory(folder() / launchable_before_.directory));
    const std::string next = testing::build_archive("paint", "next");
    testing::MemoryBody body(next);
    InstallProgress progress;
    EXPECT_TRUE(install_from_body(folder(), testing::package_for(next, "paint", "3.0.0"), body, progress));
  }
}

}  // namespace
}  // namespace vantorel
