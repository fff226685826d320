#!/usr/bin/python3
"""Holds the X clipboard as another program would, for the Orca tests.

Usage: clipboard_owner.py [SECONDS] < TEXT

Reads TEXT (UTF-8) from standard input, takes the display's CLIPBOARD,
prints "owned" once it holds it, and serves the text to each program that
asks: as UTF8_STRING, STRING, TEXT or text/plain;charset=utf-8, a large
text in pieces (ICCCM 2.7.2, INCR), to every requestor on its own and at
once. With SECONDS, a transfer takes at least that long, so that a paste
lasts long enough to be watched and cancelled. Ends when another program
takes the clipboard, or by a signal.

Not xclip: its transfers of large texts come short or stall, and it serves
nothing else while one goes on (astrand/xclip issues 43 and 34), so a
program that asks what the clipboard offers while it pastes waits.

Needs only Python's ctypes and libxcb, which Qt's X11 support brings.
"""
import ctypes
import select
import sys
import time

PIECE = 1 << 20  # bytes a piece, at most
TEXT_TARGETS = ("UTF8_STRING", "STRING", "TEXT", "text/plain;charset=utf-8", "text/plain")

# Event codes (X11 protocol) and masks.
DESTROY_NOTIFY, PROPERTY_NOTIFY, SELECTION_CLEAR, SELECTION_REQUEST, SELECTION_NOTIFY = 17, 28, 29, 30, 31
PROPERTY_DELETE = 1
EVENT_MASK_STRUCTURE_NOTIFY, EVENT_MASK_PROPERTY_CHANGE = 1 << 17, 1 << 22
CW_EVENT_MASK = 1 << 11
PROP_MODE_REPLACE = 0
WINDOW_CLASS_INPUT_ONLY = 2
ATOM_ATOM = 4
CURRENT_TIME = 0


class Xcb:
    """The few libxcb calls used here."""

    def __init__(self):
        lib = ctypes.CDLL("libxcb.so.1")
        self.libc = ctypes.CDLL(None)
        self.libc.free.argtypes = [ctypes.c_void_p]
        u8, u16, u32, p = ctypes.c_uint8, ctypes.c_uint16, ctypes.c_uint32, ctypes.c_void_p
        signatures = {
            "xcb_connect": (p, [ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]),
            "xcb_connection_has_error": (ctypes.c_int, [p]),
            "xcb_get_setup": (p, [p]),
            "xcb_setup_roots_iterator": (_ScreenIterator, [p]),
            "xcb_get_maximum_request_length": (u32, [p]),
            "xcb_generate_id": (u32, [p]),
            "xcb_create_window": (u32, [p, u8, u32, u32, ctypes.c_int16, ctypes.c_int16, u16, u16, u16, u16, u32,
                                        u32, ctypes.POINTER(u32)]),
            "xcb_intern_atom": (u32, [p, u8, u16, ctypes.c_char_p]),
            "xcb_intern_atom_reply": (p, [p, u32, p]),
            "xcb_set_selection_owner": (u32, [p, u32, u32, u32]),
            "xcb_get_selection_owner": (u32, [p, u32]),
            "xcb_get_selection_owner_reply": (p, [p, u32, p]),
            "xcb_change_property": (u32, [p, u8, u32, u32, u32, u8, u32, p]),
            "xcb_change_window_attributes": (u32, [p, u32, u32, ctypes.POINTER(u32)]),
            "xcb_send_event": (u32, [p, u8, u32, u32, ctypes.c_char_p]),
            "xcb_flush": (ctypes.c_int, [p]),
            "xcb_poll_for_event": (p, [p]),
            "xcb_get_file_descriptor": (ctypes.c_int, [p]),
        }
        for name, (restype, argtypes) in signatures.items():
            function = getattr(lib, name)
            function.restype, function.argtypes = restype, argtypes
            setattr(self, name[4:], function)
        self.c = self.connect(None, None)
        if self.connection_has_error(self.c):
            raise SystemExit("clipboard_owner: cannot connect to the display")

    def reply_u32(self, reply):
        """The 32-bit value after a reply's header (an atom, a window), the
        reply freed; 0 without one."""
        if not reply:
            return 0
        value = ctypes.c_uint32.from_address(reply + 8).value
        self.libc.free(reply)
        return value

    def atom(self, name):
        name = name.encode()
        return self.reply_u32(self.intern_atom_reply(self.c, self.intern_atom(self.c, 0, len(name), name), None))


class _ScreenIterator(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("rem", ctypes.c_int), ("index", ctypes.c_int)]


def _u32(event, offset):
    return ctypes.c_uint32.from_address(event + offset).value


