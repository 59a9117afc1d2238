#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/platform.h"
#include "process.h"
#include "temp_folder.h"

namespace vantorel::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::read_file;
using testing::read_until_closed;
using testing::ScopedEnv;
using testing::StandardStreams;
using testing::TempFolder;
using testing::write_file;

// A shell line keeping in $streams what the script's stdin, stdout and stderr are.
const std::string kStreams =
    "streams=\"$(readlink /proc/$$/fd/0) $(readlink /proc/$$/fd/1) $(readlink /proc/$$/fd/2)\"\n";

void write_program(const fs::path& path, const std::string& text, fs::perms perms = fs::perms::owner_all) {
  write_file(path, text);
  fs::permissions(path, perms);
}

// Waits for a file that a started program writes (it renames it into place whole).
std::string wait_for_file(const fs::path& path) {
  for (int i = 0; i < 2000 && !fs::exists(path); ++i) std::this_thread::sleep_for(10ms);
  return read_file(path);
}

// True when this process has no child left, running or zombie.
bool no_children_left() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

// What one of this process's descriptors is ("/dev/null", "pipe:[…]"); empty when closed.
std::string descriptor_target(int fd) {
  std::error_code ec;
  const fs::path target = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
  return ec ? std::string() : target.string();
}

// A desktop launcher may start the hub with any of its standard streams closed. The
// null device takes the place of each closed one, one that is open stays as it is,
// and a program the hub starts gets them all.
TEST(StandardStreamsMended, ClosedOnesGetTheNullDeviceThatAStartedProgramInherits) {
  TempFolder tmp;
  const fs::path report = tmp / "report";
  ScopedEnv out("VANTOREL_TEST_REPORT", report.string());
  write_program(tmp / "program", "#!/bin/sh\n" + kStreams +
                                     "echo \"$streams\" > \"$VANTOREL_TEST_REPORT.part\"\n"
                                     "mv \"$VANTOREL_TEST_REPORT.part\" \"$VANTOREL_TEST_REPORT\"\n");
  int terminal[2];  // stands for the streams that are open
  ASSERT_EQ(::pipe2(terminal, O_CLOEXEC), 0);
  const std::string open_stream = descriptor_target(terminal[0]);
  const std::array<std::array<bool, 3>, 4> cases = {{
      {true, true, true},
      {false, true, false},
      {true, false, true},
      {false, false, false},
  }};
  for (const auto& closed : cases) {
    std::string label = "closed:";
    for (int fd = 0; fd < 3; ++fd) label += closed[fd] ? " " + std::to_string(fd) : "";
    ClosedStreams told;
    std::array<std::string, 3> held;
    std::array<bool, 3> usable{};  // read gives the end of input, a write is taken whole
    Status<std::error_code> started = ok_status();
    {
      StandardStreams hub({closed[0] ? -1 : terminal[0], closed[1] ? -1 : terminal[1], closed[2] ? -1 : terminal[1]});
      told = mend_standard_streams();
      char byte = 0;
      usable[0] = !closed[0] || ::read(STDIN_FILENO, &byte, 1) == 0;
      usable[1] = !closed[1] || ::write(STDOUT_FILENO, "x", 1) == 1;
      usable[2] = !closed[2] || ::write(STDERR_FILENO, "x", 1) == 1;
      for (int fd = 0; fd < 3; ++fd) held[fd] = descriptor_target(fd);
      started = start_detached(tmp / "program");
    }
    EXPECT_EQ((std::array{told.input, told.output, told.error}), closed) << label;
    std::string expected;
    for (int fd = 0; fd < 3; ++fd) {
      const std::string want = closed[fd] ? "/dev/null" : open_stream;
      EXPECT_EQ(held[fd], want) << label << ", descriptor " << fd;
      EXPECT_TRUE(usable[fd]) << label << ", descriptor " << fd;
      expected += (fd > 0 ? " " : "") + want;
    }
    ASSERT_TRUE(started.ok()) << label << ": " << started.error().message();
    EXPECT_EQ(wait_for_file(report), expected + "\n") << label;
    fs::remove(report);
  }
  ::close(terminal[0]);
  ::close(terminal[1]);
  EXPECT_TRUE(no_children_left());
}

TEST(StartDetached, RunsInItsOwnFolderWithoutArgumentsAndBelongsToNobody) {
  TempFolder tmp;
  const fs::path folder = tmp / "build ABC123";
  fs::create_directories(folder);
  const fs::path report = tmp / "report";
  ScopedEnv out("VANTOREL_TEST_REPORT", report.string());
  // The shell's own status is read with builtins only: while it starts another command
  // the shell blocks every signal for a moment, and that command could see it so.
  write_program(folder / "program",
                "#!/bin/sh\n"
                "{ pwd -P; echo \"$#\";\n"
                "  while IFS= read -r line; do case $line in SigBlk:*|SigIgn:*) echo \"$line\";; esac; done < /proc/$$/status\n"
                "  if [ -e /proc/$$/fd/200 ]; then echo leaked; else echo closed; fi; } > \"$VANTOREL_TEST_REPORT.part\"\n"
                "mv \"$VANTOREL_TEST_REPORT.part\" \"$VANTOREL_TEST_REPORT\"\n");

  // What the hub may have set for itself must not reach the program: an ignored
  // signal, a blocked one, a descriptor without close-on-exec.
  struct sigaction ignore {};
  struct sigaction old_action {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGUSR1, &ignore, &old_action), 0);
  sigset_t usr2;
  sigset_t old_mask;
  sigemptyset(&usr2);
  sigaddset(&usr2, SIGUSR2);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &usr2, &old_mask), 0);
  ASSERT_EQ(::dup2(STDERR_FILENO, 200), 200);

  auto started = start_detached(folder / "program");

  ::close(200);
  ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  ::sigaction(SIGUSR1, &old_action, nullptr);
  ASSERT_TRUE(started.ok()) << started.error().message();
  EXPECT_TRUE(no_children_left());

  const std::string text = wait_for_file(report);
  EXPECT_EQ(text, fs::canonical(folder).string() + "\n0\nSigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\nclosed\n");
}

