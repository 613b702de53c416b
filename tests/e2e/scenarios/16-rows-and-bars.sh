# The git panel's rows as a user meets them: Stage from the menu of a row
# that was never left-clicked stages that file; a History row opens no menu
# of files.
# limit: 90
# cost: 25

REPO="$WORK/repo"
git init -q -b main "$REPO"
printf 'alpha\n' > "$REPO/a.txt"
printf 'beta\n' > "$REPO/b.txt"
git -C "$REPO" add -A
git -C "$REPO" commit -qm "Two files"
printf 'alpha two\n' > "$REPO/a.txt"
printf 'beta two\n' > "$REPO/b.txt"

staged_names() { git -C "$REPO" diff --cached --name-only | paste -sd' '; }
staged_is() { [[ "$(staged_names)" == "$1" ]]; }
# The node NODE (wait_node's) is not disabled.
enabled() { node_field "$NODE" 8; [[ ",$FIELD," != *",disabled,"* ]]; }
no_file_menu() { [[ -z "$(node "New File" "menu item")" ]]; }

start_tolva repo repo/a.txt
wait_window a.txt
wait_node repo text
keys ctrl+shift+g
wait_node Unstaged text

# The menu of a row nobody clicked acts on that row, outlined meanwhile.
click_node b.txt text 3
wait_node Stage "menu item"
shot row-menu "$WIN"
check "Stage is disabled in the menu of an unselected row" enabled
click_node Stage "menu item"
wait_until "b.txt staged from its menu" staged_is b.txt

# A commit row has no menu of files and folders.
click_node History tab
wait_node "Two files"
click_node "Two files" "" 3
settle
check "a History row opened the side bar's menu of files" no_file_menu
keys Escape

stop_tolva
check "a sanitizer report" sanitizer_clean
