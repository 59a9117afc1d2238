/*
 * Runs helper programs for tests and controls the standard streams. run_process forks, points the
 * child's stdout and stderr at pipes, runs argv with the given environment changes, and collects
 * both streams through read_until_closed until they close or the limit passes, killing the child
 * on timeout. ChildProcess starts a program without capturing its output and kills and reaps it on
 * destruction unless wait_for_exit already reaped it. StandardStreams swaps descriptors 0 to 2
 * while the object lives and restores the saved copies in its destructor.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace vantorel::testing {
namespace {

// argv[0] must be a path, since execv does no PATH search. If execv returns, the child exits with
// 127 through _exit, so none of the parent's exit handlers run in it.
[[noreturn]] void exec_child(const std::vector<std::string>& argv, const ProcessOptions& options) {
  for (const auto& name : options.unset_env) ::unsetenv(name.c_str());
  for (const auto& [name, value] : options.set_env) ::setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  ::_exit(127);
}

int exit_code_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options,
                          std::chrono::seconds limit) {
  int out_pipe[2], err_pipe[2];
  // O_CLOEXEC keeps the pipe ends out of the new program; only the dup2 copies on 1 and 2, which
  // lose that flag, stay open there.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    exec_child(argv, options);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  ProcessResult result;
  // Both pipes are read together, so a child blocked on a full stderr pipe cannot stall the stdout
  // read. End of file can come only because the parent's write ends were closed above.
  const bool ended = read_until_closed({{out_pipe[0], &result.out}, {err_pipe[0], &result.err}}, limit);
  if (!ended) ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A timed-out child reports -1, as does any child that did not exit normally.
  result.exit_code = ended ? exit_code_of(status) : -1;
  return result;
}

bool read_until_closed(const std::vector<std::pair<int, std::string*>>& streams, std::chrono::milliseconds limit) {
  std::vector<pollfd> fds;
  for (const auto& stream : streams) fds.push_back({stream.first, POLLIN, 0});
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::size_t open_streams = fds.size();
  while (open_streams > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (::poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      // revents may be POLLHUP without POLLIN; the read then returns 0 and the stream counts as
      // closed, as does a read error.
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        streams[i].second->append(buf, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_streams;
      }
    }
  }
  // After a timeout or a poll error, the descriptors still open are closed here, and the result is
  // false.
  for (const auto& f : fds) {
    if (f.fd >= 0) ::close(f.fd);
  }
  return open_streams == 0;
}

StandardStreams::StandardStreams(std::array<int, 3> streams) {
  // Whatever the test has printed so far belongs to the old streams.
  std::fflush(nullptr);
  // The saved copies go to descriptor 3 or above so they cannot land on 0 to 2, and they are
  // close-on-exec so child processes do not inherit them.
  for (int fd = 0; fd < 3; ++fd) saved_[fd] = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  for (int fd = 0; fd < 3; ++fd) {
    if (streams[fd] < 0) {
      ::close(fd);
    } else {
      ::dup2(streams[fd], fd);
    }
  }
}

StandardStreams::~StandardStreams() {
  std::fflush(nullptr);
  for (int fd = 0; fd < 3; ++fd) {
    // A descriptor that could not be saved is closed instead of restored.
    if (saved_[fd] < 0) {
      ::close(fd);
    } else {
      ::dup2(saved_[fd], fd);
      ::close(saved_[fd]);
    }
  }
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) exec_child(argv, options);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    // Polls with WNOHANG every 20 ms. On timeout the child keeps running and stays unreaped, so
    // the destructor still kills it.
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      return exit_code_of(status);
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace vantorel::testing
