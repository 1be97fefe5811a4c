"""What a screen reader finds of the main window on the accessibility bus.

Run by screen_reader_test.cpp inside a private session bus, with the program
shown on a private X server: prints what it finds and exits 1 on the first
wrong thing. Keys go through xdotool, as a person's would.
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib


def fail(text):
    # Also from inside the event loop, whose callbacks' exceptions are only printed.
    print("FAIL:", text, flush=True)
    os._exit(1)


def find_app(name):
    for _ in range(200):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name:
                return app
        time.sleep(0.1)
    fail("no application %r on the accessibility bus" % name)


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find(app, role, name):
    for node in walk(app):
        if node.getRoleName() == role and node.name == name:
            return node
    fail("no %s named %r" % (role, name))


app = find_app(sys.argv[1])
categories = sys.argv[2].split("|")

# Lists are named by their label, and their text is the entry shown.
for label, value in [("Video quality", "Normal"), ("Audio quality", "Normal"),
                     ("Channels", "Stereo"), ("Audio", "No Audio")]:
    box = find(app, "combo box", label)
    shown = box.queryText().getText(0, -1)
    if shown != value:
        fail("%s shows %r, not %r" % (label, shown, value))
    print("combo box %r = %r" % (label, shown))
for role, name in [("tree", "Files to convert"), ("text", "Output folder"),
                   ("frame", "Preview"), ("push button", "Profile picker"),
                   ("progress bar", "Conversion progress")]:
    find(app, role, name)
    print("%s %r" % (role, name))

# The picker opened from its button shows its categories; the arrows move
# the focus, which is told as focus events of named list items in named
# lists.
heard = []


def on_focus(event):
    if event.detail1 == 1:
        source = event.source
        heard.append((source.getRoleName(), source.name, source.parent.name))


pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")


def check_column():
    column = find(app, "list", "Profile categories")
    items = [column.getChildAtIndex(i) for i in range(column.childCount)]
    named = [item.name for item in items if item.getRoleName() == "list item"]
    if named != categories:
        fail("categories %r" % named)
    print("categories:", len(named))


def press():
    find(app, "push button", "Output profile").queryAction().doAction(0)
    time.sleep(0.5)
    check_column()
    subprocess.run(["xdotool", "key", "--delay", "200"] + sys.argv[3].split(), check=True)
    GLib.timeout_add(1500, pyatspi.Registry.stop)
    return False


GLib.timeout_add(300, press)
GLib.timeout_add(20000, pyatspi.Registry.stop)
pyatspi.Registry.start()
items_heard = [(name, parent) for role, name, parent in heard if role == "list item"]
for each in heard:
    print("focus:", each)
expected = [tuple(step.split("@")) for step in sys.argv[4].split("|")]
if items_heard != expected:
    fail("heard %r, expected %r" % (items_heard, expected))
print("OK")