TEST(StartDetached, KeepsTheHubsStandardStreams) {
  TempFolder tmp;
  write_program(tmp / "program", "#!/bin/sh\nread -r line\necho \"out: $line\"\necho \"err: $line\" >&2\n");
  int in[2], out[2], err[2];
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
  ASSERT_EQ(::write(in[1], "hello\n", 6), 6);
  ::close(in[1]);
  Status<std::error_code> started = ok_status();
  {
    StandardStreams hub({in[0], out[1], err[1]});
    started = start_detached(tmp / "program");
  }
  // The program now holds the only write ends: they close when it ends.
  for (const int fd : {in[0], out[1], err[1]}) ::close(fd);
  ASSERT_TRUE(started.ok()) << started.error().message();
  std::string out_text;
  std::string err_text;
  EXPECT_TRUE(read_until_closed({{out[0], &out_text}, {err[0], &err_text}}, 20s));
  EXPECT_EQ(out_text, "out: hello\n");
  EXPECT_EQ(err_text, "err: hello\n");
}

TEST(StartDetached, ReportsAProgramThatCannotBeStarted) {
  TempFolder tmp;
  write_program(tmp / "not-executable", "#!/bin/sh\nexit 0\n", fs::perms::owner_read | fs::perms::owner_write);
  write_program(tmp / "garbage", std::string("\x7f" "ELF but not really\x01\x02", 22));
  fs::create_directory(tmp / "folder");
  struct Case {
    const char* name;
    std::errc error;
  };
  const Case cases[] = {
      {"not-executable", std::errc::permission_denied},
      {"garbage", std::errc::executable_format_error},
      {"missing", std::errc::no_such_file_or_directory},
      {"folder", std::errc::permission_denied},
  };
  // A desktop launcher may start the hub with its standard streams closed; the hub
  // then holds the null device there before it opens anything.
  for (const bool closed : {false, true}) {
    for (const auto& c : cases) {
      std::optional<StandardStreams> none;
      if (closed) {
        none.emplace(std::array{-1, -1, -1});
        mend_standard_streams();
      }
      auto started = start_detached(tmp / c.name);
      none.reset();
      const std::string label = c.name + std::string(closed ? ", standard streams closed" : "");
      ASSERT_FALSE(started.ok()) << label;
      EXPECT_EQ(started.error(), c.error) << label << ": " << started.error().message();
    }
  }
  EXPECT_TRUE(no_children_left());
}

class WebAddress : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tmp_ / "bin");
    write_program(tmp_ / "bin" / "xdg-open",
                  "#!/bin/sh\n" + kStreams +
                  "printf '%s\\n' \"$#\" \"$1\" \"$streams\" > \"$VANTOREL_TEST_REPORT\"\n"
                  "exit \"$VANTOREL_TEST_EXIT\"\n");
  }
  std::string report() const { return read_file(report_); }

  TempFolder tmp_;
  fs::path report_ = tmp_ / "report";
  ScopedEnv path_{"PATH", (tmp_ / "bin").string() + ":/usr/bin:/bin"};
  ScopedEnv report_env_{"VANTOREL_TEST_REPORT", report_.string()};
};

TEST_F(WebAddress, HandsTheAddressOverAsOneArgumentAndWaits) {
  ScopedEnv exit_code("VANTOREL_TEST_EXIT", "0");
  const std::string address = "https://example.test/account/?a=1&b=$(touch x); echo 'q'";
  EXPECT_TRUE(open_web_address(address));
  EXPECT_EQ(report(), "1\n" + address + "\n/dev/null /dev/null /dev/null\n");  // written before the call returned
  EXPECT_TRUE(no_children_left());
}

TEST_F(WebAddress, FailsWhenTheHandlerFailsOrIsMissing) {
  ScopedEnv exit_code("VANTOREL_TEST_EXIT", "1");
  EXPECT_FALSE(open_web_address("https://example.test/account/"));
  EXPECT_EQ(report(), "1\nhttps://example.test/account/\n/dev/null /dev/null /dev/null\n");

  ScopedEnv no_handler("PATH", (tmp_ / "empty").string());
  EXPECT_FALSE(open_web_address("https://example.test/account/"));
  EXPECT_TRUE(no_children_left());
}

TEST_F(WebAddress, RefusesWhatTheHandlerWouldTakeForAnOption) {
  ScopedEnv exit_code("VANTOREL_TEST_EXIT", "0");
  EXPECT_FALSE(open_web_address("--help"));
  EXPECT_FALSE(open_web_address(""));
  EXPECT_FALSE(fs::exists(report_));
}

}  // namespace
}  // namespace vantorel::platform
