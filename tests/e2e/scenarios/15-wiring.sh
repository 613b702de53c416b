# What only the program's own wiring reaches, and keys that belong to the
# find bar: "Open Folder…" when the dialog program fails (the window's path
# prompt), Quick Switch Project back to that folder and to a project file,
# Close Other Tabs on a Markdown preview (its source stays), Ctrl+F and F3 in
# a comparison tab, Tab in the find bar (the replace field, the text
# untouched), and Ctrl keys that no table binds (they type nothing).
# limit: 180
# cost: 60

mkdir -p "$WORK/alpha" "$WORK/beta"
printf 'alpha file\n' > "$WORK/alpha/a.txt"
printf '# Notes\n\nsome text\n' > "$WORK/beta/README.md"
printf 'one needle\ntwo needle\n' > "$WORK/beta/other.txt"

# The dialog program fails as one that cannot show itself does: every file
# and folder dialog falls back to the quick panel's path prompt. (A zenity
# installed on the machine stays on the path, so it cannot simply be left
# out.)
cat > "$E2E_ROOT/bin/zenity" << EOF
#!/usr/bin/env bash
printf '%s\n' "\$*" >> "$E2E_OUT/zenity.log"
echo "cannot open display" >&2
exit 255
EOF
chmod +x "$E2E_ROOT/bin/zenity"

editor_holds() { [[ "$(value_of "Code editor")" == "$1" ]]; }
tree_shows() { [[ -n "$(node "$1" "tree item")" ]]; }
no_tree_row() { ! tree_shows "$1"; }

start_tolva "$WORK/beta/other.txt" "$WORK/beta/README.md"
wait_window README.md

# Open Folder: the prompt takes a typed path and the folder joins the tree.
# (xdotool types no "…": the row is picked by the rest of its caption.)
keys ctrl+shift+p
wait_state "Quick panel" focused
type_text "File: Open Folder"
wait_node "File: Open Folder…" "list item"
keys Return
wait_until "the folder prompt" value_is "Quick panel" ""
wait_state "Quick panel" focused
type_text "$WORK/alpha"
wait_until "the prompt to hold the path" value_is "Quick panel" "$WORK/alpha"
keys Return
wait_until "alpha in the tree" tree_shows alpha
check "the dialog program was tried first" test -s "$E2E_OUT/zenity.log"

# Quick Switch Project lists the folder just opened; choosing it brings it
# back into the window it left.
palette_run "Project: Close Project"
wait_until "the tree to lose alpha" no_tree_row alpha
keys ctrl+alt+p
wait_state "Quick panel" focused
wait_node alpha "list item"
keys Return
wait_until "alpha back in the tree" tree_shows alpha
shot switched "$WIN"

# A project file opened through the window's prompt is listed too; chosen
# once its window has closed it, the file is read again and its folder comes
# back.
printf '{"folders": [{"path": "%s"}]}\n' "$WORK/alpha" > "$WORK/work.rivoruv-project"
palette_run "Project: Close Project"
wait_until "the tree to lose alpha" no_tree_row alpha
keys ctrl+shift+p
wait_state "Quick panel" focused
type_text "Project: Open Project"
wait_node "Project: Open Project…" "list item"
keys Return
wait_until "the project prompt" value_is "Quick panel" ""
wait_state "Quick panel" focused
type_text "$WORK/work.rivoruv-project"
wait_until "the prompt to hold the path" value_is "Quick panel" "$WORK/work.rivoruv-project"
keys Return
wait_until "the project's folder in the tree" tree_shows alpha
palette_run "Project: Close Project"
wait_until "the tree to lose alpha" no_tree_row alpha
keys ctrl+alt+p
wait_state "Quick panel" focused
type_text work
wait_node work "list item"
keys Return
wait_until "the project's folder back in the tree" tree_shows alpha

# Close Other Tabs on a preview keeps its source, and so the preview.
click_node README.md tab
palette_run "Markdown: Open Preview"
wait_node "Preview: README.md" tab
click_at "$NODE_X" "$NODE_Y" 3
wait_node "Close Other Tabs"
# The tab the menu is for is outlined while it is open.
shot tab-menu "$WIN"
click_node "Close Other Tabs"
kept() { [[ "$(tab_labels)" == "Preview: README.md README.md" ]]; }
wait_until "the preview and its source to be the tabs left" kept
shot others-closed "$WIN"

# The find bar: Tab moves from the query through the buttons to the
# replacement and back and types nothing; Ctrl keys no table binds type nothing either.
keys ctrl+o
wait_until "the open prompt" value_is "Quick panel" ""
type_text "$WORK/beta/other.txt"
keys Return
wait_node other.txt tab
wait_until "other.txt shown" editor_holds 'one needle\ntwo needle\n'
keys ctrl+h
wait_state Find focused "text input"
type_text needle
query_is() { [[ "$(node Find "text input" | cut -f10)" == "$1" ]]; }
wait_until "the query typed" query_is needle
keys Tab
wait_state Find focused button
keys Tab Tab Tab Tab
wait_state Replace focused "text input"
keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
wait_state Find focused "text input"
keys Escape
keys ctrl+Home ctrl+0 ctrl+9 ctrl+apostrophe ctrl+period
type_text "x"
wait_until "only the x typed" editor_holds 'xone needle\ntwo needle\n'

# Find in the comparison of the unsaved changes: Ctrl+F opens its bar on
# the window's query, which finds both lines; F3 steps to the other.
palette_run "Compare: Show Unsaved Changes"
wait_node "other.txt: Unsaved Changes" tab
keys ctrl+f
counter() { tree | awk -F'\t' '$9 ~ /^[12] of 2$/ { print $9; exit }'; }
has_counter() { [[ -n "$(counter)" ]]; }
wait_until "the comparison's find bar to count two matches" has_counter
first="$(counter)"
moved_on() { [[ -n "$(counter)" && "$(counter)" != "$first" ]]; }
keys F3
wait_until "F3 to step to the other match" moved_on
shot comparison-find "$WIN"

check "the program is alive" alive
check "other.txt is unchanged on disk" test "$(cat "$WORK/beta/other.txt")" = $'one needle\ntwo needle'
stop_tolva
check "a sanitizer report" sanitizer_clean