def main(argv):
    seconds = float(argv[1]) if len(argv) > 1 else 0.0
    text = sys.stdin.buffer.read()
    x = Xcb()
    root = _u32(x.setup_roots_iterator(x.get_setup(x.c)).data, 0)
    window = x.generate_id(x.c)
    x.create_window(x.c, 0, window, root, 0, 0, 1, 1, 0, WINDOW_CLASS_INPUT_ONLY, 0, 0, None)
    clipboard, targets, incr = x.atom("CLIPBOARD"), x.atom("TARGETS"), x.atom("INCR")
    text_targets = {x.atom(name): name for name in TEXT_TARGETS}
    offered = (ctypes.c_uint32 * (1 + len(text_targets)))(targets, *text_targets)
    # The request's header takes some of its largest size (in 4 bytes).
    piece = min(PIECE, 4 * x.get_maximum_request_length(x.c) - 64)
    x.set_selection_owner(x.c, window, clipboard, CURRENT_TIME)
    if x.reply_u32(x.get_selection_owner_reply(x.c, x.get_selection_owner(x.c, clipboard), None)) != window:
        raise SystemExit("clipboard_owner: another program kept the clipboard")
    print("owned", flush=True)

    def notify(request, property):
        event = ctypes.create_string_buffer(32)
        ctypes.c_uint8.from_buffer(event, 0).value = SELECTION_NOTIFY
        for offset, value in ((4, _u32(request, 4)), (8, _u32(request, 12)), (12, _u32(request, 16)),
                              (16, _u32(request, 20)), (20, property)):
            ctypes.c_uint32.from_buffer(event, offset).value = value
        x.send_event(x.c, 0, _u32(request, 12), 0, event.raw)

    # Transfers going on: (requestor, property) -> [type, bytes sent, start,
    # whether the requestor took the last piece].
    transfers = {}
    fd = x.get_file_descriptor(x.c)
    while True:
        now = time.monotonic()
        wait = None
        for (requestor, property), transfer in list(transfers.items()):
            kind, sent, start, taken = transfer
            if not taken:
                continue
            due = start + seconds * sent / len(text)
            if due > now:
                wait = due - now if wait is None else min(wait, due - now)
                continue
            chunk = text[sent:sent + piece]
            x.change_property(x.c, PROP_MODE_REPLACE, requestor, property, kind, 8, len(chunk), chunk)
            if chunk:
                transfer[1], transfer[3] = sent + len(chunk), False
            else:
                del transfers[requestor, property]  # the empty piece ends it
        x.flush(x.c)
        select.select([fd], [], [], wait)
        while True:
            event = x.poll_for_event(x.c)
            if not event:
                break
            try:
                code = ctypes.c_uint8.from_address(event).value & 0x7F
                if code == SELECTION_CLEAR:
                    return 0
                if code == SELECTION_REQUEST:
                    requestor, target, property = _u32(event, 12), _u32(event, 20), _u32(event, 24)
                    property = property or target  # an old client's request
                    if target == targets:
                        x.change_property(x.c, PROP_MODE_REPLACE, requestor, property, ATOM_ATOM, 32, len(offered),
                                          offered)
                    elif target in text_targets and len(text) <= piece and seconds == 0:
                        x.change_property(x.c, PROP_MODE_REPLACE, requestor, property, target, 8, len(text), text)
                    elif target in text_targets:
                        # The requestor deletes the property for each next piece,
                        # and may go away meanwhile.
                        mask = ctypes.c_uint32(EVENT_MASK_PROPERTY_CHANGE | EVENT_MASK_STRUCTURE_NOTIFY)
                        x.change_window_attributes(x.c, requestor, CW_EVENT_MASK, ctypes.byref(mask))
                        size = ctypes.c_uint32(min(len(text), 0xFFFFFFFF))
                        x.change_property(x.c, PROP_MODE_REPLACE, requestor, property, incr, 32, 1,
                                          ctypes.byref(size))
                        transfers[requestor, property] = [target, 0, time.monotonic(), False]
                    else:
                        property = 0  # no such form
                    notify(event, property)
                elif code == PROPERTY_NOTIFY and ctypes.c_uint8.from_address(event + 16).value == PROPERTY_DELETE:
                    transfer = transfers.get((_u32(event, 4), _u32(event, 8)))
                    if transfer:
                        transfer[3] = True
                elif code == DESTROY_NOTIFY:
                    gone = _u32(event, 8)
                    for key in [key for key in transfers if key[0] == gone]:
                        del transfers[key]
                # Anything else, errors among them (a requestor that went away
                # before its piece), is none of this one's business.
            finally:
                x.libc.free(event)


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except KeyboardInterrupt:
        sys.exit(130)
