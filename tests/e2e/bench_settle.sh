# shellcheck shell=bash
# Start-up and opening measured from outside, the same way for tolva and for
# the peers that are installed (Geany, gedit; scripts/deps does not install
# them: `apt-get install geany gedit`): sourced by bench.sh after lib.sh.
# Each launch gets a fresh configuration and data folder (the font and shader
# caches are shared and warmed by one launch that is not reported); the time
# is from the launch to the screen's last change before a window whose title
# names what was opened has stood unchanged for a second, and the memory is
# the process's peak then (VmHWM). A caret blinking is no change: a screen
# that goes back to the one before it (A, B, A) counts as settled since A
# first showed, else a focused window would never settle.

# Milliseconds from launch to the settled window: SETTLED_MS and SETTLED_KB,
# or SETTLED_MS=never when it did not settle within $1 seconds. Arguments:
# LIMIT TITLE (a pattern) COMMAND…
settle_launch() {
  local limit="$1" title="$2" t0 last now shot="" seen=0 pid deadline
  shift 2
  local fresh
  fresh="$(mktemp -d "$E2E_ROOT/fresh-XXXXXX")"
  mkdir -p "$fresh"/{config,data}
  t0="$(now_ms)"
  (cd "$WORK" && XDG_CONFIG_HOME="$fresh/config" XDG_DATA_HOME="$fresh/data" exec setsid "$@") \
    > /dev/null 2>> "$E2E_OUT/peers.stderr" &
  pid=$!
  E2E_PIDS+=("$pid")
  last="$t0"
  # The screen before the current one, when each of the two first showed, and
  # whether the window was there then (a screen going back to one from
  # before the window, a window mapped again, is no blink).
  local before="" before_at="$t0" before_seen=0 shot_at="$t0" shot_seen=0
  deadline=$((SECONDS + limit))
  SETTLED_MS=never SETTLED_KB=0
  while ((SECONDS < deadline)); do
    local now_shot
    now_shot="$(import -window root rgb:- 2> /dev/null | md5sum)"
    now="$(now_ms)"
    if [[ "$now_shot" != "$shot" ]]; then
      if [[ "$now_shot" == "$before" ]] && ((before_seen && shot_seen)); then
        # A blink: settled since the earlier of the two showed.
        last=$((before_at < shot_at ? before_at : shot_at))
        before="$shot" before_at="$shot_at" shot="$now_shot" shot_at="$last"
      else
        before="$shot" before_at="$shot_at" before_seen=$shot_seen
        shot="$now_shot" shot_at="$now" shot_seen=$seen last="$now"
      fi
    fi
    if ((seen)) && ((now - last >= 1000)); then
      SETTLED_MS=$((last - t0))
      SETTLED_KB="$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status" 2> /dev/null)"
      break
    fi
    ((seen)) || { [[ -n "$(windows_named "$title")" ]] && seen=1; }
  done
  kill -9 -- "-$pid" 2> /dev/null
  wait "$pid" 2> /dev/null
  rm -rf "$fresh"
  return 0
}

# The peers' command lines by name: a new instance that stays in front.
peer_command() {
  case "$1" in
    tolva) echo "$E2E_PROGRAM" ;;
    geany) echo "geany -i" ;;
    gedit) echo "gedit --standalone" ;;
  esac
}

# One line per editor installed: start to a settled empty window, twenty
# 1 MiB files of the line $2, and the 1 GiB file $1 (peak memory over its
# size).
bench_settle() {
  local big="$1" line="$2" twenty=() editors=(tolva) e cmd size
  size="$(stat -c %s "$big")"
  for e in geany gedit; do
    if command -v "$e" > /dev/null; then editors+=("$e"); else say "$e: not installed (apt-get install $e)"; fi
  done
  local one="$WORK/one.go"
  yes "$line" | head -c 1048576 > "$one"
  for i in $(seq -w 1 20); do
    cp "$one" "$WORK/mb$i.go"
    twenty+=("mb$i.go")
  done
  rm -f "$one"
  for e in "${editors[@]}"; do
    read -r -a cmd <<< "$(peer_command "$e")"
    settle_launch 30 "" "${cmd[@]}"  # warms the caches, not reported
    settle_launch 30 "" "${cmd[@]}"
    local empty="$SETTLED_MS ms, peak $((SETTLED_KB / 1024)) MiB"
    settle_launch 60 "mb[0-9]+[.]go" "${cmd[@]}" "${twenty[@]}"
    local files="$SETTLED_MS ms, peak $((SETTLED_KB / 1024)) MiB"
    settle_launch 120 "$(basename "$big")" "${cmd[@]}" "$big"
    local large="$SETTLED_MS ms"
    [[ "$SETTLED_MS" != never ]] &&
      large+=", peak $(awk -v h="$SETTLED_KB" -v s="$size" 'BEGIN { printf "%.2f", h * 1024 / s }')× the file"
    say "$e, settled from outside: empty start $empty; twenty 1 MiB files $files; 1 GiB file $large"
  done
  rm -f "${twenty[@]/#/$WORK/}"
}
