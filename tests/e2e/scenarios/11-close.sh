# Closing windows with Ctrl+Shift+W: one of two leaves the other drawing, and
# the last ends the program with status 0 and no sanitizer report, its
# unsaved text kept in the session and back on the next start.
# limit: 90

printf 'kept line\n' > "$WORK/notes.txt"

count_windows() { (($(xdotool search --onlyvisible --pid "$TOLVA_PID" 2> /dev/null | wc -l) == $1)); }
shows() { [[ "$(document_text)" == "$(e2e_escape "$1")" ]]; }

start_tolva notes.txt
wait_window 'notes.txt'
one=$WIN
keys ctrl+shift+n
wait_until "a second window" count_windows 2
WIN="$(xdotool search --onlyvisible --pid "$TOLVA_PID" | grep -vx "$one" | head -n 1)"
xdotool windowfocus --sync "$WIN"
keys ctrl+shift+w
wait_until "the second window to close" count_windows 1
alive || fail "closing one of two windows ended the program"

# The window left still takes keys and draws them.
WIN=$one
xdotool windowfocus --sync "$WIN"
type_text 'unsaved '
wait_until "the typed text drawn" shows $'unsaved kept line\n'
keys ctrl+shift+w
wait_exit "$TOLVA_PID"
[[ "$STATUS" == 0 ]] || fail "closing the last window ended the program with status $STATUS"
check "a sanitizer report" sanitizer_clean
grep -qF 'unsaved kept line' "$CONFIG/session.json" || fail "the session lost the unsaved text"
check "the file is as it was" bash -c "[[ \$(cat '$WORK/notes.txt') == 'kept line' ]]"

start_tolva
wait_window 'notes.txt'
wait_until "the unsaved text back" shows $'unsaved kept line\n'
stop_tolva
check "a sanitizer report" sanitizer_clean
