#!/usr/bin/env bash
# `cmake --install BUILD --prefix P` puts the program, its desktop entry and
# its icon under P, the entry naming the installed program; removing what
# install_manifest.txt lists leaves nothing behind.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > /dev/null
program="$prefix/bin/tolva"
entry="$prefix/share/applications/tolva.desktop"
icon="$prefix/share/icons/hicolor/scalable/apps/tolva.svg"
[[ -x "$program" ]] || fail "no program at $program"
[[ -f "$icon" ]] || fail "no icon at $icon"
[[ -f "$entry" ]] || fail "no desktop entry at $entry"
grep -qxF "Exec=\"$program\" %F" "$entry" || fail "the entry does not start $program: $(grep ^Exec= "$entry")"
grep -qxF "Icon=tolva" "$entry" || fail "the entry does not name the icon"
grep -qxF "Type=Application" "$entry" || fail "the entry is not an application"

listed="$(sort "$build/install_manifest.txt")"
want="$(printf '%s\n' "$program" "$entry" "$icon" | sort)"
[[ "$listed" == "$want" ]] || fail "install_manifest.txt lists: $listed"
xargs rm < "$build/install_manifest.txt"
left="$(find "$prefix" -type f)"
[[ -z "$left" ]] || fail "removing what was listed leaves $left"
