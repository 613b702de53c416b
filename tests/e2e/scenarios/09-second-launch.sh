# A second launch hands its file to the running program and ends at once;
# the first window shows the file, and on SIGTERM the program ends with
# status 0 and a session that lists both files.
# limit: 90
# cost: 15

printf 'first\n' > "$WORK/a.txt"
printf 'from the second launch\n' > "$WORK/b.txt"

start_tolva a.txt
first=$TOLVA_PID
wait_window 'a.txt'

start_tolva b.txt:1:6
wait_exit "$TOLVA_PID" 3
[[ "$STATUS" == 0 ]] || fail "the second launch did not end with status 0 within 3 s ($STATUS)"
wait_until "the first window to name b.txt" bash -c "xdotool getwindowname $WIN | grep -q 'b.txt'"
shot second-launch

stop_tolva "$first"
for f in a.txt b.txt; do
  grep -qF "$WORK/$f" "$CONFIG/session.json" || fail "the session does not list $f"
done
check "a sanitizer report" sanitizer_clean
