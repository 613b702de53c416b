#!/usr/bin/python3
"""Reads the program from outside as a screen reader does, over AT-SPI.

  screen_reader.py frame APP             the APP's frames' names, one a line
  screen_reader.py find APP ROLE [NAME]  the first node of the role (and name):
                                         its name and screen extents
  screen_reader.py text APP              the focused text: characters, caret,
                                         selections, the caret line's box
  screen_reader.py lines APP NAME        the line children of the document NAME:
                                         role, text and description
  screen_reader.py listen APP EVENT…     prints "ready", then each event from
                                         APP as type, role and name

A query that finds nothing exits with 1, so a caller can wait on it.
"""
import json
import sys

import pyatspi


def app_named(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == name:
            return app
    return None


def walk(node, depth=0):
    # Iterative, so a deep tree cannot overflow the stack.
    stack = [node]
    while stack:
        n = stack.pop()
        yield n
        kids = [n.getChildAtIndex(i) for i in range(n.childCount)]
        stack.extend(k for k in reversed(kids) if k is not None)


def role_of(node):
    return node.getRoleName()


def main(argv):
    command, app_name = argv[1], argv[2]
    app = app_named(app_name)
    if app is None:
        return 1
    if command == "frame":
        frames = [app.getChildAtIndex(i) for i in range(app.childCount)]
        for f in frames:
            print(f"{role_of(f)}\t{f.name}")
        return 0 if frames else 1
    if command == "find":
        role, name = argv[3], argv[4] if len(argv) > 4 else None
        for n in walk(app):
            if role_of(n) == role and (name is None or n.name == name):
                e = n.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                print(f"{n.name}\t{e.x},{e.y},{e.width},{e.height}")
                return 0
        return 1
    if command == "text":
        for n in walk(app):
            if n.getState().contains(pyatspi.STATE_FOCUSED):
                t = n.queryText()
                caret = t.caretOffset
                x, y, w, h = t.getCharacterExtents(caret, pyatspi.DESKTOP_COORDS)
                line = t.getTextAtOffset(caret, pyatspi.TEXT_BOUNDARY_LINE_START)
                print(json.dumps({
                    "role": role_of(n), "name": n.name,
                    "text": t.getText(0, -1), "count": t.characterCount,
                    "caret": caret,
                    "selections": [list(t.getSelection(i)) for i in range(t.getNSelections())],
                    "line": line[0], "caretBox": [x, y, w, h],
                }, ensure_ascii=False))
                return 0
        return 1
    if command == "lines":
        for n in walk(app):
            if role_of(n) == "document text" and n.name == argv[3] and n.childCount:
                for i in range(n.childCount):
                    c = n.getChildAtIndex(i)
                    print(f"{role_of(c)}\t{c.name}\t{c.description}")
                return 0
        return 1
    if command == "listen":
        def heard(event):
            if event.host_application is None or event.host_application.name != app_name:
                return
            src = event.source
            print(f"{event.type}\t{role_of(src)}\t{src.name}", flush=True)
        pyatspi.Registry.registerEventListener(heard, *argv[3:])
        print("ready", flush=True)
        pyatspi.Registry.start()
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
