"""Runs a command on a pseudo-terminal of its own and throws its screen away.

Debian's Bochs has no display-less front end; its text one needs a terminal,
and this gives it one without tying up ours. A TERM or INT sent to us ends
it too, so the caller can stop the emulator by our process id.
"""
import os
import pty
import signal
import sys


def main():
    keep = os.environ.get("BH_EMU_SCREEN") == "1"
    pid, master = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "vt100"
        os.execvp(sys.argv[1], sys.argv[1:])

    # Bochs does not stop on TERM; it holds nothing worth saving, so KILL,
    # sent to the child's whole group (pty.fork made it a session leader).
    def forward(signum, _frame):
        try:
            os.killpg(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    signal.signal(signal.SIGTERM, forward)
    signal.signal(signal.SIGINT, forward)
    while True:
        try:
            chunk = os.read(master, 65536)
            if not chunk:
                break
            if keep:
                sys.stdout.buffer.write(chunk)
                sys.stdout.flush()
        except InterruptedError:
            continue
        except OSError:
            break  # the child closed its side: it has ended
    while True:
        try:
            _, status = os.waitpid(pid, 0)
            break
        except InterruptedError:
            continue
    sys.exit(os.waitstatus_to_exitcode(status) & 0xFF)


main()
