# Panes and tabs: a two-column layout and a tab dragged to the other group;
# a tab dropped beside every bar opens alone in a new window of the same size
# with the tab under the pointer where it was held; a tab dropped on the
# other window's bar moves there and that window takes the focus; the only
# tab of a window moves the window with the pointer and, dropped on the other
# window's bar, merges there as the emptied window closes.
# limit: 300
# cost: 120

for f in alpha beta gamma; do printf '%s\n' "$f" > "$WORK/$f.txt"; done
start_tolva alpha.txt beta.txt gamma.txt
wait_window 'gamma.txt'
one=$WIN

# The program has this many windows.
count_windows() { (($(xdotool search --onlyvisible --pid "$TOLVA_PID" 2> /dev/null | wc -l) == $1)); }
# WIN's tab bars, left to right, one "x y w h" a line.
bars() { tree | awk -F'\t' '$3 == "tab list" { print $4, $5, $6, $7 }'; }
bar_count() { (($(bars | wc -l) == $1)); }
has_tabs() { [[ "$(tab_labels)" == "$1" ]]; }
# A and B differ by at most TOLERANCE (3).
near() { (($1 - $2 <= ${3:-3} && $2 - $1 <= ${3:-3})); }
# The tab labelled LABEL lies within WIN's bar number N (from 1).
tab_in_bar() {
  local tab bar
  tab="$(node "$1" tab)" bar="$(bars | sed -n "${2}p")"
  [[ -n "$tab" && -n "$bar" ]] && awk -F'\t' -v bar="$bar" \
    'BEGIN { split(bar, b, " ") } { exit !($4 >= b[1] && $4 + $6 <= b[1] + b[3]) }' <<< "$tab"
}
# WIN's tab labelled LABEL on the screen: its centre TAB_X, TAB_Y, its left
# and top edges TAB_LEFT, TAB_TOP; WIN's geometry is read too.
tab_on_screen() {
  wait_node "$1" tab
  geometry
  TAB_X=$((GEOM_X + NODE_X)) TAB_Y=$((GEOM_Y + NODE_Y))
  TAB_LEFT=$((GEOM_X + $(cut -f4 <<< "$NODE"))) TAB_TOP=$((GEOM_Y + $(cut -f5 <<< "$NODE")))
}

# Two columns by the layout's command from the palette; every tab stays in
# the first group.
keys ctrl+shift+p
type_text 'Layout: Columns: 2'
keys Return
wait_until "two tab bars" bar_count 2
for f in alpha beta gamma; do tab_in_bar $f.txt 1 || fail "$f.txt is not in the first group"; done
shot columns

# Gamma onto the second group's bar, by way of the first group's editor.
tab_on_screen gamma.txt
read -r bx by _ bh < <(bars | sed -n 2p)
to_x=$((GEOM_X + bx + 150)) to_y=$((GEOM_Y + by + bh / 2))
drag "$TAB_X $TAB_Y" "$TAB_X $((TAB_Y + 80))" "$to_x $((to_y + 80))" "$to_x $to_y"
wait_until "gamma in the second group" tab_in_bar gamma.txt 2
tab_in_bar alpha.txt 1 && tab_in_bar beta.txt 1 || fail "alpha and beta left the first group"
shot gamma-beside

# Beta dropped well below every bar: a window of its own, as large as the
# first, with the tab under the pointer at the point it was held by.
tab_on_screen beta.txt
read -r width height <<< "$GEOM_W $GEOM_H"
grab_x=$((TAB_X - TAB_LEFT)) grab_y=$((TAB_Y - TAB_TOP))
MIDWAY="import -window root '$E2E_OUT/tab-floating.png'" drag "$TAB_X $TAB_Y" "800 520"
wait_until "a window for the torn-off tab" count_windows 2
two="$(xdotool search --onlyvisible --pid "$TOLVA_PID" | grep -vx "$one")"
WIN=$two
wait_until "beta alone in the new window" has_tabs beta.txt
tab_on_screen beta.txt
((GEOM_W == width && GEOM_H == height)) ||
  fail "the new window is ${GEOM_W}x$GEOM_H, not ${width}x$height"
near $((TAB_LEFT + grab_x)) 800 && near $((TAB_TOP + grab_y)) 520 ||
  fail "the torn-off tab's point held lies at $((TAB_LEFT + grab_x)) $((TAB_TOP + grab_y)), not under the pointer"
shot torn-off

# Gamma onto the other window's bar, beyond its tab: moved, shown there, and
# that window focused.
read -r bx by _ bh < <(bars | sed -n 1p)
to_x=$((GEOM_X + bx + 500)) to_y=$((GEOM_Y + by + bh / 2))
WIN=$one
xdotool windowfocus --sync "$one"
tab_on_screen gamma.txt
drag "$TAB_X $TAB_Y" "$TAB_X $((TAB_Y + 80))" "$to_x $((TAB_Y + 80))" "$to_x $to_y"
WIN=$two
wait_until "gamma and beta in the second window" has_tabs "beta.txt gamma.txt"
wait_until "the second window focused" bash -c "[[ \$(xdotool getwindowfocus) == $two ]]"
WIN=$one
wait_until "alpha alone in the first window" has_tabs alpha.txt
shot gamma-moved

# Alpha, the first window's only tab: the window follows the pointer and,
# dropped on the other bar, merges as the emptied window closes.
tab_on_screen alpha.txt
read -r from_x from_y win_x win_y <<< "$TAB_X $TAB_Y $GEOM_X $GEOM_Y"
geometry "$two"
to_x=$((GEOM_X + 900)) to_y=$((GEOM_Y + TAB_Y - win_y))
# The first window has come at least half the pointer's way, and no
# further: SDL's screen position of the pointer, which the window follows,
# may trail the last motions.
following() {
  local pX pY
  eval "$(xdotool getmouselocation --shell | grep -E '^(X|Y)=' | sed 's/^/p/')"
  geometry "$one"
  halfway $((GEOM_X - win_x)) $((pX - from_x)) && halfway $((GEOM_Y - win_y)) $((pY - from_y))
}
# A moved at least half of B's way (B positive) and at most 3 beyond it.
halfway() { ((2 * $1 >= $2 && $1 <= $2 + 3)); }
MIDWAY='wait_until "the window to follow the pointer" following' drag "$TAB_X $TAB_Y" "$to_x $to_y"
wait_until "the emptied window to close" count_windows 1
WIN=$two
wait_until "all three tabs in the second window" has_tabs "alpha.txt beta.txt gamma.txt"
shot merged

stop_tolva "$TOLVA_PID"
check "a sanitizer report" sanitizer_clean
