#pragma once
// Runs a real child process for the tests: its arguments as raw bytes, a
// changed environment, standard output and error captured.
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantorel::testing {

struct ProcessOptions {
  std::vector<std::string> unset_env;                        // removed from the environment
  std::vector<std::pair<std::string, std::string>> set_env;  // added or replaced
};

struct ProcessResult {
  int exit_code = -1;  // -1 when killed by a signal or on time-out
  std::string out;
  std::string err;
};

// Runs to the end (killed after `limit`) and collects both streams.
ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options = {},
                          std::chrono::seconds limit = std::chrono::seconds(20));

// Reads each descriptor into its string until every writer has closed it, then closes
// it. False when `limit` passed first.
bool read_until_closed(const std::vector<std::pair<int, std::string*>>& streams, std::chrono::milliseconds limit);

// For its lifetime this process's standard input, output and error are the given
// descriptors (-1: closed), as for a program started from a desktop launcher. The
// old ones come back when it goes away; the test must print nothing meanwhile.
class StandardStreams {
 public:
  explicit StandardStreams(std::array<int, 3> streams);
  ~StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

 private:
  std::array<int, 3> saved_{};
};

// A started child that the test talks to while it runs (output to files).
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const ProcessOptions& options);
  ~ChildProcess();  // kills the child if it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  int pid() const { return pid_; }
  // The exit code once it ended within `limit` (-1 for a signal), none if it still runs.
  std::optional<int> wait_for_exit(std::chrono::milliseconds limit);

 private:
  int pid_ = -1;
  bool reaped_ = false;
};

}  // namespace vantorel::testing
