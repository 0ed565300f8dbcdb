"""Ends a desktop when the test that started it is gone, however it went.

    reaper.py MARKER_KEY MARKER_VALUE

Started by desktop.Reaper with a pipe on its standard input whose only writer is the test
process. It leaves the test's process tree at once (it forks and its first process exits, so
it has no parent to be killed along with), says "ready" on standard output, and reads lines:

    pid PID START   a process to end: its process group, if it still has the same start time
    dir PATH        a folder to remove

When the pipe closes (the test closed it, returned, crashed, was killed by ctest's timeout or
by faulthandler), the reaper sends SIGTERM to every registered process group and every
process whose environment holds MARKER_KEY=MARKER_VALUE (what the buses started on their own
inherits it), waits up to 3 s, sends SIGKILL to what is left, removes the folders, closes its
standard output and exits. Standard library only: it runs under any python3.
"""

import os
import shutil
import signal
import sys
import time


def start_time(pid):
    """The process's start time in clock ticks since boot, or None when it is gone or a
    zombie (a zombie has ended; only its parent's wait is missing)."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            fields = f.read().rsplit(b")", 1)[1].split()
    except (OSError, IndexError):
        return None
    if fields[0] in (b"Z", b"X"):
        return None
    return int(fields[19])


def marked_pids(needle):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                if needle in f.read().split(b"\0"):
                    found.append(int(entry))
        except OSError:
            pass
    return [pid for pid in found if start_time(pid) is not None]


def signal_all(registered, needle, sig):
    """Signals the registered groups and the marked processes; returns how many still run."""
    alive = 0
    for pid, started in registered:
        if start_time(pid) == started:
            alive += 1
            for kill in (os.killpg, os.kill):
                try:
                    kill(pid, sig)
                    break
                except (ProcessLookupError, PermissionError):
                    continue
    for pid in marked_pids(needle):
        alive += 1
        try:
            os.kill(pid, sig)
        except (ProcessLookupError, PermissionError):
            pass
    return alive


def clean_up(registered, dirs, needle):
    if signal_all(registered, needle, signal.SIGTERM):
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            time.sleep(0.05)
            if not any(start_time(pid) == started for pid, started in registered) and \
                    not marked_pids(needle):
                break
        signal_all(registered, needle, signal.SIGKILL)
    for path in dirs:
        shutil.rmtree(path, ignore_errors=True)


def main():
    key, value = sys.argv[1], sys.argv[2]
    needle = f"{key}={value}".encode()
    # Started in a session of its own (start_new_session); the fork leaves the test's tree.
    if os.fork():
        os._exit(0)
    # A terminal's or the test runner's signals to the test's group do not reach us here; the
    # pipe alone decides when to clean up.
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    signal.signal(signal.SIGHUP, signal.SIG_IGN)
    try:
        sys.stdout.write("ready\n")
        sys.stdout.flush()
    except OSError:
        pass  # the test is gone already: clean up all the same
    registered, dirs = [], []
    for line in sys.stdin:
        kind, _, rest = line.rstrip("\n").partition(" ")
        if kind == "pid":
            pid, started = rest.split()
            registered.append((int(pid), int(started)))
        elif kind == "dir":
            dirs.append(rest)
    clean_up(registered, dirs, needle)
    try:
        sys.stdout.close()
    except OSError:
        pass


if __name__ == "__main__":
    main()
