// The one way tests start another program: the game, the tool, a helper.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace bh::test {

struct ProcessResult {
  int status = -1;  // the exit status, or -1 when a signal ended it or it could not start
  std::string out;  // standard output (with standard error too when mergeErrors)
  std::string err;
};

struct ProcessOptions {
  std::vector<std::pair<std::string, std::string>> setEnv;
  std::vector<std::string> unsetEnv;
  std::string input;         // written to standard input, which then closes
  bool mergeErrors = false;  // standard error into `out`, in the order written
};

// Runs argv[0] (a path, or a name looked up on PATH) with no shell between, so
// arguments pass through untouched; waits for it and collects what it printed.
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// Starts argv[0] (looked up on PATH) with its output thrown away and does not
// wait: for a server a test talks to, or a run a benchmark times or watches.
// posix_spawn, so starting costs the same however large the caller is.
// Returns the pid, or -1 when it could not start.
pid_t StartQuietly(const std::vector<std::string>& argv);

// The same through /bin/sh -c, for the few tests that want redirections.
ProcessResult RunShell(const std::string& commandLine, const ProcessOptions& options = {});

}  // namespace bh::test
