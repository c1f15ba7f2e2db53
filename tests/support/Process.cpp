/*
 * Starts other programs, either detached with their output discarded or watched until they end.
 * The watched path makes three pipes, forks, and runs one poll loop that feeds the input and
 * gathers both outputs before it reaps the child. The shell variant only wraps the command line
 * and takes that same path. The detached path leaves waiting for the child to the caller.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace bh::test {

namespace {

// Skips -1, so it also works when only some of the pipes were made.
void CloseBoth(int fds[2]) {
  if (fds[0] >= 0) close(fds[0]);
  if (fds[1] >= 0) close(fds[1]);
}

}  // namespace

pid_t StartQuietly(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  // The exec interface wants writable char pointers. They point into this copy, which must stay
  // unchanged until the call is done.
  std::vector<std::string> args = argv;
  std::vector<char*> cargv;
  for (auto& a : args) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself and does not report through errno.
  return rc == 0 ? pid : -1;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  ProcessResult r;
  if (argv.empty()) return r;
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  // Close-on-exec keeps the original pipe ends out of the new program. Otherwise it would hold a
  // write end of its own input and never see it end. The dup2 copies do not inherit the flag.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    CloseBoth(in);
    CloseBoth(out);
    CloseBoth(err);
    return r;
  }
  std::vector<std::string> args = argv;
  std::vector<char*> cargv;
  for (auto& a : args) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    // When merging, nothing writes to the error pipe, so it ends once its write ends close and
    // r.err stays empty.
    dup2(options.mergeErrors ? out[1] : err[1], 2);
    // Unset comes before set, so a name in both lists ends up set. Only the child's environment
    // changes.
    for (const auto& name : options.unsetEnv) unsetenv(name.c_str());
    for (const auto& [name, value] : options.setEnv) setenv(name.c_str(), value.c_str(), 1);
    execvp(cargv[0], cargv.data());
    // A program that cannot be executed therefore gives status 127. _exit() skips the exit
    // handlers and buffered output copied from the parent.
    _exit(127);
  }
  // The parent must drop these copies, or its reads would never reach the end of the output.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (pid < 0) {
    close(in[1]);
    close(out[0]);
    close(err[0]);
    return r;
  }

  // Feed the input and drain both outputs together, so a child that fills one
  // pipe while we wait on the other can never stall.
  signal(SIGPIPE, SIG_IGN);
  size_t written = 0;
  int inFd = in[1];
  if (options.input.empty()) {
    close(inFd);
    inFd = -1;
  }
  int outFd = out[0], errFd = err[0];
  char buf[65536];
  while (outFd >= 0 || errFd >= 0 || inFd >= 0) {
    pollfd fds[3];
    int n = 0;
    if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
    if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
    if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      // A reference, so that closing below also resets the right variable to -1 and takes it out
      // of the next poll.
      int& fd = fds[i].fd == outFd ? outFd : fds[i].fd == errFd ? errFd : inFd;
      if (&fd == &inFd) {
        const ssize_t w = write(inFd, options.input.data() + written, options.input.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        // A write error, such as the child having closed its input, drops the rest of the input
        // without failing the run.
        if (w < 0 || written == options.input.size()) {
          close(inFd);
          inFd = -1;
        }
        continue;
      }
      // A hangup wakes poll as well; the read then returns what is left, and finally 0.
      const ssize_t got = read(fd, buf, sizeof buf);
      if (got > 0) {
        (&fd == &outFd ? r.out : r.err).append(buf, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(fd);
        fd = -1;
      }
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

ProcessResult RunShell(const std::string& commandLine, const ProcessOptions& options) {
  return RunProcess({"/bin/sh", "-c", commandLine}, options);
}

}  // namespace bh::test
