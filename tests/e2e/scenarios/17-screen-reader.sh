# A screen reader reads the program over AT-SPI, as Orca would: a private
# session bus with the accessibility bus's launcher and registry, the
# desktop's accessibility switch on, and pyatspi outside the program finding
# the window, the menu bar and a button by its label, the editor's text,
# caret and selection after typing and selecting, the focus moving into the
# find bar, and a comparison's lines with their state.
# limit: 150
# cost: 25

# Debian's own Python, which has pyatspi whatever python3 comes first on the path.
READER="$(dirname "$E2E_REFERENCE")/screen_reader.py"
reader() { /usr/bin/python3 "$READER" "$@" 2>> "$E2E_OUT/reader.stderr"; }
# The same, its answer kept for the log only.
ask() { reader "$@" >> "$E2E_OUT/reader.log"; }

start_access_bus

printf 'alpha\nbeta\n' > "$WORK/notes.txt"
start_tolva notes.txt
wait_window 'notes.txt'

wait_until "the reader to find the program's frame" ask frame Tolva
check "the frame is named by the window's title" grep -q $'^frame\t.*notes.txt' <(reader frame Tolva)
wait_until "the reader to find the menu bar" ask find Tolva "menu bar" "Menu bar"
check "the File menu" ask find Tolva "menu item" "File"
button="$(reader find Tolva "push button" "New File")" || fail "no button labelled New File"
note "New File button: $button"
# Its box lies on the screen inside the window.
geometry
IFS=, read -r bx by bw bh <<< "${button#*$'\t'}"
((bx >= GEOM_X && by >= GEOM_Y && bx + bw <= GEOM_X + GEOM_W && by + bh <= GEOM_Y + GEOM_H &&
  bw > 0 && bh > 0)) ||
  fail "the button's box $bx,$by ${bw}x$bh is not inside the window $GEOM_X,$GEOM_Y ${GEOM_W}x$GEOM_H"

# Typing: the text and the caret as the reader sees them.
keys ctrl+Home
type_text 'xyz'
text_is() { [[ "$(reader text Tolva)" == *"$1"* ]]; }
wait_until "the reader to read the typed text" \
  text_is '"role": "document text", "name": "Code editor", "text": "xyzalpha\nbeta\n"'
check "the caret after the typed text" text_is '"caret": 3, "selections": []'
check "the caret's line" text_is '"line": "xyzalpha\n"'
# Selecting to the line's end: one selection, the caret at its end.
keys shift+End
wait_until "the reader to read the selection" text_is '"caret": 8, "selections": [[3, 8]]'
note "text: $(reader text Tolva)"

# The find bar: a reader listening hears the focus move into its field.
reader listen Tolva object:state-changed:focused > "$E2E_OUT/focus.log" &
LISTENER=$!
E2E_PIDS+=("$LISTENER")
wait_until "the listener to be ready" grep -q '^ready$' "$E2E_OUT/focus.log"
keys ctrl+f
wait_until "a focus event from the find field" \
  grep -q $'^object:state-changed:focused\tentry\tFind$' "$E2E_OUT/focus.log"
kill "$LISTENER" 2> /dev/null
keys Escape

# A comparison, the unsaved changes against the file on disk, unified: the
# new text's lines with the deleted line among them, each with its state and
# number, in the order shown.
palette_run 'Compare: Show Unsaved Changes'
lines_hold() { reader lines Tolva "New text" > "$E2E_OUT/lines.txt" && [[ "$(< "$E2E_OUT/lines.txt")" == "$1" ]]; }
wait_until "the reader to read the comparison's lines" lines_hold \
  $'content deletion\talpha\tOld line 1\ncontent insertion\txyzalpha\tLine 1\nlabel\tbeta\tLine 2\nlabel\t\tLine 3'

stop_tolva
check "a sanitizer report" sanitizer_clean
