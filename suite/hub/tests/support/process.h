#pragma once
// Runs a real child process for the tests: its arguments as raw bytes, a
// changed environment, standard output and error captured.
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
