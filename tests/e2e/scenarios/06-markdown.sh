# Markdown: a folder's README.md (headings, a list, a table, code) opened
# from the side bar and previewed to the side by its command; the window
# then holds two groups, the source in one and its preview in the other,
# and looks as its reference does.
# limit: 60
# cost: 40

mkdir -p "$WORK/notes"
cat > "$WORK/notes/README.md" << 'MD'
# Field notes

A short page with the usual parts.

## List

- first item
- second item with `code`
- third item

## Table

| name  | count |
|-------|------:|
| alpha |     1 |
| beta  |    22 |

## Code

```cpp
int main() { return 0; }
```
MD
cp "$WORK/notes/README.md" "$E2E_ROOT/README.want"

start_tolva notes
wait_window 'untitled'
click_node README.md "tree item"
wait_node README.md tab

palette_run 'Markdown: Open Preview to the Side'
wait_node 'Preview: README.md' tab
preview_x=$NODE_X
wait_node README.md tab
source_x=$NODE_X
# The preview has drawn the source once its list's three bullets show.
three_bullets() { [[ "$(labels text | grep -c '^•$')" == 3 ]]; }
wait_until "the preview to show the list" three_bullets

# Two tab bars side by side, the source's on the left, the preview's on the right.
tab_bars="$(tree | awk -F'\t' '$3 == "tab list" { print $4, $4 + $6 }')"
[[ "$(wc -l <<< "$tab_bars")" == 2 ]] || fail "the window has not two groups: $tab_bars"
read -r l0 l1 r0 r1 < <(sort -n <<< "$tab_bars" | tr '\n' ' ')
((l0 <= source_x && source_x < l1)) || fail "README.md is not in the left group"
((r0 <= preview_x && preview_x < r1)) || fail "the preview is not in the right group"

check "README.md was changed" same_bytes "$WORK/notes/README.md" "$E2E_ROOT/README.want"
wait_node 'Code editor' document
read -r dx dy < <(cut -f4,5 <<< "$NODE")
shot markdown-preview "$WIN"
# The caret blinks at the start of the source's first line. The picture is
# drawn the same on every run; a lost table already differs by 0.02.
E2E_RMSE=0.01 compare_ref markdown-preview "$((dx + 55)),$dy $((dx + 75)),$((dy + 24))"
stop_tolva
check "a sanitizer report" sanitizer_clean
