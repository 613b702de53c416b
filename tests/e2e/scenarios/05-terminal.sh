# The terminal dock: a command typed into the shell writes its file; of two
# printed paths Ctrl+clicked, a device opens nothing (no tab, nothing handed
# to xdg-open, the program alive) and a file opens as a document; `exit`
# closes the terminal's tab and the dock.
# limit: 90
# cost: 55

mkdir -p "$WORK/proj"
start_tolva proj
wait_window untitled
wait_node proj text
keys ctrl+grave
wait_node proj tab  # the terminal's, named after its folder

# The terminal is the one unlabelled text input.
terminal_focused() { node "" "text input" | cut -f8 | grep -q focused; }
wait_until "the terminal to take the keys" terminal_focused
type_text "printf 'ok %s\n' \$((6*7)) > out.txt"
keys Return
printf 'ok 42\n' > "$E2E_ROOT/out.want"
wait_bytes "$WORK/proj/out.txt" "$E2E_ROOT/out.want"

# The screen cleared (by the sequences, as the shell may have no `clear`),
# then the two paths.
type_text "printf '\\033[2J\\033[H/dev/zero\\nout.txt\\n'"
keys Return
# Where the two paths are drawn: the first two of three lines of ink (the
# third is the prompt), as wide as 9 and 7 characters are and narrow beside
# the terminal, which tells them from the command lines still on the screen
# before it is cleared.
read -r TERM_X TERM_Y TERM_W TERM_H < <(node "" "text input" | cut -f4-7)
# The first and last inked column of a line of ink.
line_ends() {
  local top bottom
  read -r top bottom <<< "$1"
  ink_columns "$E2E_OUT/terminal.png" "$((TERM_X + 1))" "$top" "$((TERM_W - 2))" \
    "$((bottom - top + 1))" | awk 'NR == 1 { first = $1 } { last = $2 } END { print first, last }'
}
printed_lines() {
  shot terminal "$WIN" > /dev/null
  mapfile -t ROWS < <(ink_rows "$E2E_OUT/terminal.png" "$((TERM_X + 1))" "$((TERM_Y + 1))" \
    "$((TERM_W - 2))" "$((TERM_H - 2))")
  ((${#ROWS[@]} == 3)) || return 1
  read -r DEVICE_START DEVICE_END < <(line_ends "${ROWS[0]}")
  read -r FILE_START FILE_END < <(line_ends "${ROWS[1]}")
  local device=$((DEVICE_END - DEVICE_START + 1)) file=$((FILE_END - FILE_START + 1))
  ((device < TERM_W / 4 && 100 * file / device >= 70 && 100 * file / device <= 86))
}
wait_until "the printed paths alone on the screen" printed_lines
middle() { awk '{ printf "%d\n", ($1 + $2) / 2 }' <<< "$1"; }

# The file's link, clicked after the device's, proves the clicks reach
# links: the device's line near its end, the file's near its start, far
# enough apart not to make a double click.
ctrl_click_at "$((DEVICE_END - 3))" "$(middle "${ROWS[0]}")"
ctrl_click_at "$((FILE_START + 3))" "$(middle "${ROWS[1]}")"
wait_node out.txt tab
shot links "$WIN"
check "the program ended on a device link" alive
check "a tab for the device" test -z "$(labels tab | grep zero)"
check "xdg-open was asked to open something" test ! -s "$XDG_OPEN_LOG"

click_at "$((TERM_X + TERM_W / 2))" "$((TERM_Y + TERM_H / 2))"
wait_until "the terminal to take the keys again" terminal_focused
type_text "exit"
keys Return
terminal_gone() { [[ -z "$(node proj tab)" && -z "$(node "" "text input")" ]]; }
wait_until "the terminal's tab and the dock to close" terminal_gone
shot closed "$WIN"

stop_tolva
check "a sanitizer report" sanitizer_clean
