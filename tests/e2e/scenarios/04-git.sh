# Git through the changes panel, in a repository with a local bare remote: of
# a file's two changed hunks one is staged from its row in the unstaged
# changes view, a message is typed into the commit box and committed with
# Ctrl+Enter; the index is clean, the commit holds that hunk alone, the other
# is still in the worktree; the sync button pushes the commit, and the row's
# checkbox stages the rest.
# limit: 90
# cost: 45

REPO="$WORK/repo"
git init -q --bare "$WORK/origin.git"
git init -q -b main "$REPO"
seq -f 'line %g' 20 > "$REPO/notes.txt"
git -C "$REPO" add notes.txt
git -C "$REPO" commit -qm "Twenty lines"
git -C "$REPO" remote add origin "$WORK/origin.git"
git -C "$REPO" push -q -u origin main
# Two changes far enough apart to make two hunks.
sed -i -e 's/^line 3$/LINE 3/' -e 's/^line 17$/LINE 17/' "$REPO/notes.txt"
seq -f 'line %g' 20 | sed 's/^line 3$/LINE 3/' > "$E2E_ROOT/committed.want"

# Git in DIR prints exactly TEXT (without its last newline) for the ARGS.
git_says() {
  local dir="$1" text="$2"
  shift 2
  [[ "$(git -C "$dir" "$@")" == "$text" ]]
}
ONE_LINE=$'1\t1\tnotes.txt'  # numstat: one line in, one out

start_tolva repo
wait_window untitled
wait_node repo text
keys ctrl+shift+g
wait_node Unstaged text
click_node notes.txt text
wait_node "Unstaged Changes" tab
shot unstaged-view "$WIN"

# The top hunk's Stage button; the commit button then commits the index.
click_node Stage button
wait_node Commit button
wait_until "one hunk staged" git_says "$REPO" "$ONE_LINE" diff --cached --numstat
check "the staged hunk is not the top one" grep -q '^+LINE 3$' <(git -C "$REPO" diff --cached)

click_node "Commit Message"
type_text "Shout the third line"
keys ctrl+Return
wait_until "the commit" git_says "$REPO" "Shout the third line" log -1 --format=%B
shot committed "$WIN"

check "changes staged after the commit" git_says "$REPO" "" diff --cached
stat="$(git -C "$REPO" log -1 --stat --format=%s)"
note "last commit: $stat"
check "the commit's stat does not name notes.txt" grep -qxF ' notes.txt | 2 +-' <<< "$stat"
check "the commit's stat is not one line in, one out" \
  grep -qxF ' 1 file changed, 1 insertion(+), 1 deletion(-)' <<< "$stat"
check "the commit does not hold the top hunk alone" \
  same_bytes <(git -C "$REPO" show HEAD:notes.txt) "$E2E_ROOT/committed.want"
check "the other hunk is not left unstaged" git_says "$REPO" "$ONE_LINE" diff --numstat
check "the unstaged hunk is not the bottom one" grep -q '^+LINE 17$' <(git -C "$REPO" diff)

# One commit ahead of the upstream: the side bar's sync button pushes.
click_node "Git: Push"
wait_until "the push" git_says "$WORK/origin.git" "Shout the third line" log -1 --format=%B main

# The rest of the file staged by its row's checkbox.
click_node Stage checkbox
wait_until "the rest staged" git_says "$REPO" "" diff
check "the staged rest is not the bottom hunk" git_says "$REPO" "$ONE_LINE" diff --cached --numstat

stop_tolva
check "a sanitizer report" sanitizer_clean
