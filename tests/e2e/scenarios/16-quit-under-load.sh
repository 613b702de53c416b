# Ending the program while its background work is under way, on a loaded
# machine: each run opens a project (a git repository of a few thousand
# files) and a file whose folder another program keeps rewriting, so the
# document and folder watches keep handing work back; starts a find in files;
# and is ended at a random moment by SIGTERM, by the desktop's quit (SIGINT,
# which SDL turns into the same request) or by closing its last window. Every
# run ends with status 0, no sanitizer report and the session written.
# E2E_QUIT_RUNS sets the number of runs, E2E_LOAD the busy loops beside them
# (one per two processors by default), E2E_SEED replays the random moments.
# limit: 240
# cost: 90

runs=${E2E_QUIT_RUNS:-24}
load=${E2E_LOAD:-$((($(nproc) + 1) / 2))}
seed=${E2E_SEED:-$((SECONDS + $$))}
RANDOM=$seed
note "$runs runs beside $load busy loops, E2E_SEED=$seed"

P="$WORK/proj"
mkdir -p "$P/src"
python3 - "$P" << 'PY'
import os, sys
root = sys.argv[1]
line = "".join(f"word{i} " for i in range(12)) + "\n"
for d in range(40):
    folder = os.path.join(root, f"part{d:02}")
    os.makedirs(folder)
    for f in range(100):
        with open(os.path.join(folder, f"file{f:03}.txt"), "w") as out:
            out.write(line * 60)
PY
printf 'watched\n' > "$P/src/watched.txt"
git -C "$P" init -q && git -C "$P" add -A && git -C "$P" commit -qm files

# The folder of the open file changes every 20 ms, so its watch always has
# something to hand back; busy loops load the processors.
setsid bash -c 'while :; do printf "%s\n" "$RANDOM" > "$1"; sleep 0.02; done' _ \
  "$P/src/churn.txt" &
E2E_PIDS+=($!)
for ((i = 0; i < load; i++)); do
  setsid bash -c 'while :; do :; done' &
  E2E_PIDS+=($!)
done

# A pause of up to MS milliseconds, drawn from the seed.
random_nap() { nap "$(printf '0.%03d' $((RANDOM % $1)))"; }

ways=(TERM INT close)
for ((run = 1; run <= runs; run++)); do
  way=${ways[run % 3]}
  rm -f "$CONFIG/session.json"
  start_tolva "$P" "$P/src/watched.txt"
  wait_window watched.txt
  # Ended at once (the git read and the watches starting), while the find
  # bar opens, or while the search runs.
  moment=$((RANDOM % 3))
  if ((moment > 0)); then
    keys ctrl+shift+f
    wait_node "Find" "text input"
    if ((moment > 1)); then
      type_text word7
      keys Return
    fi
  fi
  random_nap 600
  note "run $run: ended by $way at moment $moment"
  case "$way" in
    close) keys ctrl+shift+w ;;
    *) kill "-$way" "$TOLVA_PID" ;;
  esac
  wait_exit "$TOLVA_PID" 60
  [[ "$STATUS" == 0 ]] || fail "run $run ended by $way with status $STATUS"
  check "a sanitizer report after run $run" sanitizer_clean
  grep -qF watched.txt "$CONFIG/session.json" 2> /dev/null ||
    fail "run $run ended by $way without writing the session"
done
