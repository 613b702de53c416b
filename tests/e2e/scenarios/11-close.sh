# Closing windows with Ctrl+Shift+W: one of two leaves the other drawing, and
# the last ends the program with status 0 and no sanitizer report, its
# unsaved text kept in the session; started again, the document is back with
# that text and in colour from its first frames, with nothing clicked.
# limit: 90
# cost: 45

printf 'package main\n\nfunc main() {}\n' > "$WORK/main.go"

count_windows() { (($(xdotool search --onlyvisible --pid "$TOLVA_PID" 2> /dev/null | wc -l) == $1)); }
shows() { [[ "$(document_text)" == "$(e2e_escape "$1")" ]]; }

start_tolva main.go
wait_window 'main.go'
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
keys ctrl+End
type_text '// unsaved'
wait_until "the typed text drawn" shows $'package main\n\nfunc main() {}\n// unsaved'
keys ctrl+shift+w
wait_exit "$TOLVA_PID"
[[ "$STATUS" == 0 ]] || fail "closing the last window ended the program with status $STATUS"
check "a sanitizer report" sanitizer_clean
grep -qF '// unsaved' "$CONFIG/session.json" || fail "the session lost the unsaved text"
check "the file is as it was" cmp -s "$WORK/main.go" <(printf 'package main\n\nfunc main() {}\n')

start_tolva
wait_window 'main.go'
wait_until "the unsaved text back" shows $'package main\n\nfunc main() {}\n// unsaved'
shot restored "$WIN"
# The first line, away from the caret on the last, holds coloured ink (the
# keyword), not only the grey of plain text.
read -r dx dy dw _ < <(tree | awk -F'\t' '$3 == "document" { print $4, $5, $6, $7; exit }')
chroma="$(convert "$E2E_OUT/restored.png" -crop "${dw}x24+${dx}+${dy}" +repage \
  -colorspace HCL -channel G -separate +channel -format '%[fx:maxima]' info:)"
awk -v c="$chroma" 'BEGIN { exit !(c > 0.25) }' ||
  fail "the restored document's first line is drawn without colour (chroma $chroma)"
stop_tolva
check "a sanitizer report" sanitizer_clean
