#!/usr/bin/python3
"""Runs a program under the Orca screen reader on a display of its own and
reads what Orca says.

Needs (Debian 12): orca speech-dispatcher espeak-ng xvfb openbox at-spi2-core
dbus-x11 python3-pyatspi xdotool. Installs nothing; exits 77 (skipped) when
one of them is missing.

As a program: orca_session.py PROGRAM [ARGS...] starts everything, prints
each line Orca speaks while PROGRAM runs (type into the display with
DISPLAY=... xdotool, printed at the start) and ends with PROGRAM's exit
status. As a module: OrcaSession, used by orca_speech_test.py, which also
puts texts on the display's clipboard as another program would
(clipboard_owner.py).

Everything lives in a scratch folder (HOME, XDG_*, Orca's debug file): a
D-Bus session bus, Xvfb on a display number nobody uses (-displayfd),
openbox, the accessibility bus, speech-dispatcher, Orca, then the program.
Every wait polls with a time limit, and every process started here is
ended at exit, by its process group.
"""
import atexit
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
CLIPBOARD_OWNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "clipboard_owner.py")
ORCA = "/usr/bin/orca"
AT_SPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
SPEECHD_CONF = "/etc/speech-dispatcher/speechd.conf"
# Orca's record of each utterance: a time stamp, the words, and the voice:
#   12:00:00.000000 - SPEECH OUTPUT: 'Input text.'{'established': False}
# (a line of flat review has a list of voices). Words with a line break go
# on in lines indented by 18 blanks. A key's echo has a blank before the
# voice, and its words are the key's name and its locking state:
#   12:00:00.000000 - SPEECH OUTPUT: 'tab ' {'established': False}
RECORD = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - ((?:.*)(?:\n {18}.*)*)", re.MULTILINE)
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\w+)?( ?)(?:\[?\{[^{}]*\}\]?)?", re.DOTALL)
NOTES = ("INFO:", "DEFAULT:", "ERROR:", "SPEECH: bad content", "SCRIPT: Skipping")
ROUTINE_NOTES = ("is deemed to be layout only", "Extents for", "is top-level object", "ommon ancestor",
                 "Not in SayAll", "Interrupting presentation", "Presenting keyboard event", "Handler is",
                 "Attributes at", "attribute ranges found", "Getting text attributes", "braille bindings",
                 "key grabs", "activating script", "activated", "INFO: Looking at",
                 "more recent event of the same type in the same object")
READY = "SPEECH OUTPUT: 'Screen reader on.'"
# Where Orca begins to handle a key it was sent; its next time stamp is when.
KEY_PRESSED = "vvvvv PROCESS ATSPI_KEY_PRESSED_EVENT:"
# What Orca's log says (in a traceback, with no time stamp) when a call to
# the program got no answer: it timed out, or the program's connection to
# the accessibility bus was dropped.
NO_REPLY = "Did not receive a reply"


# Sessions not closed yet: closed at exit too, when the program ends by a
# signal while a session runs in another thread.
_open_sessions = set()
atexit.register(lambda: [session.close() for session in list(_open_sessions)])


class Skip(Exception):
    pass


class SessionError(Exception):
    pass


def missing_tools():
    """What the session needs and this machine lacks."""
    missing = [tool for tool in ("Xvfb", "openbox", "dbus-daemon", "xdotool", "speech-dispatcher")
               if shutil.which(tool) is None]
    for path in (ORCA, AT_SPI_BUS_LAUNCHER, SPEECHD_CONF, "/usr/lib/speech-dispatcher-modules/sd_espeak-ng"):
        if not os.path.exists(path):
            missing.append(path)
    # Orca runs on Debian's own Python, the one python3-pyatspi is for.
    if not os.path.exists("/usr/bin/python3") or subprocess.run(
            ["/usr/bin/python3", "-c", "import pyatspi"], capture_output=True).returncode != 0:
        missing.append("python3-pyatspi")
    return missing


