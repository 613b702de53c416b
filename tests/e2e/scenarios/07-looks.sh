# Scheme and language: a dark scheme picked in the scheme picker paints the
# editor with that scheme's background; Chinese chosen in the settings
# dialog is kept in settings.json and names the menu bar as the Chinese
# catalog does.
# limit: 90
# cost: 25

source_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
scheme=Monokai
# The scheme's background, from its row in the built-in table.
bg="$(awk -F'"' -v n="$scheme" '$2 == n { print $4; exit }' \
  "$source_root/src/app/model/theme/scheme_table.cpp" | tr -d '#' | tr 'A-F' 'a-f')"
[[ "$bg" =~ ^[0-9a-f]{6}$ ]] || fail "no background for $scheme in the scheme table"

# The menu bar's titles, in order, and those a catalog gives them.
menu_titles() { tree | awk -F'\t' '$3 == "menu bar" && $9 == "Menu bar" { d = $2; next }
  d != "" && $2 <= d { d = "" } d != "" && $2 == d + 1 && $3 == "menu item" { print $9 }'; }
catalog_titles() {
  jq -r '.menuFile, .shortcutGroupEdit, .menuFind, .menuView, .menuGoto, .menuProject, .menuWindow' \
    "$source_root/locales/$1.json"
}
menu_reads() { [[ "$(menu_titles)" == "$(catalog_titles "$1")" ]]; }

printf 'int main() { return 0; }\n' > "$WORK/main.cpp"
start_tolva main.cpp
wait_window 'main.cpp'
wait_node main.cpp tab
check "the menu bar does not read as the English catalog" menu_reads en

palette_run 'UI: Select Color Scheme'
panel_pick "$scheme"
wait_gone "Quick panel"

# A point of the editor below its one line, away from the caret and gutter.
wait_node "Code editor" document
read -r ex ey < <(awk -F'\t' '{ printf "%d %d\n", $4 + $6 - 40, $5 + $7 - 40 }' <<< "$NODE")
editor_bg() {
  import -window "$WIN" "$E2E_ROOT/now.png" 2> /dev/null &&
    [[ "$(pixel "$E2E_ROOT/now.png" "$ex" "$ey")" == "$bg" ]]
}
wait_until "the editor to be painted in $scheme's background #$bg" editor_bg
shot dark "$WIN"

keys ctrl+comma
click_node Language select
click_node 简体中文
chosen() { [[ "$(jq -r .language "$CONFIG/settings.json" 2> /dev/null)" == zh-Hans ]]; }
wait_until "settings.json to hold the language zh-Hans" chosen
jq -e --arg s "$scheme" '.dark_theme == $s' "$CONFIG/settings.json" > /dev/null ||
  fail "settings.json does not hold the dark scheme $scheme"
shot settings-zh "$WIN"
keys Escape

wait_until "the menu bar to read as the Chinese catalog" menu_reads zh-Hans
shot menu-zh "$WIN"

stop_tolva
check "a sanitizer report" sanitizer_clean
