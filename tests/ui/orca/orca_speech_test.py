#!/usr/bin/python3
"""What the Orca screen reader says as a user works hexlines' window with
the keyboard, checked against what it says for Qt's own widgets.

Usage: orca_speech_test.py [--keep] HEXLINES [QT_BASELINE]

Runs the table below against hexlines and against qt_baseline (a window of
Qt's own widgets laid out as hexlines' is), each under its own Orca (see
orca_session.py), both at once. Each row presses its keys and then waits
until Orca has finished; the row passes when the words it expects were
among what Orca said for them, in that order. Prints each row's result and
what Orca said (its echo of the keys left out), and for a failure Orca's
own notes on those keys from its debug file. Exits 1 when a hexlines row
fails, 77 when Orca or what it needs is not installed, 0 otherwise.
--keep keeps each session's folder (Orca's whole debug file) and names it.
"""
import os
import re
import sys
import threading
import time
from typing import NamedTuple

# No __pycache__ in the source folder.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orca_session import SKIP, OrcaSession, SessionError, Skip, install_signal_handlers  # noqa: E402

HEXLINES = "hexlines"
BASELINE = "baseline"


class Row(NamedTuple):
    name: str
    keys: str  # xdotool key names, pressed one after the other
    says: object  # regular expressions, each a whole utterance, in order; or {program: them}
    only: str = None  # the one program the row is for

    def expected(self, program):
        return self.says.get(program, []) if isinstance(self.says, dict) else self.says


# Orca ends an utterance with a full stop where it pauses; the expressions
# leave it open (END). One walk through the window: each row starts where
# the one before it left the focus.
END = r"\.?"
ROWS = [
    Row("window opens on String -> Hex", "", ["Form1" + END, "String -> Hex push button" + END]),
    Row("Tab: Hex -> String", "Tab", ["Hex -> String push button" + END]),
    Row("Tab: Start, its label and value", "Tab", ["Start: 1 spin button" + END]),
    Row("Tab: Code page and its value", "Tab", ["Code page: combo box" + END, "System: UTF-8" + END], HEXLINES),
    Row("Tab: Format and its value", "Tab", ["Format: combo box" + END, "Plain 414243" + END], HEXLINES),
    Row("Tab: lower-case digits, unchecked", "Tab", ["lower-case digits check box not checked" + END], HEXLINES),
    # The areas start empty: no line to read yet.
    Row("Tab: Input, empty", "Tab", ["Input text" + END]),
    # Orca reads the line the caret goes to from the area itself, so the
    # line is read whole only if the area gives its line's end right.
    Row("type abc Return hello, Up: line 1 whole", "a b c Return h e l l o Up", ["abc" + END]),
    Row("Down: line 2 whole", "Down", ["hello" + END]),
    Row("Up Home: first character", "Up Home", ["a"]),
    Row("Right: next character", "Right", ["b"]),
    # At a line's end the caret is on the line break.
    Row("End: end of line", "End", ["blank"]),
    Row("Left: last character", "Left", ["c"]),
    Row("Where Am I: name, role, line", "KP_Enter", ["Input text" + END, "abc" + END]),
    Row("Shift+Right: selects c", "shift+Right", ["c", "selected"]),
    Row("Tab: Output, empty, read-only", "Tab", ["Output read only text" + END]),
    Row("Tab: round to String -> Hex", "Tab", ["String -> Hex push button" + END]),
    # hexlines tells what a command made (Orca says an announcement's role
    # before it: "notification"); Qt's own buttons tell nothing.
    Row("space: String -> Hex tells what it made", "space", {HEXLINES: ["(notification )?2 lines" + END]}),
    Row("shift+Tab: Output reads its line", "shift+Tab", ["Output read only text" + END, "616263" + END]),
]


def matches(says, spoken):
    """Whether each expression is a whole utterance of spoken, in order."""
    rest = iter(spoken)
    return all(any(re.fullmatch(expected, utterance) for utterance in rest) for expected in says)


class Result(NamedTuple):
    row: Row
    passed: bool
    spoken: list
    notes: list


def run_table(program, command, keep):
    """Each row's Result for one program, or the SessionError / Skip that
    kept it from running."""
    results = []
    with OrcaSession(command, keep=keep) as session:
        start = session.program_start
        for row in ROWS:
            if row.only not in (None, program):
                continue
            if row.keys:
                start = session.log.size()
                session.key(*row.keys.split())
            end = session.log.wait_quiet(start)
            spoken = session.log.speech(start, end)
            passed = matches(row.expected(program), spoken)
            results.append(Result(row, passed, spoken, [] if passed else session.log.notes(start, end)))
            start = end
        if keep:
            results.append(f"kept: {session.scratch}")
    return results


def main(argv):
    keep = "--keep" in argv
    args = [arg for arg in argv[1:] if arg != "--keep"]
    if not 1 <= len(args) <= 2:
        print(__doc__.splitlines()[2].strip(), file=sys.stderr)
        return 2
    programs = [(HEXLINES, args[0])] + ([(BASELINE, args[1])] if len(args) == 2 else [])
    install_signal_handlers()
    began = time.monotonic()

    # Both programs at once, each in its own session, in threads: the
    # sessions share nothing.
    outcomes = {}

    def run(program, path):
        try:
            outcomes[program] = run_table(program, [path], keep)
        except (Skip, SessionError, OSError) as error:
            outcomes[program] = error

    threads = [threading.Thread(target=run, args=program, daemon=True) for program in programs]
    for thread in threads:
        thread.start()
    for thread in threads:
        # A thread's every wait has a time limit; this one is the sum's.
        thread.join(600)

    for program, _ in programs:
        if isinstance(outcomes.get(program), Skip):
            print("skipped:", outcomes[program])
            return SKIP

    width = max(len(row.name) for row in ROWS)
    print(f"{'row':<{width}}  {'program':<8}  {'':4}  what Orca said")
    failed = {program: 0 for program, _ in programs}
    for row in ROWS:
        for program, _ in programs:
            outcome = outcomes.get(program)
            if not isinstance(outcome, list):
                continue
            result = next((r for r in outcome if isinstance(r, Result) and r.row is row), None)
            if result is None:
                continue
            failed[program] += not result.passed
            verdict = "PASS" if result.passed else "FAIL"
            print(f"{row.name:<{width}}  {program:<8}  {verdict}  {' | '.join(result.spoken) or '(nothing)'}")
            if not result.passed:
                print(f"{'':<{width}}  {'':<8}        expected: {' then '.join(row.expected(program))}")
                for note in result.notes:
                    print(f"{'':<{width}}  {'':<8}        Orca: {note}")
    status = 0
    for program, path in programs:
        outcome = outcomes.get(program)
        if isinstance(outcome, list):
            for kept in (r for r in outcome if isinstance(r, str)):
                print(f"{program}: {kept}")
            print(f"{program}: {failed[program]} of {sum(isinstance(r, Result) for r in outcome)} rows failed")
        else:
            print(f"{program}: did not run: {outcome or 'timed out'}")
            status = 1
        if program == HEXLINES and failed[program]:
            status = 1
    print(f"took {time.monotonic() - began:.0f} s")
    return status


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except KeyboardInterrupt:
        print("interrupted", file=sys.stderr)
        sys.exit(130)
