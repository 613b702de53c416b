# vttest in the terminal dock, maximised (wider than 80 columns and taller
# than 24 rows), as xterm shows it: menu 1's first screen is a closed frame
# of *'s and +'s, its bottom row as wide as its top; after menu 1, menu 2's
# wrap-around test is three full lines of *'s. Skipped without vttest
# (scripts/deps installs it).
# limit: 120
# cost: 30

if ! command -v vttest > /dev/null; then
  note "vttest is not installed: skipped"
  exit 0
fi
mkdir -p "$WORK/proj"
start_tolva proj
wait_window untitled
wait_node proj text
keys ctrl+grave
wait_node proj tab
terminal_focused() { node "" "text input" | cut -f8 | grep -q focused; }
wait_until "the terminal to take the keys" terminal_focused
click_node "Maximize Terminal" button
terminal_tall() {
  read -r TERM_X TERM_Y TERM_W TERM_H < <(node "" "text input" | cut -f4-7)
  ((TERM_H > 500))
}
wait_until "the terminal maximised" terminal_tall

# The bands of ink of the terminal's lines, and a band's first and last
# inked column.
terminal_lines() {
  shot "$1" "$WIN" > /dev/null
  mapfile -t ROWS < <(ink_rows "$E2E_OUT/$1.png" "$((TERM_X + 1))" "$((TERM_Y + 1))" \
    "$((TERM_W - 2))" "$((TERM_H - 2))")
}
line_ends() {
  local top bottom
  read -r top bottom <<< "$1"
  ink_columns "$E2E_OUT/$2.png" "$((TERM_X + 1))" "$top" "$((TERM_W - 2))" \
    "$((bottom - top + 1))" | awk 'NR == 1 { first = $1 } { last = $2 } END { print first, last }'
}

type_text "vttest"
keys Return
menu_shown() { terminal_lines menu && ((${#ROWS[@]} >= 15)); }
wait_until "vttest's menu" menu_shown
type_text "1"
keys Return

# 24 lines, the frame's, all beginning and ending together: the rows of *'s,
# the rows of +'s inside them (between a * at each end), and the sides.
frame_closed() {
  terminal_lines menu1
  ((${#ROWS[@]} == 24)) || return 1
  local top row
  top="$(line_ends "${ROWS[0]}" menu1)"
  for row in 1 12 22 23; do
    [[ "$(line_ends "${ROWS[$row]}" menu1)" == "$top" ]] || return 1
  done
}
wait_until "menu 1's closed frame" frame_closed
note "frame of ${#ROWS[@]} lines"

# Through menu 1's six screens back to the main menu, then menu 2. One
# Return a screen, each once the screen before is drawn and still: vttest
# empties its input before it waits, so a Return typed ahead can be lost.
screen_look() {
  shot step "$WIN" > /dev/null
  identify -format '%#' "$E2E_OUT/step.png"
}
next_screen() {
  local now
  now="$(screen_look)"
  [[ "$now" != "$SEEN" ]] && SEEN="$now"
}
SEEN="$(screen_look)"
for _ in 1 2 3 4 5 6; do
  keys Return
  wait_until "vttest's next screen" next_screen
done
wait_until "vttest's menu again" menu_shown
type_text "2"
keys Return
three_full_lines() {
  terminal_lines menu2
  ((${#ROWS[@]} >= 7)) || return 1
  local first second third
  first="$(line_ends "${ROWS[0]}" menu2)"
  second="$(line_ends "${ROWS[1]}" menu2)"
  third="$(line_ends "${ROWS[2]}" menu2)"
  [[ "$first" == "$second" && "$second" == "$third" ]]
}
wait_until "menu 2's three full lines of *'s" three_full_lines

stop_tolva
check "a sanitizer report" sanitizer_clean
