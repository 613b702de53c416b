# A new window opens 24 pixels right of and below where the last window is
# now, with its size: after that window was moved and resized, New Window
# follows it, not the place it started at.
# limit: 60
# cost: 20

start_tolva
wait_window untitled
first=$WIN

# The program has this many windows.
count_windows() { (($(xdotool search --onlyvisible --pid "$TOLVA_PID" 2> /dev/null | wc -l) == $1)); }
# WIN lies at X Y with the size W H.
placed() {
  geometry "$1"
  [[ "$GEOM_X $GEOM_Y $GEOM_W $GEOM_H" == "$2 $3 $4 $5" ]]
}
# The window of the program that is not FIRST; sets WIN.
other_window() {
  WIN="$(xdotool search --onlyvisible --pid "$TOLVA_PID" 2> /dev/null | grep -vx "$first" | head -1)"
  [[ -n "$WIN" ]]
}

# The size of the window's tree as the program last drew it.
drawn_size() { [[ "$(tree "$first" | awk -F'\t' '$2 == 0 { print $6, $7; exit }')" == "$1 $2" ]]; }

xdotool windowmove "$first" 210 130
xdotool windowsize "$first" 900 640
wait_until "the window moved" placed "$first" 210 130 900 640
# The move came first, so the program has it once it draws the new size.
wait_until "a frame at the new size" drawn_size 900 640

keys ctrl+shift+n
wait_until "a second window" count_windows 2
wait_until "the second window's id" other_window
second=$WIN
geometry "$second"
note "the second window: $GEOM_X $GEOM_Y $GEOM_W $GEOM_H"
check "the new window is not beside where the first is now" placed "$second" 234 154 900 640

stop_tolva
check "a sanitizer report" sanitizer_clean
