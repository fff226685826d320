#!/usr/bin/python3
"""What the Orca screen reader says as a user works hexlines' window with
the keyboard, checked against what it says for Qt's own widgets.

Usage: orca_speech_test.py [--keep] HEXLINES [QT_BASELINE]

Runs the table below against hexlines and against qt_baseline (a window of
Qt's own widgets laid out as hexlines' is), each under its own Orca (see
orca_session.py), both at once. Each row presses its keys and then waits
until Orca has finished; the row passes when the words it expects were
among what Orca said for them, in that order, and Orca got an answer to
every call it made to the program meanwhile. Prints each row's result and
what Orca said (its echo of the keys left out), for a timed row how long
Orca took from its last key to its speech, and for a failure Orca's own
notes on that key from its debug file. Exits 1 when a hexlines row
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
from orca_session import NO_REPLY, SKIP, OrcaSession, SessionError, Skip, install_signal_handlers  # noqa: E402

HEXLINES = "hexlines"
BASELINE = "baseline"


class Row(NamedTuple):
    name: str
    keys: str  # xdotool key names, pressed one after the other
    says: object  # regular expressions, each a whole utterance, in order; or {program: them}
    only: str = None  # the one program the row is for
    clipboard: str = None  # a text of CLIPBOARD's, on the clipboard before the keys
    # The row ends as soon as Orca has said its words, rather than when it
    # is quiet: a job's progress keeps Orca busy until the job ends, and the
    # next row's keys are for the job while it runs.
    until_said: bool = False
    timed: bool = False  # tells how long Orca took from the last key to its speech

    def expected(self, program):
        return self.says.get(program, []) if isinstance(self.says, dict) else self.says


class Once(str):
    """An expression that must match exactly one of the row's utterances,
    wherever among them: the focus said twice is noise the user has to sit
    through."""
    times = 1


class Never(str):
    """An expression that must match none of the row's utterances."""
    times = 0


