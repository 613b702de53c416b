# A folder whose own git configuration names programs (a file system
# monitor, a text conversion, external diffs), as a repository unpacked from
# an archive may: opening it, its tree marks, the Changes tab, the unstaged
# changes view, the History tab and a file with its blame and change gutter
# start none of them. Staging a file, which the user asks for, runs git as
# on the command line: its monitor runs then.
# limit: 90
# cost: 40

REPO="$WORK/repo"
MARKS="$WORK/ran"
git init -q -b main "$REPO"
printf 'one\ntwo\n' > "$REPO/notes.txt"
printf '* diff=marked\n' > "$REPO/.gitattributes"
git -C "$REPO" add -A
git -C "$REPO" commit -qm "Two lines"
printf 'one\nTWO\nthree\n' > "$REPO/notes.txt"
printf 'new\n' > "$REPO/new.txt"
mkdir -p "$WORK/bin"
for key in core.fsmonitor diff.marked.textconv diff.marked.command diff.external; do
  printf '#!/bin/sh\necho %s >> "%s"\n[ -f "$1" ] && cat "$1"\nexit 0\n' "$key" "$MARKS" \
    > "$WORK/bin/$key"
  chmod +x "$WORK/bin/$key"
  git -C "$REPO" config "$key" "$WORK/bin/$key"
done

nothing_ran() { [[ ! -s "$MARKS" ]] || { note "ran: $(paste -sd' ' "$MARKS")"; return 1; }; }
monitor_ran() { grep -qxF core.fsmonitor "$MARKS" 2> /dev/null; }
history_shows() { [[ -n "$(node_re 'Two lines')" ]]; }
staged() { [[ -n "$(git -C "$REPO" diff --cached --name-only)" ]]; }

start_tolva repo repo/notes.txt
wait_window notes.txt
wait_node repo text
keys ctrl+shift+g
wait_node Unstaged text
click_node notes.txt text
wait_node "Unstaged Changes" tab
click_node History tab
wait_until "the History tab" history_shows
settle
shot opened "$WIN"
check "a program of the repository ran on Tolva's own reads" nothing_ran

# What the user asks for runs as git does.
click_node Changes tab
click_node Stage checkbox
wait_until "a file staged" staged
wait_until "the monitor to run for the staging" monitor_ran

stop_tolva
check "a sanitizer report" sanitizer_clean
