"""Checks and waits of the end-to-end tests: a step waits for its condition, with a deadline,
never for the machine to be quiet."""

import time

# The program under ASan starts slowly, and ctest may run many things at once.
START_TIMEOUT = 60.0
STEP_TIMEOUT = 20.0
POLL = 0.01


class TestFailure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def check_equal(actual, expected, what):
    if actual != expected:
        raise TestFailure(f"{what}: expected {expected!r}, got {actual!r}")


def wait_until(predicate, what, timeout=STEP_TIMEOUT, interval=POLL):
    """Polls predicate until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = predicate()
            if value:
                return value
        except TestFailure:
            raise
        except Exception as error:  # the window may be changing under us
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise TestFailure(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(interval)


def second_of_day(t):
    return int(t) % 86400
