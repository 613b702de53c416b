# The git panel's rows and the find bar as a user meets them: Stage from the
# menu of a row that was never left-clicked stages that file; a History row
# opens no menu of files; in the find bar Tab takes the typing to the
# replace field, through the bar's buttons; in a comparison Ctrl+F gives the
# find field the keyboard, and the side-by-side bar fits its side.
# limit: 120
# cost: 40

REPO="$WORK/repo"
git init -q -b main "$REPO"
printf 'alpha\n' > "$REPO/a.txt"
printf 'beta\n' > "$REPO/b.txt"
git -C "$REPO" add -A
git -C "$REPO" commit -qm "Two files"
printf 'alpha two\n' > "$REPO/a.txt"
printf 'beta two\n' > "$REPO/b.txt"
seq -f 'line %g' 300 > "$WORK/long.txt"

staged_names() { git -C "$REPO" diff --cached --name-only | paste -sd' '; }
staged_is() { [[ "$(staged_names)" == "$1" ]]; }
# The node NODE (wait_node's) is not disabled.
enabled() { node_field "$NODE" 8; [[ ",$FIELD," != *",disabled,"* ]]; }
# The text field labelled LABEL holds TEXT.
field_is() { look_node "$1" "text input"; node_field "$LOOK" 10; [[ "$FIELD" == "$2" ]]; }
doc_is() { look_node "Code editor" document; node_field "$LOOK" 10; [[ "$FIELD" == "$1" ]] || { note "document: $FIELD"; return 1; }; }
no_file_menu() { [[ -z "$(node "New File" "menu item")" ]]; }

start_tolva repo long.txt repo/a.txt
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
click_node Changes tab

# Tab takes the typing from the find field to the replace field, through
# the bar's buttons, and Shift+Tab back; the document keeps its text.
click_node "a.txt" tab
wait_state "a.txt" selected tab
keys ctrl+h
wait_state Find focused "text input"
type_text "two"
keys Tab
wait_state Find focused button
keys Tab Tab Tab Tab
wait_state Replace focused "text input"
type_text "three"
wait_until "the replacement typed" field_is Replace three
check "the find field took the replacement" field_is Find two
keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
wait_state Find focused "text input"
check "Tab edited the document" doc_is 'alpha two\n'
shot find-tab "$WIN"
keys Escape

# In a comparison Ctrl+F gives the find field the keyboard: a word only the
# new side has, typed and entered, is found far down.
click_node long.txt tab
wait_state long.txt selected tab
keys ctrl+End
type_text " zebra"
keys ctrl+Home
palette_run "Compare: Show Unsaved Changes"
wait_node "long.txt: Unsaved Changes" tab
keys ctrl+f
wait_state Find focused "text input"
type_text "zebra"
wait_until "the word typed into the find field" field_is Find zebra
keys Return
counted() { [[ -n "$(node "1 of 1")" ]]; }
wait_until "the comparison's find bar to count the match" counted
shot comparison-find "$WIN"

# Side by side, the bar fits the side it lies over.
click_node Unified
wait_node "Side by Side" "menu item"
click_node "Side by Side" "menu item"
keys ctrl+f
wait_state Find focused "text input"
geometry
# The node labelled LABEL (of ROLE) ends inside the window.
inside() { look_node "$1" "$2"; local _ x w; IFS=$'\t' read -r _ _ _ x _ w _ <<< "$LOOK"; ((x + w <= GEOM_W)); }
check "the side-by-side find bar's close button is cut off" inside Close button
shot side-by-side-find "$WIN"

stop_tolva
check "a sanitizer report" sanitizer_clean