def poll(condition, timeout, interval=0.1, what="condition"):
    """condition()'s first true value, asked every interval seconds for at
    most timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise SessionError(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


def read_line(stream, timeout, what):
    """One line from a pipe, waiting at most timeout seconds."""
    ready, _, _ = select.select([stream], [], [], timeout)
    if not ready:
        raise SessionError(f"timed out after {timeout:g} s waiting for {what}")
    line = stream.readline()
    if not line:
        raise SessionError(f"{what}: the process ended first")
    return line.decode().strip()


class SpeechLog:
    """Orca's debug file, read while Orca writes it (line by line, see
    OrcaSession._orca_copy)."""

    def __init__(self, path):
        self.path = path

    def size(self):
        try:
            return os.path.getsize(self.path)
        except FileNotFoundError:
            return 0

    def text(self, start=0, end=None):
        try:
            with open(self.path, "rb") as file:
                file.seek(start)
                data = file.read() if end is None else file.read(end - start)
        except FileNotFoundError:
            return ""
        return data.decode("utf-8", "replace")

    def speech(self, start=0, end=None, key_echo=False):
        """The utterances from byte start on, their line breaks and runs of
        blanks as one blank; with key_echo, also Orca's echo of each key
        pressed ("tab ", "left shift ")."""
        spoken = []
        for record in RECORD.finditer(self.text(start, end)):
            match = SPEECH.fullmatch(record.group(1))
            if match:
                words, blank = match.groups()
                if key_echo or not (blank and len(words) > 1):
                    # Blanks alone (a new paragraph, U+2029) as escapes.
                    blanks = words.encode("unicode_escape").decode("ascii")
                    spoken.append(re.sub(r"\s+", " ", words.replace("\n" + " " * 18, "\n")).strip() or blanks)
        return spoken

    def notes(self, start=0, end=None, most=8):
        """Orca's reasons, from byte start on: its INFO:, DEFAULT: and ERROR:
        lines (such as "DEFAULT: Source window ([frame | ]) is not active
        window") and the events it passed over (SCRIPT: Skipping ...), each
        once with its count, without the ones it writes for every event."""
        counts = {}
        for record in RECORD.finditer(self.text(start, end)):
            line = record.group(1).split("\n")[0]
            if line.startswith(NOTES) and not any(routine in line for routine in ROUTINE_NOTES):
                counts[line] = counts.get(line, 0) + 1
        return [f"{count}x {line}" if count > 1 else line for line, count in counts.items()][:most]

    def wait_quiet(self, start, quiet=1.0, timeout=15.0):
        """Waits until Orca has written nothing for quiet seconds (it logs
        each event it handles, so a still file is an Orca that has finished
        with the last key), at most timeout seconds; returns the end."""
        deadline = time.monotonic() + timeout
        last_size, last_change = self.size(), time.monotonic()
        while True:
            time.sleep(0.1)
            now, size = time.monotonic(), self.size()
            if size != last_size:
                last_size, last_change = size, now
            elif now - last_change >= quiet and size > start:
                return size
            if now >= deadline:
                return size

    def wait_said(self, start, said, timeout=15.0):
        """Waits until said(the utterances from byte start on) is true, at
        most timeout seconds; returns the end read. For what keeps Orca
        busy past the words waited for (a job's progress, which it hears
        until the job ends), where waiting for quiet would wait too long."""
        deadline = time.monotonic() + timeout
        while True:
            end = self.size()
            if said(self.speech(start, end)) or time.monotonic() >= deadline:
                return end
            time.sleep(0.05)

    def last_key(self, start=0, end=None):
        """The byte where Orca began to handle the last key pressed from
        byte start on; start without one."""
        try:
            with open(self.path, "rb") as file:
                file.seek(start)
                data = file.read() if end is None else file.read(end - start)
        except FileNotFoundError:
            return start
        at = data.rfind(KEY_PRESSED.encode())
        return start if at < 0 else start + at

    def key_to_speech(self, start=0, end=None):
        """Seconds from Orca's handling of the last key pressed from byte
        start on to the first utterance after it that is not its echo of a
        key, by the debug file's time stamps; None without either."""
        text = self.text(start, end)
        at = text.rfind(KEY_PRESSED)
        if at < 0:
            return None
        key_time = None
        for record in RECORD.finditer(text, at):
            stamp = _seconds(record.group(0))
            if key_time is None:
                key_time = stamp
            match = SPEECH.fullmatch(record.group(1))
            if match and not (match.group(2) and len(match.group(1)) > 1):
                return (stamp - key_time) % 86400  # the day may turn between
        return None

    def no_replies(self, start=0, end=None):
        """How often from byte start on a call of Orca's got no answer."""
        return self.text(start, end).count(NO_REPLY)


def _seconds(record):
    """A record's time stamp ("12:00:00.000000 - ...") in seconds of the day."""
    hours, minutes, seconds = record.split(" ", 1)[0].split(":")
    return int(hours) * 3600 + int(minutes) * 60 + float(seconds)


class OrcaSession:
    """with OrcaSession([program, args...]) as session: the program runs
    under Orca on its own display; session.key(...) types into it and
    session.log reads what Orca says."""

    def __init__(self, command, width=1280, height=1024, keep=False):
        self.command = command
        self.geometry = f"{width}x{height}x24"
        self.keep = keep  # keep the scratch folder (Orca's debug file) for reading
        self.processes = []  # (name, Popen), in the order started
        self._lock = threading.Lock()
        self.scratch = None
        self.program = None
        self.env = None
        self.log = None

    # -- set-up -----------------------------------------------------------

    def __enter__(self):
        missing = missing_tools()
        if missing:
            raise Skip("not installed: " + ", ".join(missing))
        _open_sessions.add(self)
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def _start(self):
        self.scratch = tempfile.mkdtemp(prefix="orca-session-")
        home = os.path.join(self.scratch, "home")
        runtime = os.path.join(self.scratch, "runtime")
        for folder in (home, runtime):
            os.makedirs(folder, mode=0o700)
        os.chmod(runtime, 0o700)
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
            # One language for Orca's words and the program's.
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "GTK_MODULES": "gail:atk-bridge",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "QT_QPA_PLATFORM": "xcb",
            # Marks every process of this session, for the sweep at close.
            "ORCA_SESSION_SCRATCH": self.scratch,
        }
        for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
            os.makedirs(env[key], exist_ok=True)
        self.env = env
        self._configure_speech(env)

        # The session bus, which the accessibility bus and Orca find by
        # DBUS_SESSION_BUS_ADDRESS.
        bus = self._spawn("dbus-daemon", ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                          stdout=subprocess.PIPE)
        env["DBUS_SESSION_BUS_ADDRESS"] = read_line(bus.stdout, 30, "the session bus's address")

        # Xvfb writes the display number it took to the descriptor it is given.
        read_end, write_end = os.pipe()
        self._spawn("Xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.geometry, "-nolisten", "tcp"],
                    pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end, "rb") as numbers:
            env["DISPLAY"] = ":" + read_line(numbers, 30, "Xvfb's display number")

        # Orca speaks only for the active window, and a window is active
        # only under a window manager; openbox is up once it has set the
        # root window's desktop count.
        self._spawn("openbox", ["openbox", "--sm-disable"])
        poll(lambda: self._xdotool("get_num_desktops", check=False).returncode == 0, 30, what="openbox")

        self._spawn("at-spi-bus-launcher", [AT_SPI_BUS_LAUNCHER, "--launch-immediately"])
        # Started here rather than by Orca's autospawn, which would leave it
        # running on its own after the session.
        self._spawn("speech-dispatcher", ["speech-dispatcher", "--run-single", "--timeout", "0"])
        socket = os.path.join(runtime, "speech-dispatcher", "speechd.sock")
        poll(lambda: os.path.exists(socket), 30, what="speech-dispatcher's socket")

        self.log = SpeechLog(os.path.join(self.scratch, "orca-debug.out"))
        orca = self._spawn("orca", ["/usr/bin/python3", self._orca_copy(), "--debug-file", self.log.path])
        poll(lambda: self._running(orca, "Orca") and READY in self.log.text(), 60, what="Orca: " + READY)
        self.log.wait_quiet(0, timeout=10)

        # Where what Orca says of the program begins.
        self.program_start = self.log.size()
        self.program = self._spawn(os.path.basename(self.command[0]), self.command)
        # The program's window is up once it is the active window...
        poll(self._program_window_active, 30, what="the program's window to be active")
        # ...and Orca has said what has the focus.
        self.log.wait_quiet(0, timeout=15)

    def _configure_speech(self, env):
        # With no sound card espeak-ng blocks, and Orca with it, after its
        # first words: speech goes to ALSA's null device.
        conf_dir = os.path.join(env["XDG_CONFIG_HOME"], "speech-dispatcher")
        os.makedirs(conf_dir)
        with open(SPEECHD_CONF) as source:
            conf = source.read()
        with open(os.path.join(conf_dir, "speechd.conf"), "w") as target:
            target.write(conf + '\nAudioOutputMethod "alsa"\n')
        with open(os.path.join(env["HOME"], ".asoundrc"), "w") as asoundrc:
            asoundrc.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n")

    def _orca_copy(self):
        """/usr/bin/orca with two changes: its debug file is written line by
        line (Python buffers it by blocks), so that it can be read while Orca
        runs; and it starts even when another Orca of this user runs (one in
        another session, on another bus, is none of this one's business).
        --replace is not used for the same reason: it kills every Orca of
        the user."""
        with open(ORCA) as source:
            text = source.read()
        changes = [("debug.debugFile = open(args.debug_file, 'w')",
                    "debug.debugFile = open(args.debug_file, 'w', buffering=1)"),
                   ("    if otherOrcas():\n", "    if False:\n")]
        for old, new in changes:
            if old not in text:
                raise SessionError(f"{ORCA} has changed: no line {old.strip()!r} to change")
            text = text.replace(old, new)
        path = os.path.join(self.scratch, "orca")
        with open(path, "w") as target:
            target.write(text)
        return path

    def _spawn(self, name, argv, **kwargs):
        """Starts a process in a process group of its own, its messages in
        NAME.err in the scratch folder."""
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        with open(os.path.join(self.scratch, name + ".err"), "wb") as messages:
            kwargs.setdefault("stderr", messages)
            process = subprocess.Popen(argv, env=self.env, start_new_session=True, **kwargs)
        self.processes.append((name, process))
        return process

    def _xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=30)
        if check and result.returncode != 0:
            raise SessionError(f"xdotool {' '.join(args)}: {result.stderr.strip()}")
        return result

    def _running(self, process, name):
        if process.poll() is not None:
            raise SessionError(f"{name} ended with status {process.returncode} (its messages: {self.scratch})")
        return True

    def _program_window_active(self):
        self._running(self.program, self.command[0])
        result = self._xdotool("getactivewindow", "getwindowpid", check=False)
        return result.returncode == 0 and result.stdout.strip() == str(self.program.pid)

    # -- use --------------------------------------------------------------

    def key(self, *names):
        """Presses each X key name (xdotool's: Tab, shift+Right, KP_Enter)
        in turn."""
        if names:
            self._xdotool("key", "--delay", "100", *names)

    def set_clipboard(self, data, seconds=0, timeout=60):
        """Puts data (bytes, UTF-8) on the display's clipboard, as another
        program would: clipboard_owner.py holds it until a program takes
        the clipboard over (a later set_clipboard's), then ends; with
        seconds, a transfer of it takes at least that long. Returns once it
        owns the clipboard."""
        owner = self._spawn("clipboard_owner", [sys.executable, CLIPBOARD_OWNER, str(seconds)],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        try:
            owner.stdin.write(data)
        finally:
            owner.stdin.close()
        said = read_line(owner.stdout, timeout, "the clipboard's owner")
        if said != "owned":
            raise SessionError(f"the clipboard's owner said {said!r} (its messages: {self.scratch})")

    # -- clean-up ---------------------------------------------------------

    def close(self):
        with self._lock:
            processes, self.processes = self.processes, []
            for name, process in reversed(processes):
                self._end(process)
                if process.stdout:
                    process.stdout.close()
            self._sweep()
            if self.scratch and not self.keep:
                shutil.rmtree(self.scratch, ignore_errors=True)
            _open_sessions.discard(self)

    @staticmethod
    def _end(process):
        """Ends a process and whatever it started in its group: TERM, then
        KILL if the group is still there after 5 s."""
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(process.pid, sig)
            except ProcessLookupError:
                return
            deadline = time.monotonic() + 5
            while time.monotonic() < deadline:
                process.poll()  # reaps the leader, which leaves the group
                try:
                    os.killpg(process.pid, 0)
                except ProcessLookupError:
                    return
                time.sleep(0.05)

    def _sweep(self):
        """Ends any process that left its group (a daemon that forked
        itself away) but still carries this session's mark."""
        if not self.scratch:
            return
        mark = f"ORCA_SESSION_SCRATCH={self.scratch}".encode()
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            try:
                with open(f"/proc/{entry}/environ", "rb") as environ:
                    if mark not in environ.read().split(b"\0"):
                        continue
                os.kill(int(entry), signal.SIGKILL)
            except (OSError, ValueError):
                continue


def install_signal_handlers():
    """SIGTERM and SIGHUP (ctest's time limit, a closed terminal) end the
    run as Ctrl-C does, through the with-block's clean-up."""
    def stop(signum, frame):
        raise KeyboardInterrupt
    for sig in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, stop)


def main(argv):
    if len(argv) < 2:
        print(f"usage: {argv[0]} PROGRAM [ARGS...]", file=sys.stderr)
        return 2
    install_signal_handlers()
    try:
        # The scratch folder stays, for Orca's whole debug file.
        with OrcaSession(argv[1:], keep=True) as session:
            print(f"DISPLAY={session.env['DISPLAY']}; Orca's debug file: {session.log.path}", flush=True)
            shown = 0
            while session.program.poll() is None:
                speech = session.log.speech()
                for line in speech[shown:]:
                    print("Orca:", line, flush=True)
                shown = len(speech)
                time.sleep(0.2)
            return session.program.returncode
    except KeyboardInterrupt:
        return 130
    except Skip as skip:
        print("skipped:", skip)
        return SKIP
    except SessionError as error:
        print("error:", error, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
