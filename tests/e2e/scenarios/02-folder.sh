# A folder from the command line: a file found by part of its name and typed
# into; find in files, replace, confirm and save all, every file's bytes
# checked after. The folder also holds a FIFO, a link to /dev/zero and a PNG
# whose header declares 100,000 × 100,000 pixels: nothing waits on them (what
# is typed shows within 2 s, opening the FIFO or the device is refused), and
# the PNG's tab shows the binary message.
# limit: 120
# cost: 50

EN="$(dirname "${BASH_SOURCE[0]}")/../../../locales/en.json"
P="$WORK/proj"
mkdir -p "$P/src" "$P/docs/deep"
printf 'old value\nkeep\nold again\n' > "$P/src/alpha.txt"
printf 'the old way\n' > "$P/src/beta.txt"
printf 'notes: old\n' > "$P/docs/deep/target_notes.txt"
printf 'nothing to change\n' > "$P/docs/plain.txt"
mkfifo "$P/pipe"
ln -s /dev/zero "$P/zero"
# The signature, a header with a correct checksum, a few bytes of pixels.
python3 - "$P/huge.png" << 'PY'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
header = struct.pack(">IIBBBBB", 100000, 100000, 8, 2, 0, 0, 0)
with open(sys.argv[1], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(b"\0\0\0\0")) + chunk(b"IEND", b""))
PY
cp "$P/huge.png" "$P/docs/plain.txt" "$E2E_ROOT/"

# The text of the first editor in the window's tree.
editor_text() { value_of "Code editor"; }
editor_holds() { [[ "$(editor_text)" == "$1" ]]; }
no_dialog() { ! labels dialog | grep -qxF "$1"; }

# Types the query into Goto Anything and picks the row of that file.
go_to() {
  keys ctrl+p
  wait_node "Quick panel" "text input"
  type_text "$1"
  wait_node "$2" "list item"
  keys Return
}

start_tolva proj
wait_window untitled
wait_node "proj"

# Part of the name finds the file two folders down; typing shows in it
# (how soon is the latency benchmark's to say, not a loaded test run's).
go_to tgnotes target_notes.txt
wait_window target_notes.txt
type_text "typed "
wait_until "the typed text to show" editor_holds $'typed notes: old\\n'
shot typed

# The FIFO and the device are refused at once; the PNG opens as binary.
for special in pipe zero; do
  go_to "$special" "$special"
  wait_node "Unable to open $special" dialog
  keys Return
  wait_until "the message about $special to close" no_dialog "Unable to open $special"
done
# Go to file leaves images out; the side bar shows it.
click_node "huge.png" "tree item"
wait_window huge.png
wait_node "$(jq -r .previewBinary "$EN")"
shot binary
check "the program is alive" alive

# Find in files, then replace: four occurrences across three files, the open
# document's unsaved text among them; nothing is written until Save All.
keys ctrl+shift+f
wait_node "Find" "text input"
type_text old
click_node "Replace" "text input"
type_text new
keys Return
wait_node "Replace 4 occurrences across 3 files?" dialog
shot confirm
keys Return
wait_node "alpha.txt" tab
wait_node "beta.txt" tab
check "the files on disk are unchanged before saving" grep -q 'old value' "$P/src/alpha.txt"
click_node "File"
click_node "Save All"

printf 'new value\nkeep\nnew again\n' > "$E2E_ROOT/alpha.want"
printf 'the new way\n' > "$E2E_ROOT/beta.want"
printf 'typed notes: new\n' > "$E2E_ROOT/target.want"
wait_bytes "$P/src/alpha.txt" "$E2E_ROOT/alpha.want"
wait_bytes "$P/src/beta.txt" "$E2E_ROOT/beta.want"
wait_bytes "$P/docs/deep/target_notes.txt" "$E2E_ROOT/target.want"
check "plain.txt is untouched" same_bytes "$P/docs/plain.txt" "$E2E_ROOT/plain.txt"
check "huge.png is untouched" same_bytes "$P/huge.png" "$E2E_ROOT/huge.png"
check "the FIFO is still a FIFO" test -p "$P/pipe"
check "the link still leads to /dev/zero" test "$(readlink "$P/zero")" = /dev/zero
check "no other file in the folder" test "$(cd "$P" && find . | sort | tr '\n' ' ')" = \
  ". ./docs ./docs/deep ./docs/deep/target_notes.txt ./docs/plain.txt ./huge.png ./pipe ./src ./src/alpha.txt ./src/beta.txt ./zero "
shot saved

stop_tolva
check "a sanitizer report" sanitizer_clean
