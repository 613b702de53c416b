# Crash and restore: unsaved text in an edited file and in a new one is in
# the session before the program is killed with SIGKILL; started again, both
# tabs come back with their text (saved, the bytes on disk are exact), and
# no temporary file is left anywhere. A restored tab without unsaved text
# loads while the window shows, and keys typed meanwhile wait for its text.
# limit: 90
# cost: 25

printf 'original line\n' > "$WORK/kept.txt"

start_tolva kept.txt
wait_window 'kept.txt'
type_text 'edited-before-the-crash '
keys ctrl+n
wait_until "a new tab in front" bash -c "! xdotool getwindowname $WIN | grep -q 'kept.txt'"
type_text 'new-before-the-crash'

# Only what the session holds can come back.
in_session() { grep -qF "$1" "$CONFIG/session.json" 2> /dev/null; }
wait_until "the session to hold the edit" in_session 'edited-before-the-crash '
wait_until "the session to hold the new text" in_session 'new-before-the-crash'
kill_tolva

start_tolva
wait_window 'kept.txt|untitled'
has_tabs() { [[ "$(tab_labels)" == "kept.txt untitled" ]]; }
wait_until "both tabs back" has_tabs
shows() { [[ "$(document_text)" == "$(e2e_escape "$1")" ]]; }
wait_until "the new tab's text" shows 'new-before-the-crash'
shot restored

# The new tab: saved through the file dialog, under a name of our choice.
printf '%s\n' "$WORK/fresh.txt" >> "$ZENITY_QUEUE"
keys ctrl+s
printf 'new-before-the-crash' > "$E2E_ROOT/fresh.want"
wait_bytes "$WORK/fresh.txt" "$E2E_ROOT/fresh.want"

# The edited file: its own tab, saved in place.
click_node kept.txt tab
wait_until "the edited text" shows $'edited-before-the-crash original line\n'
keys ctrl+s
printf 'edited-before-the-crash original line\n' > "$E2E_ROOT/kept.want"
wait_bytes "$WORK/kept.txt" "$E2E_ROOT/kept.want"
shot saved

left="$(find "$E2E_ROOT" -name '.tolva-*')"
[[ -z "$left" ]] || fail "temporary files left behind: $left"
stop_tolva

# A restored tab without unsaved text shows at once and loads; what is typed
# meanwhile waits for its text and lands at its caret, never in an empty
# stand-in.
yes 'a line of the large file' | head -c 48000000 > "$WORK/large.txt"
start_tolva large.txt
wait_window 'large.txt'
stop_tolva
start_tolva
wait_window 'large.txt'
type_text 'typed-first '
starts_typed() { [[ "$(document_text)" == "typed-first a line of the large file"* ]]; }
wait_until "the keys typed while loading at the start of the text" starts_typed
shot typed-while-loading

stop_tolva
check "a sanitizer report" sanitizer_clean
