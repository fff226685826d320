#!/usr/bin/python3
"""Listens on the accessibility bus as a screen reader does and prints each
text, caret, selection, name, window activation and focus event of every
program, one per line:
type, detail1, detail2, the event's text (escaped) and the source's name,
separated by tabs. Prints "ready" once it listens."""
import os
import sys
import threading

import pyatspi
from gi.repository import Gio, GLib

# What a screen reader such as Orca does first: say that one runs, so that
# programs turn their accessibility bridges on.
Gio.bus_get_sync(Gio.BusType.SESSION, None).call_sync(
    "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
    GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled", GLib.Variant("b", True))),
    None, Gio.DBusCallFlags.NONE, -1, None)


def escaped(text):
    return text.encode("unicode_escape").decode("ascii")


def on_event(event):
    data = event.any_data if isinstance(event.any_data, str) else ""
    try:
        source = escaped(event.source.name)
    except Exception:  # the program went away
        source = "?"
    print("\t".join([event.type, str(event.detail1), str(event.detail2), escaped(data), source]), flush=True)


pyatspi.Registry.registerEventListener(
    on_event, "object:text-changed", "object:text-caret-moved", "object:text-selection-changed",
    "object:property-change:accessible-name", "object:property-change:accessible-description",
    "window:activate", "object:state-changed:focused")
# Ends with the program that started it, when its end of the pipe closes.
threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
print("ready", flush=True)
pyatspi.Registry.start()
