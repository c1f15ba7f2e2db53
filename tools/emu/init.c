// The first and only process of the emulated machine: it runs /prog with the
// arguments stored in /args, hands its output and exit status to the serial
// console between markers the host script looks for, and powers the machine
// off. Nothing else runs, so boot to result is as short as the kernel allows.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

static int console = -1;
// A word the host chose for this run: the markers carry it, so a program
// that prints something marker-like cannot end the run early or fake a result.
static char nonce[64] = "none";

static void say(const char* text) {
  size_t left = strlen(text);
  while (left > 0) {
    ssize_t n = write(console, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    left -= (size_t)n;
  }
}

static void marker(const char* before, const char* what, const char* after) {
  say(before);
  say("@@BH-EMU-");
  say(nonce);
  say("-");
  say(what);
  say("@@");
  say(after);
}

// Copies a file to the console byte for byte; the caller's markers frame it.
static void dump(const char* path) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) return;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) {
    ssize_t off = 0;
    while (off < n) {
      ssize_t w = write(console, buf + off, (size_t)(n - off));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      off += w;
    }
  }
  close(fd);
}

static void power_off(void) {
  sync();
  reboot(RB_POWER_OFF);
  // Some machines ignore the request; the host script stops on the markers
  // anyway, so idling here costs nothing.
  for (;;) pause();
}

// /args holds the program's arguments, each ended by a NUL byte, so spaces
// and quotes reach the program exactly as the host was given them.
static char** read_args(void) {
  static char data[1 << 16];
  static char* argv[1024];
  int argc = 0;
  argv[argc++] = "/prog";
  int fd = open("/args", O_RDONLY);
  if (fd >= 0) {
    ssize_t total = 0, n;
    while (total < (ssize_t)sizeof data - 1 && (n = read(fd, data + total, sizeof data - 1 - (size_t)total)) > 0)
      total += n;
    close(fd);
    for (ssize_t i = 0; i < total && argc < 1023;) {
      argv[argc++] = data + i;
      i += (ssize_t)strlen(data + i) + 1;
    }
  }
  argv[argc] = NULL;
  return argv;
}

int main(void) {
  mkdir("/dev", 0755);
  mkdir("/proc", 0755);
  mkdir("/sys", 0755);
  mkdir("/tmp", 01777);
  mount("devtmpfs", "/dev", "devtmpfs", 0, NULL);
  mount("proc", "/proc", "proc", 0, NULL);
  mount("sysfs", "/sys", "sysfs", 0, NULL);

  console = open("/dev/ttyS0", O_RDWR | O_NOCTTY);
  if (console < 0) console = open("/dev/console", O_RDWR | O_NOCTTY);
  if (console < 0) power_off();
  // Raw output: the program's bytes reach the host unchanged (no \r added).
  struct termios tio;
  if (tcgetattr(console, &tio) == 0) {
    tio.c_oflag &= ~(tcflag_t)OPOST;
    tcsetattr(console, TCSANOW, &tio);
  }

  int fd = open("/nonce", O_RDONLY);
  if (fd >= 0) {
    ssize_t n = read(fd, nonce, sizeof nonce - 1);
    nonce[n > 0 ? n : 0] = 0;
    nonce[strcspn(nonce, "\n")] = 0;
    close(fd);
  }
  char** argv = read_args();
  marker("\n", "STDOUT-BEGIN", "\n");
  pid_t pid = fork();
  if (pid == 0) {
    int err = open("/tmp/stderr", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Nobody types on the console: a program that reads input gets its end.
    int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    if (in > 2) close(in);
    dup2(console, 1);
    if (err >= 0) dup2(err, 2);
    close(console);
    if (err > 2) close(err);
    execv("/prog", argv);
    dprintf(2, "bh-emu init: cannot run the program: %s\n", strerror(errno));
    _exit(127);
  }
  int status = 0;
  if (pid < 0) {
    status = 127 << 8;
  } else {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  marker("\n", "STDOUT-END", "\n");
  marker("", "STDERR-BEGIN", "\n");
  dump("/tmp/stderr");
  marker("\n", "STDERR-END", "\n");
  char what[32];
  if (WIFSIGNALED(status))
    snprintf(what, sizeof what, "SIGNAL %d", WTERMSIG(status));
  else
    snprintf(what, sizeof what, "EXIT %d", WEXITSTATUS(status));
  marker("", what, "\n");
  tcdrain(console);
  power_off();
}
