# A window resized every way is drawn whole at its new size: shrunk, grown,
# in width only and in height only, with the terminal dock open and shut,
# and resized while the program cannot answer (stopped, as a long read on
# the UI thread keeps it, then going on into a file of several megabytes).
# After each change a screenshot of the window is compared with one taken
# once the window was unmapped and mapped again, which draws it fresh.
# limit: 170
# cost: 80

python3 - "$WORK/code.go" << 'PY'
import sys
with open(sys.argv[1], "w") as f:
    f.write("package main\n\nimport \"fmt\"\n\n")
    for i in range(200):
        f.write(f"// Step{i} prints its number, a line long enough to reach far right: {'x' * 60}\n")
        f.write(f"func step{i}() {{ fmt.Println({i}) }}\n\n")
PY
python3 - "$WORK/big.txt" << 'PY'
import sys
with open(sys.argv[1], "w") as f:
    line = "".join(f"column{i} " for i in range(16)) + "\n"
    f.write(line * 60000)
PY

# The window's size as the program last drew it, by its tree.
drawn_size() { [[ "$(tree | awk -F'\t' '$2 == 0 { print $6, $7; exit }')" == "$1 $2" ]]; }
# WIN's size on the screen.
sized() { geometry; [[ "$GEOM_W $GEOM_H" == "$1 $2" ]]; }

# Resizes WIN to W H, waits until it is drawn at that size, and compares
# what it shows with a fresh whole frame: the window unmapped and mapped
# again, which the program answers with one.
resize_and_compare() {
  local name="$1" w="$2" h="$3"
  xdotool windowsize "$WIN" "$w" "$h"
  wait_until "the window at $w × $h" sized "$w" "$h"
  wait_until "a frame at $w × $h" drawn_size "$w" "$h"
  same_as_fresh "$name"
}

# WIN's screenshot NAME, and its fresh redraw NAME-fresh, differ by no more
# than a caret's blink.
same_as_fresh() {
  local name="$1" drawn
  shot "$name" "$WIN"
  drawn="$(frames_of)"
  xdotool windowunmap --sync "$WIN"
  xdotool windowmap --sync "$WIN"
  xdotool windowfocus --sync "$WIN"
  wait_until "a fresh frame" frame_after "$drawn"
  shot "$name-fresh" "$WIN"
  local metric
  metric="$(compare -metric RMSE "$E2E_OUT/$name.png" "$E2E_OUT/$name-fresh.png" null: 2>&1 |
    sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')"
  [[ -n "$metric" ]] || fail "$name.png and its fresh redraw do not compare (sizes differ?)"
  awk -v m="$metric" 'BEGIN { exit !(m <= 0.01) }' ||
    fail "$name.png differs from a fresh whole frame by $metric"
  note "$name.png within $metric of a fresh whole frame"
}
frame_after() { (($(frames_of) > $1)); }

start_tolva code.go
wait_window code.go
# Away from every control, so no hover or tooltip differs between shots.
xdotool mousemove 1599 999
xdotool windowmove --sync "$WIN" 0 0
resize_and_compare start 1600 1000

keys ctrl+grave
wait_node "$(basename "$WORK")" tab  # the terminal's, named after its folder
resize_and_compare dock-shrink 1000 700
resize_and_compare dock-wider 1400 700
resize_and_compare dock-taller 1400 900
resize_and_compare dock-grow 1600 1000
resize_and_compare dock-narrower 1100 1000
keys ctrl+grave
resize_and_compare shrink 900 600
resize_and_compare lower 900 450
resize_and_compare grow 1500 950

# Resized three times while the program is stopped: it finds the sizes
# waiting when it goes on.
kill -STOP "$TOLVA_PID"
xdotool windowsize "$WIN" 1200 800
xdotool windowsize "$WIN" 1000 900
xdotool windowsize "$WIN" 1300 700
kill -CONT "$TOLVA_PID"
wait_until "a frame at 1300 × 700" drawn_size 1300 700
same_as_fresh stopped

# Grown just as a large file opens, the reading keeping the UI thread busy.
(cd "$WORK" && "$E2E_PROGRAM" big.txt > /dev/null 2>&1)
xdotool windowsize "$WIN" 1600 1000
wait_window big.txt
wait_until "a frame at 1600 × 1000" drawn_size 1600 1000
same_as_fresh reading

stop_tolva
check "a sanitizer report" sanitizer_clean