# Orca ends an utterance with a full stop where it pauses; the expressions
# leave it open (END). One walk through the window: each row starts where
# the one before it left the focus.
END = r"\.?"
# A file the test writes into the session's home, opened as "~/small.txt".
SMALL_FILE = ("small.txt", "opened file\nits second line")
PASTE_LINE = b"0123456789 a line pasted from another program 0123456789\n"
# Texts another program offers on the clipboard: (the text, the least
# seconds its transfer takes). The large paste lasts long enough for its
# progress to show and be cancelled, on a slow machine too; the one of 10^7
# lines is where a screen reader's questions about lines and characters
# cost the most.
CLIPBOARD = {
    "200 MB": lambda: (PASTE_LINE * (200_000_000 // len(PASTE_LINE)), 5),
    "10^7 lines": lambda: (b"a line of text\n" * (10**7 - 1) + b"the last line", 0),
}
ROWS = [
    Row("window opens on String -> Hex", "", ["Form1" + END, "String -> Hex push button" + END]),
    Row("Tab: Hex -> String", "Tab", ["Hex -> String push button" + END]),
    Row("Tab: Start, its label and value", "Tab", ["Start: 1 spin button" + END]),
    Row("Tab: Code page and its value", "Tab", ["Code page: combo box" + END, "System: UTF-8" + END], HEXLINES),
    Row("Tab: Format and its value", "Tab", ["Format: combo box" + END, "Plain 414243" + END], HEXLINES),
    Row("Tab: lower-case digits, unchecked", "Tab", ["lower-case digits check box not checked" + END], HEXLINES),
    Row("Tab: Convert as you type, unchecked", "Tab", ["Convert as you type check box not checked" + END], HEXLINES),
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
    # What the caret is on, beside the areas, said on request.
    Row("ctrl+i: the caret's details", "ctrl+i",
        ["(notification )?Line 1, column 3, byte 2. Bytes 63, decimal 99. Character U\\+0063" + END], HEXLINES),
    Row("Where Am I: name, role, line", "KP_Enter", ["Input text" + END, "abc" + END]),
    Row("Shift+Right: selects c", "shift+Right", ["c", "selected"]),
    Row("Tab: Output, empty, read-only", "Tab", ["Output read only text" + END]),
    Row("Tab: round to String -> Hex", "Tab", ["String -> Hex push button" + END]),
    # hexlines tells what a command made (Orca says an announcement's role
    # before it: "notification"); Qt's own buttons tell nothing.
    Row("space: String -> Hex tells what it made", "space", {HEXLINES: ["(notification )?2 lines" + END]}),
    Row("shift+Tab: Output reads its line", "shift+Tab", ["Output read only text" + END, "616263" + END]),
    # Lines of hex, one of them no hex; 616263 twice, for Find below.
    Row("new input 616263 zz 616263, Tab to Hex -> String",
        "shift+Tab ctrl+a 6 1 6 2 6 3 Return z z Return 6 1 6 2 6 3 Tab Tab Tab",
        ["Input text" + END, "Output read only text" + END, "String -> Hex push button" + END,
         "Hex -> String push button" + END]),
    Row("space: Hex -> String tells its error line", "space",
        {HEXLINES: ["(notification )?3 lines, 1 error line" + END]}),
    Row("shift+Tab twice: Output reads abc", "shift+Tab shift+Tab",
        ["String -> Hex push button" + END, "Output read only text" + END, "abc" + END]),
    Row("Down: the error line", "Down", ["-- Error --:zz" + END]),
    # A pair that is no hex after valid text stops the command with a box.
    Row("input line 41x2, Tab to Hex -> String", "shift+Tab ctrl+End Return 4 1 x 2 Tab Tab Tab",
        ["Input text" + END, "Hex -> String push button" + END]),
    Row("space: the box says what is wrong", "space",
        [r"'\$x2' is not a valid integer value" + END, "OK push button" + END], HEXLINES),
    Row("Return on OK: the focus said once", "Return", [Once("Hex -> String push button" + END)], HEXLINES),
    # Spaced hex in place of 41x2: an error line under Plain, which the
    # window says Spaced reads, with what the command made; then 41x2 again.
    Row("input line 61 62 for 41x2, Tab to Hex -> String",
        "shift+Tab shift+Tab shift+Tab shift+Home 6 1 space 6 2 Tab Tab Tab",
        ["Input text" + END, "Hex -> String push button" + END]),
    Row("space: Hex -> String names the format that reads its error line", "space",
        {HEXLINES: ["(notification )?4 lines, 2 error lines. 1 line reads as Spaced" + END]}),
    Row("input line 41x2 again, Tab to Hex -> String", "shift+Tab shift+Tab shift+Tab shift+Home 4 1 x 2 Tab Tab Tab",
        ["Input text" + END, "Hex -> String push button" + END]),
    Row("space: the box again", "space",
        [r"'\$x2' is not a valid integer value" + END, "OK push button" + END], HEXLINES),
    Row("Return on OK: the focus said once again", "Return", [Once("Hex -> String push button" + END)], HEXLINES),
    # Each context menu from the keyboard: opened so, a menu is on its first
    # item at once (as on Windows), so that the user hears where it is. A
    # selection in each area enables the first items whatever the clipboard
    # holds.
    Row("Output, abc selected", "shift+Tab shift+Tab ctrl+Home shift+End",
        ["Output read only text" + END, "abc", "selected"]),
    Row("Menu: Output's menu on its first item", "Menu", [r"Copy( Ctrl\+C)?" + END]),
    Row("Down: Output's next item", "Down", [r"Select All( Ctrl\+A)?" + END]),
    Row("Escape: menu closed, back in Output", "Escape", ["Output read only text" + END]),
    # Left ends the Output's selection first: Orca's Where Am I in one area
    # reads the other's selection too, as if it went on into it.
    Row("Left shift+Tab shift+Home: Input, 41x2 selected", "Left shift+Tab shift+Home",
        ["Input text" + END, "41x2", "selected"]),
    Row("Menu: Input's menu on its first item", "Menu", [r"Undo( Ctrl\+Z)?" + END]),
    # Redo is disabled, and a menu passes over what is disabled.
    Row("Down: Input's next item", "Down", [r"Cut( Ctrl\+X)?" + END]),
    Row("Escape: menu closed, back in Input", "Escape", ["Input text" + END]),
    # Find from the text's start: 616263 on lines 1 and 3, then round.
    Row("ctrl+Home ctrl+f: Find, Find what", "ctrl+Home ctrl+f", ["Find dialog" + END, "Find what: text" + END],
        HEXLINES),
    Row("616263 Return: the match read", "6 1 6 2 6 3 Return", ["616263", "selected"], HEXLINES),
    Row("Return: the next match read", "Return", ["616263", "selected"], HEXLINES),
    Row("Return: round to the start, said", "Return",
        ["616263", "selected", "notification Found from the start again" + END], HEXLINES),
    Row("qqq Return: the box of no match", "ctrl+a q q q Return", ['Cannot find "qqq"' + END, "OK push button" + END],
        HEXLINES),
    Row("Return on OK: back in Find what", "Return", ["Find what: text" + END], HEXLINES),
    Row("Escape: Input and its line, once", "Escape", [Once("Input text" + END), Once("616263( selected)?" + END)],
        HEXLINES),
    Row("ctrl+g: Go to Line, the line number", "ctrl+g",
        ["Go to Line dialog" + END, "Line number: 1 spin button" + END], HEXLINES),
    Row("2 Return: Input and line 2", "2 Return", ["Input text" + END, "zz" + END], HEXLINES),
    # Open File from the input's menu, a third opening of a menu.
    Row("Menu: Input's menu again, on its first item", "Menu", [r"Undo( Ctrl\+Z)?" + END], HEXLINES),
    Row("o: Open File, Qt's own dialog", "o", ["Open File dialog.*", "File name: text" + END], HEXLINES),
    # Orca speaks the area as the focus comes back on a quiet machine; on a
    # busy one it may take that focus event for a duplicate of Qt's own and
    # only move its focus there. Where Am I then tells where the focus is.
    Row("~/small.txt Return: opened", "asciitilde slash s m a l l period t x t Return",
        [r'notification Opened ".*/small\.txt"' + END], HEXLINES),
    Row("Where Am I: Input, at the file's first line", "KP_Enter", ["Input text" + END, "opened file" + END],
        HEXLINES),
    # A paste from another program shows its progress; Esc cancels it.
    Row("ctrl+v of 200 MB: the progress, its task and amount", "ctrl+v",
        [r"Pasting… dialog Pasting… [\d.,]+ [kMG]?B( of [\d.,]+ [kMG]?B)?" + END], HEXLINES,
        clipboard="200 MB", until_said=True),
    # The progress gone for good (not shown again with its task; the window
    # manager may still hand the activation to the closing dialog, which
    # Orca then calls a nameless "dialog."), the area said once and as
    # editable again, the job said cancelled.
    Row("Escape: cancelled, back in Input", "Escape",
        [Never("Pasting… dialog.*"), Once(r"Input (read only )?text" + END), Once("Input text" + END),
         "notification Pasting: cancelled" + END], HEXLINES),
    Row("ctrl+End Where Am I: the text as it was", "ctrl+End KP_Enter",
        ["Input text" + END, "its second line" + END], HEXLINES),
    # 10^7 lines in place of the text.
    Row("ctrl+a ctrl+v of 10^7 lines: back in Input", "ctrl+a ctrl+v", ["Input text" + END], HEXLINES,
        clipboard="10^7 lines"),
    Row("ctrl+Home ctrl+End: first, last of 10^7 lines", "ctrl+Home ctrl+End",
        ["a line of text" + END, "the last line" + END], HEXLINES),
    Row("Left at 10^7 lines: its character", "Left", ["e"], HEXLINES, timed=True),
    Row("Right at 10^7 lines: the end", "Right", ["blank"], HEXLINES, timed=True),
    # Orca asks the area for the text selected, all of it: more than a D-Bus
    # message holds must not cost the program its accessibility.
    Row("ctrl+a Tab at 10^7 lines: selected, then Output", "ctrl+a Tab",
        ["entire document selected", "Output read only text" + END], HEXLINES),
]


def matches(says, spoken):
    """Whether each expression is a whole utterance of spoken, in order,
    and each Once or Never expression as many utterances as it says."""
    counted = [expected for expected in says if isinstance(expected, (Once, Never))]
    rest = iter(spoken)
    in_order = all(any(re.fullmatch(expected, utterance) for utterance in rest)
                   for expected in says if not isinstance(expected, (Once, Never)))
    return in_order and all(sum(bool(re.fullmatch(expected, utterance)) for utterance in spoken) == expected.times
                            for expected in counted)


def shown(says):
    """A row's expressions as the failure report gives them."""
    counted = [f"{type(expected).__name__.lower()}({expected})" for expected in says
               if isinstance(expected, (Once, Never))]
    in_order = " then ".join(expected for expected in says if not isinstance(expected, (Once, Never)))
    return "; ".join(part for part in (in_order, ", ".join(counted)) if part)


class Result(NamedTuple):
    row: Row
    passed: bool
    spoken: list
    notes: list
    seconds: float = None  # from the last key to the speech, for a timed row


def run_table(program, command, keep):
    """Each row's Result for one program, or the SessionError / Skip that
    kept it from running."""
    results = []
    with OrcaSession(command, keep=keep) as session:
        name, text = SMALL_FILE
        with open(os.path.join(session.env["HOME"], name), "w") as file:
            file.write(text)
        start = session.program_start
        for row in ROWS:
            if row.only not in (None, program):
                continue
            if row.clipboard:
                session.set_clipboard(*CLIPBOARD[row.clipboard]())
            if row.keys:
                start = session.log.size()
                session.key(*row.keys.split())
            says = row.expected(program)
            if row.until_said:
                end = session.log.wait_said(start, lambda spoken: matches(says, spoken))
            else:
                end = session.log.wait_quiet(start)
            spoken = session.log.speech(start, end)
            no_replies = session.log.no_replies(start, end)
            passed = matches(says, spoken) and not no_replies
            # The reasons for what the last key brought, where a row fails.
            notes = [] if passed else session.log.notes(session.log.last_key(start, end), end)
            if no_replies:
                notes.insert(0, f"{no_replies}x {NO_REPLY} (a call to the program went unanswered)")
            seconds = session.log.key_to_speech(start, end) if row.timed else None
            results.append(Result(row, passed, spoken, notes, seconds))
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
            if result.seconds is not None:
                print(f"{'':<{width}}  {'':<8}        key to speech: {result.seconds * 1000:.0f} ms")
            if not result.passed:
                print(f"{'':<{width}}  {'':<8}        expected: {shown(row.expected(program))}")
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
