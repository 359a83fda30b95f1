#!/usr/bin/env python3
"""The program's own process ends with the right status on each way of ending it, seen from outside.

Run under an X server of its own (xvfb-run): starts the built program on a copy of its program folder and
drives it as an operator would, through the X server alone (keys through the XTEST extension, the close
request of the main window as a window manager sends it), then checks the exit status and what the end
left behind.

    exit_status.py <program folder> <vemora-setup>
"""

import ctypes
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")

Window = ctypes.c_ulong
Atom = ctypes.c_ulong
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = Window
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = Atom
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                           ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
x11.XGetWindowProperty.argtypes = [ctypes.c_void_p, Window, Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int,
                                   Atom, ctypes.POINTER(Atom), ctypes.POINTER(ctypes.c_int),
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_void_p)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", Window), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", Atom),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(XWindowAttributes)]
IsViewable = 2
ClientMessage = 33


class Display:
    def __init__(self):
        self.d = x11.XOpenDisplay(None)
        if not self.d:
            raise SystemExit("no X display")
        self.root = x11.XDefaultRootWindow(self.d)
        self.name_atom = x11.XInternAtom(self.d, b"_NET_WM_NAME", 0)
        self.utf8 = x11.XInternAtom(self.d, b"UTF8_STRING", 0)

    def title(self, w):
        actual, fmt = Atom(), ctypes.c_int()
        n, after, prop = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        if x11.XGetWindowProperty(self.d, w, self.name_atom, 0, 1024, 0, self.utf8, ctypes.byref(actual),
                                  ctypes.byref(fmt), ctypes.byref(n), ctypes.byref(after),
                                  ctypes.byref(prop)) != 0 or not prop:
            return None
        text = ctypes.string_at(prop, n.value).decode("utf-8", "replace")
        x11.XFree(prop)
        return text

    def shown(self, w):
        a = XWindowAttributes()
        return x11.XGetWindowAttributes(self.d, w, ctypes.byref(a)) != 0 and a.map_state == IsViewable

    def windows(self):
        root, parent = Window(), Window()
        children, count = ctypes.POINTER(Window)(), ctypes.c_uint()
        x11.XQueryTree(self.d, self.root, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                       ctypes.byref(count))
        found = [children[i] for i in range(count.value)]
        if children:
            x11.XFree(children)
        return found

    def wait_for(self, title, seconds=30):
        """The shown top-level window of that title."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            x11.XSync(self.d, 0)
            for w in self.windows():
                if self.shown(w) and self.title(w) == title:
                    return w
            time.sleep(0.1)
        raise AssertionError("no window titled %r appeared" % title)

    def key(self, name):
        code = x11.XKeysymToKeycode(self.d, x11.XStringToKeysym(name.encode()))
        xtst.XTestFakeKeyEvent(self.d, code, 1, 0)
        xtst.XTestFakeKeyEvent(self.d, code, 0, 0)
        x11.XFlush(self.d)
        time.sleep(0.05)

    def close(self, w):
        """What a window manager sends for the window's close button."""
        e = XEvent()
        e.xclient.type = ClientMessage
        e.xclient.window = w
        e.xclient.message_type = x11.XInternAtom(self.d, b"WM_PROTOCOLS", 0)
        e.xclient.format = 32
        e.xclient.data[0] = x11.XInternAtom(self.d, b"WM_DELETE_WINDOW", 0)
        x11.XSendEvent(self.d, w, 0, 0, ctypes.byref(e))
        x11.XFlush(self.d)


CAPTION = "Vemora办公用品管理软件 V1.23"


def link_or_copy(source, target):
    """The executable is large: a second name of it where the disk allows (it is never written to)."""
    if os.path.basename(source) == "vemora":
        try:
            os.link(source, target)
            return target
        except OSError:
            pass
    return shutil.copy2(source, target)


def program_folder(source, setup, with_data=True):
    """A copy of the program folder with new demonstration data (the folder's own may be an office's)."""
    folder = tempfile.mkdtemp(prefix="exit-status-")
    target = os.path.join(folder, "app")
    shutil.copytree(source, target, ignore=shutil.ignore_patterns("sysbak", "Data.sdb*", "Connection.ini"),
                    copy_function=link_or_copy)
    os.mkdir(os.path.join(target, "sysbak"))
    if with_data:
        subprocess.run([setup, target], check=True, stdout=subprocess.DEVNULL)
    return target


def start(folder):
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    env.pop("QT_ACCESSIBILITY", None)
    return subprocess.Popen([os.path.join(folder, "vemora")], cwd=folder, env=env)


def ended(process, seconds=60):
    try:
        return process.wait(seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        raise AssertionError("the program did not end")


def desktop(display):
    """The main window, once the desktop is up: the administrator without a password is not asked to log in."""
    # The splash bears the caption too, until it has faded.
    display.wait_for(CAPTION)
    time.sleep(2)
    return display.wait_for(CAPTION)


def set_setting(folder, key, value):
    db = sqlite3.connect(os.path.join(folder, "Data.sdb"))
    db.execute("INSERT INTO Setting (SettingId, SettingValue) VALUES (?, ?) "
               "ON CONFLICT (SettingId) DO UPDATE SET SettingValue = excluded.SettingValue", (key, value))
    db.commit()
    db.close()


def archives(folder):
    return [n for n in os.listdir(os.path.join(folder, "sysbak")) if n.endswith(".zip")]


def exit_dialog_yes(display, folder):
    main = desktop(display)
    display.close(main)
    display.wait_for("退出")
    time.sleep(0.3)
    display.key("space")  # 是 has the focus


def exit_without_dialog(display, folder):
    main = desktop(display)
    display.close(main)


def login_cancelled(display, folder):
    display.wait_for("登录")
    time.sleep(0.3)
    display.key("Escape")


def refused_start(display, folder):
    # No data: the reason is shown, and the program ends when it is read.
    display.wait_for("发生错误")
    time.sleep(0.3)
    display.key("Return")


def main():
    source, setup = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    display = Display()
    cases = [
        ("the exit dialog's 是", exit_dialog_yes, True, None, 0, True),
        ("退出提示 set to 否", exit_without_dialog, True, ("ShutDownType", "否"), 0, True),
        ("the login's 取消", login_cancelled, True, ("admin", "a password"), 0, False),
        ("a start without data", refused_start, False, None, 1, False),
    ]
    failures = 0
    for name, drive, with_data, setting, expected, backed_up in cases:
        folder = program_folder(source, setup, with_data)
        try:
            if setting:
                set_setting(folder, *setting)
            process = start(folder)
            try:
                drive(display, folder)
                status = ended(process)
            except AssertionError:
                process.kill()
                process.wait()
                raise
            problems = []
            if status != expected:
                problems.append("ended with status %d, not %d" % (status, expected))
            if backed_up and len(archives(folder)) != 1:
                problems.append("left %d automatic archives, not 1" % len(archives(folder)))
            print(("ok   " if not problems else "FAIL ") + name + ("" if not problems else ": " + "; ".join(problems)))
            failures += bool(problems)
        except AssertionError as e:
            print("FAIL %s: %s" % (name, e))
            failures += 1
        finally:
            shutil.rmtree(os.path.dirname(folder), ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
