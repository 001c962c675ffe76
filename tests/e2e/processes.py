"""Processes the tests start: each is ended by its id, also when a test fails or the test
process is told to stop. Helpers that the bus tools spawn themselves stay in the process session
of the tool that spawned them and are ended with it."""

import atexit
import os
import signal
import subprocess

# The sessions open now; each one's close() ends what it started.
live_sessions = []


def _end_process_group_members(session_id):
    """Ends what is left in the process session of a helper that we started."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        pid = int(entry)
        try:
            with open(f"/proc/{pid}/stat", "rb") as f:
                stat = f.read()
        except OSError:
            continue
        # The command may hold blanks and parentheses: fields follow the last ')'.
        fields = stat[stat.rfind(b")") + 2:].split()
        if len(fields) > 3 and int(fields[3]) == session_id and pid != os.getpid():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


def stop_process(process, grace=3.0, session_sweep=False):
    """Ends a process we started, by its id: TERM, then KILL after grace seconds."""
    if process is None:
        return
    if process.poll() is None:
        try:
            process.terminate()
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(timeout=10)
        except ProcessLookupError:
            pass
    if session_sweep:
        _end_process_group_members(process.pid)


def _on_signal(signum, _frame):
    # Turns the signal into an exception so that every finally block and the session end run.
    raise SystemExit(128 + signum)


def _end_all_sessions():
    for session in list(live_sessions):
        session.close()


atexit.register(_end_all_sessions)
for _signal in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
    signal.signal(_signal, _on_signal)
