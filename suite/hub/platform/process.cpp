// Starting programs and handing web addresses to the desktop.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/internal.h"
#include "platform/platform.h"

extern char** environ;

namespace vantorel::platform {

using detail::errc_failure;
using detail::errno_failure;

namespace {

constexpr const char* kNullDevice = "/dev/null";

// What a started program must not inherit from the hub: its signal handlers and
// ignored signals (the hub ignores SIGPIPE), its blocked signals, and any descriptor
// above the standard three that some library opened without close-on-exec. The
// standard three are the hub's own and stay: what the program prints goes where the
// hub's own output would. Runs between fork and exec, so only async-signal-safe calls.
void reset_child_state() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &action, nullptr);  // KILL, STOP and libc's own refuse; harmless
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
    struct rlimit limit {};
    rlim_t top = 4096;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < 65536) {
      top = limit.rlim_cur;
    }
    for (int fd = 3; fd < static_cast<int>(top); ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
}

void report_errno(int fd, int err) {
  ssize_t n;
  do {
    n = ::write(fd, &err, sizeof err);
  } while (n < 0 && errno == EINTR);
}

pid_t wait_for(pid_t pid, int* status) {
  pid_t r;
  do {
    r = ::waitpid(pid, status, 0);
  } while (r < 0 && errno == EINTR);
  return r;
}

// Blocks every signal in the calling thread for its lifetime, so no handler of the
// hub runs in a forked child before that child has reset them.
class AllSignalsBlocked {
 public:
  AllSignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old_);
  }
  ~AllSignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  AllSignalsBlocked(const AllSignalsBlocked&) = delete;
  AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

}  // namespace

ClosedStreams mend_standard_streams() {
  ClosedStreams closed;
  bool* const found[] = {&closed.input, &closed.output, &closed.error};
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    *found[fd] = true;
    // Not close-on-exec: these are the streams started programs inherit. The
    // lower ones are open by now, so the null device normally lands on fd itself.
    const int null_device = detail::open_retrying(kNullDevice, fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null_device >= 0 && null_device != fd) {
      ::dup2(null_device, fd);
      ::close(null_device);
    }
  }
  return closed;
}

Status<std::error_code> start_detached(const Path& executable) {
  std::error_code ec;
  const Path program = executable.is_absolute() ? executable : std::filesystem::absolute(executable, ec);
  if (ec) return fail(ec);
  // Everything the children need is made before fork: after it, in a process with
  // threads, a child may only make async-signal-safe calls.
  std::string program_text = program.string();
  const std::string folder = detail::containing_folder(program).string();
  char* argv[] = {program_text.data(), nullptr};

  // The program is started from a child that ends at once and is reaped here, so it
  // becomes nobody's child and never lingers as a zombie of the hub. A close-on-exec
  // pipe carries a failure to change folder or to execute back to us; a successful
  // exec closes it empty.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return errno_failure();
  File report_in(report[0]);
  File report_out(report[1]);
  pid_t middle;
  int fork_err = 0;
  {
    AllSignalsBlocked blocked;
    middle = ::fork();
    // Read before the signal mask is restored, which may set errno itself.
    if (middle < 0) fork_err = errno;
    if (middle == 0) {
      ::close(report_in.native());
      ::setsid();  // its own session: a Ctrl+C meant for the hub's terminal does not reach it
      const pid_t child = ::fork();
      if (child < 0) {
        report_errno(report_out.native(), errno);
        ::_exit(1);
      }
      if (child == 0) {
        reset_child_state();
        if (::chdir(folder.c_str()) != 0) {
          report_errno(report_out.native(), errno);
          ::_exit(127);
        }
        ::execve(argv[0], argv, environ);
        report_errno(report_out.native(), errno);
        ::_exit(127);
      }
      ::_exit(0);
    }
  }
  report_out.close();
  if (middle < 0) return errno_failure(fork_err);
  int status = 0;
  const bool reaped = wait_for(middle, &status) == middle;

  const auto sent = report_in.read_up_to(sizeof(int));
  if (sent && sent->size() == sizeof(int)) {
    int child_err = 0;
    std::memcpy(&child_err, sent->data(), sizeof child_err);
    return errno_failure(child_err);
  }
  if (reaped && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    return errc_failure(std::errc::resource_unavailable_try_again);
  }
  return ok_status();
}

bool open_web_address(const std::string& address) {
  // The handler takes its arguments as options too: an address that begins with "-"
  // could change what it does.
  if (address.empty() || address.front() == '-' || address.find('\0') != std::string::npos) return false;

  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  if (::posix_spawnattr_init(&attributes) != 0) return false;
  if (::posix_spawn_file_actions_init(&actions) != 0) {
    ::posix_spawnattr_destroy(&attributes);
    return false;
  }
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  // The handler is the desktop's helper, not a program the person started: what it
  // prints never reaches the hub's standard streams.
  bool ready = ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0 &&
               ::posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
               ::posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
               ::posix_spawn_file_actions_addopen(&actions, 0, kNullDevice, O_RDONLY, 0) == 0 &&
               ::posix_spawn_file_actions_addopen(&actions, 1, kNullDevice, O_WRONLY, 0) == 0 &&
               ::posix_spawn_file_actions_addopen(&actions, 2, kNullDevice, O_WRONLY, 0) == 0 &&
               ::posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;

  std::string handler = "xdg-open";
  std::string argument = address;
  char* argv[] = {handler.data(), argument.data(), nullptr};
  pid_t pid = -1;
  if (ready) ready = ::posix_spawnp(&pid, handler.c_str(), &actions, &attributes, argv, environ) == 0;
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  if (!ready) return false;

  int status = 0;
  if (wait_for(pid, &status) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void name_this_thread(const char* name) {
  char kept[16] = {};
  std::strncpy(kept, name, sizeof kept - 1);
  (void)pthread_setname_np(pthread_self(), kept);
}

}  // namespace vantorel::platform
