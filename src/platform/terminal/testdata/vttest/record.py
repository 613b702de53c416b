#!/usr/bin/env python3
"""Records what vttest writes for its menus 1 (cursor movements) and 2 (screen
features), one file per screen, for the terminal's tests to feed to a screen.

vttest runs in a pseudo-terminal of 24 x 80 with TERM=xterm; its keys are
scripted: the menu's number, then Return after each screen. A screen is
complete when vttest waits for Return ("Push <RETURN>") or shows its menu
again. Its size query at start (DA) is answered as a VT100 with advanced
video. vttest assumes 24 x 80 until it is told otherwise, so what it writes
does not depend on the pty's size.

With --xterm DISPLAY, the same bytes are also played in xterms of 24 x 80
and 56 x 173 on that X display (a black box, compared by its text only), and
each screen's text as xterm showed it is kept beside them (xterm-24x80.txt:
one block per screen, each after a line "screen NN", trailing blanks
removed). Needs vttest; --xterm needs xterm and xdotool.

    python3 record.py [--xterm :99]
"""

import argparse
import fcntl
import os
import pathlib
import pty
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

HERE = pathlib.Path(__file__).resolve().parent
# The menu's number, and how many Returns lead through its screens back to it.
MENUS = {"menu1": ("1", 6), "menu2": ("2", 15)}
ENDINGS = (b"Push <RETURN>", b"Enter choice number (0 - 12): ")
DEVICE_ATTRIBUTES = (b"\x1b[c", b"\x1b[0c")
VT100_ANSWER = b"\x1b[?1;2c"
XTERM_SIZES = ((24, 80), (56, 173))
LIMIT = 30.0  # seconds for one screen: a hung vttest, not a speed check


def read_screen(fd):
    """vttest's output up to the point where it waits for a key."""
    out = b""
    deadline = time.monotonic() + LIMIT
    while not out.endswith(ENDINGS):
        left = deadline - time.monotonic()
        if left <= 0:
            sys.exit("vttest did not finish a screen: %r" % out[-80:])
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            continue
        data = os.read(fd, 65536)
        if not data:
            sys.exit("vttest ended early")
        out += data
        if out.endswith(DEVICE_ATTRIBUTES):
            os.write(fd, VT100_ANSWER)
    return out


def record(menu, number, screens):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm"
        os.execvp("vttest", ["vttest"])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    folder = HERE / menu
    folder.mkdir(exist_ok=True)
    keys = [number.encode() + b"\r"] + [b"\r"] * screens
    paths = []
    for i, key in enumerate([None] + keys):
        if key:
            os.write(fd, key)
        path = folder / ("%02d.out" % i)
        path.write_bytes(read_screen(fd))
        paths.append(path)
    os.write(fd, b"0\r")
    os.waitpid(pid, 0)
    return paths


def xterm_screens(display, paths, rows, cols):
    """Each file played in turn in an xterm, and its text after each."""
    work = pathlib.Path(tempfile.mkdtemp())
    go, played = work / "go", work / "played"
    os.mkfifo(go)
    os.mkfifo(played)
    # The player asks for xterm's device attributes after each file: the
    # answer comes once xterm has taken in everything before it.
    player = work / "play.py"
    player.write_text(
        "import os, sys, tty\n"
        "tty.setraw(0)\n"
        "go, played = sys.argv[1:3]\n"
        "for f in sys.argv[3:]:\n"
        "    open(go).readline()\n"
        "    os.write(1, open(f, 'rb').read() + b'\\x1b[c')\n"
        "    while os.read(0, 1) != b'c': pass\n"
        "    open(played, 'w').write('done\\n')\n"
        "open(go).readline()\n")
    env = dict(os.environ, DISPLAY=display)
    xterm = subprocess.Popen(
        ["xterm", "-geometry", "%dx%d" % (cols, rows),
         "-xrm", "XTerm*printFileImmediate: %s/print" % work,
         "-xrm", "XTerm*printModeImmediate: 0",
         "-xrm", "XTerm*printOptsImmediate: 1",
         "-xrm", "XTerm*printAttributes: 0",
         "-xrm", "XTerm*allowSendEvents: true",
         "-xrm", "XTerm*VT100.translations: #override <Key>F12: print-immediate()",
         "-e", sys.executable, str(player), str(go), str(played)] + [str(p) for p in paths],
        env=env)
    window = None
    deadline = time.monotonic() + LIMIT
    while not window and time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--pid", str(xterm.pid)], env=env,
                               capture_output=True, text=True).stdout.split()
        window = found[-1] if found else None
        time.sleep(0.05)
    if not window:
        sys.exit("no xterm window")
    texts = []
    for _ in paths:
        with open(go, "w") as f:
            f.write("go\n")
        with open(played) as f:
            f.readline()
        subprocess.run(["xdotool", "key", "--window", window, "F12"], env=env, check=True)
        # The print file is complete when it holds every row.
        text = ""
        deadline = time.monotonic() + LIMIT
        while text.count("\n") < rows and time.monotonic() < deadline:
            text = "".join(p.read_text() for p in work.glob("print*"))
            time.sleep(0.05)
        for printed in work.glob("print*"):
            printed.unlink()
        texts.append("".join(line.rstrip() + "\n" for line in text.splitlines()))
    with open(go, "w") as f:
        f.write("go\n")
    xterm.wait()
    shutil.rmtree(work)
    return texts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--xterm", metavar="DISPLAY")
    args = parser.parse_args()
    for menu, (number, screens) in MENUS.items():
        paths = record(menu, number, screens)
        if not args.xterm:
            continue
        for rows, cols in XTERM_SIZES:
            texts = xterm_screens(args.xterm, paths, rows, cols)
            blocks = "".join("screen %02d\n%s" % (i, t) for i, t in enumerate(texts))
            (HERE / menu / ("xterm-%dx%d.txt" % (rows, cols))).write_text(blocks)


if __name__ == "__main__":
    main()
