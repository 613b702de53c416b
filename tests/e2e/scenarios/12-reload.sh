# A clean file rewritten by another program is reloaded when its window has
# the focus again, and the caret stays where it was: a key typed after the
# reload lands at the end of the first line, not at the end of the file.
# limit: 60
# cost: 25

printf 'first line\nsecond line\nthird line\n' > "$WORK/follow.txt"

count_windows() { (($(xdotool search --onlyvisible --pid "$TOLVA_PID" 2> /dev/null | wc -l) == $1)); }
shows() { [[ "$(document_text)" == "$(e2e_escape "$1")" ]]; }

start_tolva follow.txt
wait_window 'follow.txt'
one=$WIN
wait_until "the file's text" shows $'first line\nsecond line\nthird line\n'
keys End

# Another window takes the focus while the file's second line is rewritten.
keys ctrl+shift+n
wait_until "a second window" count_windows 2
two="$(xdotool search --onlyvisible --pid "$TOLVA_PID" | grep -vx "$one" | head -n 1)"
xdotool windowfocus --sync "$two"
printf 'first line\nsecond line, rewritten\nthird line\n' > "$WORK/follow.txt"

WIN=$one
xdotool windowfocus --sync "$WIN"
wait_until "the reloaded text" shows $'first line\nsecond line, rewritten\nthird line\n'
type_text '!'
keys ctrl+s
printf 'first line!\nsecond line, rewritten\nthird line\n' > "$E2E_ROOT/follow.want"
wait_bytes "$WORK/follow.txt" "$E2E_ROOT/follow.want"
shot reloaded "$WIN"

stop_tolva
check "a sanitizer report" sanitizer_clean
