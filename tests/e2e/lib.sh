# What every scenario shares; sourced by tests/e2e/run before the scenario,
# in a bash of its own with E2E_NAME, E2E_OUT (this scenario's folder for
# screenshots and logs), E2E_PROGRAM, E2E_COMMAND_LIST, E2E_KEEP_MODULES,
# E2E_REFERENCE and E2E_UPDATE set. A scenario is a plain script: it fails with `fail` (or any
# failing `check`), and everything it started is ended when it exits.
set -uo pipefail

E2E_PATIENCE=${E2E_PATIENCE:-20}  # seconds any wait waits before failing
E2E_TICK=0.03                     # seconds between two looks of a wait

# Sleeps TICK seconds (E2E_TICK by default) without a process: a read that
# times out on a pipe nothing writes to.
exec {E2E_NAP_FD}<> <(:)
nap() { read -rt "${1:-$E2E_TICK}" -u "$E2E_NAP_FD" _ || :; }
E2E_RMSE=${E2E_RMSE:-0.03}        # the normalised difference a reference allows

fail() {
  echo "FAIL [$E2E_NAME]: $*" >&2
  exit 1
}

# Runs the command and fails with the description when it fails.
check() {
  local what="$1"
  shift
  "$@" || fail "$what"
}

note() { echo "[$E2E_NAME] $*"; }

# --- The sandbox -----------------------------------------------------------

E2E_ROOT="$(mktemp -d /tmp/tolva-e2e-XXXXXX)"
WORK="$E2E_ROOT/work"
mkdir -p "$WORK" "$E2E_ROOT"/{home,config,data,cache,run,bin}
chmod 0700 "$E2E_ROOT/run"
export HOME="$E2E_ROOT/home" XDG_CONFIG_HOME="$E2E_ROOT/config" XDG_DATA_HOME="$E2E_ROOT/data"
export XDG_CACHE_HOME="$E2E_ROOT/cache" XDG_RUNTIME_DIR="$E2E_ROOT/run"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY XDG_SESSION_TYPE
export SDL_VIDEODRIVER=x11 LANG=C.UTF-8 LC_ALL=C.UTF-8
CONFIG="$XDG_CONFIG_HOME/tolva"
E2E_LOG_DIR="$E2E_OUT/e2e"
FRAMES="$E2E_LOG_DIR/frames.log"

# Git with no configuration but a fixed identity.
: > "$E2E_ROOT/gitconfig"
export GIT_CONFIG_GLOBAL="$E2E_ROOT/gitconfig" GIT_CONFIG_NOSYSTEM=1
export GIT_AUTHOR_NAME="E2E Tester" GIT_AUTHOR_EMAIL="e2e@example.com"
export GIT_COMMITTER_NAME="E2E Tester" GIT_COMMITTER_EMAIL="e2e@example.com"

# Stand-ins on the path: zenity answers from a queue (one answer per line,
# each dialog takes the first; an empty queue cancels), xdg-open records
# what it was asked to open.
ZENITY_QUEUE="$E2E_ROOT/zenity.queue"
XDG_OPEN_LOG="$E2E_OUT/xdg-open.log"
: > "$ZENITY_QUEUE"
cat > "$E2E_ROOT/bin/zenity" << EOF
#!/usr/bin/env bash
printf '%s\n' "\$*" >> "$E2E_OUT/zenity.log"
answer="\$(head -n 1 "$ZENITY_QUEUE")"
[[ -s "$ZENITY_QUEUE" ]] || exit 1
sed -i 1d "$ZENITY_QUEUE"
printf '%s\n' "\$answer"
EOF
cat > "$E2E_ROOT/bin/xdg-open" << EOF
#!/usr/bin/env bash
printf '%s\n' "\$*" >> "$XDG_OPEN_LOG"
EOF
chmod +x "$E2E_ROOT/bin/zenity" "$E2E_ROOT/bin/xdg-open"
export PATH="$E2E_ROOT/bin:$PATH"

# The sanitizers write their reports apart, so a scenario can ask that none
# was written.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:log_path=$E2E_OUT/sanitizer:verify_asan_link_order=0:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$E2E_OUT/sanitizer"
export LSAN_OPTIONS="suppressions=$E2E_SUPPRESSIONS:print_suppressions=0"

# An X server of our own, no window manager.
exec 7> "$E2E_ROOT/display"
Xvfb -displayfd 7 -screen 0 1600x1000x24 -nolisten tcp > "$E2E_OUT/xvfb.log" 2>&1 &
E2E_XVFB=$!
exec 7>&-
E2E_STARTED=$((SECONDS + E2E_PATIENCE))
until [[ -s "$E2E_ROOT/display" ]] || ((SECONDS > E2E_STARTED)); do nap; done
[[ -s "$E2E_ROOT/display" ]] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$E2E_ROOT/display")"
# Once the number is out a client may still be refused for a moment on a
# busy machine: the program starts only when the server answers one.
until xdotool getdisplaygeometry > /dev/null 2>&1 || ((SECONDS > E2E_STARTED)); do
  nap
done

E2E_PIDS=()
E2E_SHELL=$BASHPID
e2e_cleanup() {
  local status=$?
  # Only the scenario's own shell ends what it started.
  ((BASHPID == E2E_SHELL)) || exit "$status"
  if ((status != 0)) && ((${#E2E_PIDS[@]})); then
    import -window root "$E2E_OUT/failure.png" 2> /dev/null
  fi
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill -9 -- "-$pid" 2> /dev/null; done
  [[ -n "${E2E_LOOK_PID:-}" ]] && kill "$E2E_LOOK_PID" 2> /dev/null
  kill "$E2E_XVFB" 2> /dev/null
  wait 2> /dev/null
  rm -rf "$E2E_ROOT"
  exit "$status"
}
trap e2e_cleanup EXIT
trap 'exit 143' TERM INT

# --- The desktop's accessibility bus ----------------------------------------

# A session bus of the scenario's own with the desktop's accessibility switch
# on, as a screen reader's desktop has it: the switch starts the
# accessibility bus's launcher (at-spi2-core), and the program started after
# this finds both.
start_access_bus() {
  exec 8> "$E2E_ROOT/bus"
  setsid dbus-daemon --session --nofork --print-address=8 > "$E2E_OUT/dbus.log" 2>&1 &
  E2E_PIDS+=("$!")
  exec 8>&-
  poll "$E2E_PATIENCE" test -s "$E2E_ROOT/bus" || fail "the session bus did not start"
  export DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$E2E_ROOT/bus")" GSETTINGS_BACKEND=memory
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
    variant:boolean:true > /dev/null || fail "the accessibility switch did not turn on"
}

# --- The program -------------------------------------------------------------

# Starts the program in WORK with the arguments, in a session of its own;
# TOLVA_PID is its process id (and group).
start_tolva() {
  mkdir -p "$E2E_LOG_DIR"
  local preload=""
  [[ -f "$E2E_KEEP_MODULES" ]] && preload="$E2E_KEEP_MODULES"
  local attempt errors
  for attempt in 1 2; do
    errors=$({ wc -l < "$E2E_OUT/tolva.stderr"; } 2> /dev/null || echo 0)
    (cd "$WORK" && LD_PRELOAD="$preload" exec setsid "$E2E_PROGRAM" --e2e="$E2E_LOG_DIR" "$@") \
      >> "$E2E_OUT/tolva.stdout" 2>> "$E2E_OUT/tolva.stderr" &
    TOLVA_PID=$!
    E2E_PIDS+=("$TOLVA_PID")
    # A fresh Xvfb on a busy machine has once refused the program's first
    # connection after answering xdotool's: then the program ends at once
    # without a window, and is started again, once.
    refused_at_start "$errors" || return 0
    note "the X server refused the program's first connection; starting it again"
  done
}

# Whether the program just started ended at once, unable to reach the X
# server (its standard error past line ERRORS says so).
refused_at_start() {
  local errors="$1" deadline=$((SECONDS + E2E_PATIENCE)) frames
  frames=$(frame_count)
  while ((SECONDS <= deadline)); do
    if ! kill -0 "$TOLVA_PID" 2> /dev/null; then
      local said
      said=$(tail -n +"$((errors + 1))" "$E2E_OUT/tolva.stderr" 2> /dev/null)
      [[ "$said" == *"cannot start the window system"* ]]
      return
    fi
    (($(frame_count) > frames)) && return 1
    nap
  done
  return 1
}

# --- Looks at the --e2e log ------------------------------------------------

# One process reads the log for the whole scenario (tests/e2e/frame_look.cpp):
# a question goes to it and its answer lands in LOOK, and no look spawns a
# process. Started with the library (look_start, at its end), so that looks
# made in subshells share it.
LOOK_ANSWER="$E2E_ROOT/look.answer"
look_start() {
  [[ -x "${E2E_FRAME_LOOK:-}" ]] || fail "no frame look tool at ${E2E_FRAME_LOOK:-}"
  coproc LOOK_PROC { exec "$E2E_FRAME_LOOK" "$FRAMES" "$LOOK_ANSWER"; }
  # Numbered copies: a coprocess's own descriptors are closed in subshells.
  exec {LOOK_TO}>&"${LOOK_PROC[1]}" {LOOK_FROM}<&"${LOOK_PROC[0]}"
  E2E_LOOK_PID=$LOOK_PROC_PID
}
look() {
  local IFS=$'\t' said
  printf '%s\n' "$*" >&"$LOOK_TO"
  read -r said <&"$LOOK_FROM" && [[ "$said" == ok ]] || fail "the frame look tool stopped"
  LOOK="$(< "$LOOK_ANSWER")"
}

# How many frames of any window the log holds.
frame_count() { look frames ""; printf '%s\n' "$LOOK"; }

# Waits for the process to end; STATUS is its exit status, or "alive".
wait_exit() {
  local pid="$1" patience="${2:-$E2E_PATIENCE}"
  STATUS=alive
  local deadline=$((SECONDS + patience))
  while ((SECONDS <= deadline)); do
    if ! kill -0 "$pid" 2> /dev/null; then
      wait "$pid"
      STATUS=$?
      return 0
    fi
    nap
  done
}

# Asks the program to end as a desktop would and requires status 0.
stop_tolva() {
  local pid="${1:-$TOLVA_PID}"
  kill -TERM "$pid"
  wait_exit "$pid"
  [[ "$STATUS" == 0 ]] || fail "the program ended with status $STATUS on SIGTERM"
}

# Ends the program's group at once, as a crash would.
kill_tolva() {
  local pid="${1:-$TOLVA_PID}"
  kill -9 -- "-$pid" 2> /dev/null
  wait "$pid" 2> /dev/null
  return 0
}

alive() { kill -0 "${1:-$TOLVA_PID}" 2> /dev/null; }

# No sanitizer has written a report.
sanitizer_clean() {
  local f
  for f in "$E2E_OUT"/sanitizer.*; do
    [[ -s "$f" ]] && { echo "sanitizer report $f:" >&2; head -n 60 "$f" >&2; return 1; }
  done
  return 0
}

# --- Waiting -----------------------------------------------------------------

# Runs the command until it succeeds, for at most the seconds given;
# fails (returns 1) when it never did.
poll() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    nap
  done
}

# Runs the command until it succeeds; fails the scenario with the
# description after E2E_PATIENCE seconds.
wait_until() {
  local what="$1"
  shift
  poll "$E2E_PATIENCE" "$@" || fail "waited ${E2E_PATIENCE} s for: $what"
}

# The file holds exactly the bytes of the expected file.
same_bytes() { cmp -s "$1" "$2"; }
wait_bytes() { wait_until "$1 to hold the bytes of $2" same_bytes "$1" "$2"; }

# A visible window whose title matches the pattern; sets WIN to its id.
# Looked for by our own loop: xdotool's --sync looks only twice a second.
wait_window() {
  poll "$E2E_PATIENCE" window_shown "$1" || fail "no window titled like '$1'"
  xdotool windowfocus --sync "$WIN" 2> /dev/null
  return 0
}

# The ids of the visible windows whose title matches, one per line.
windows_named() { xdotool search --onlyvisible --name "$1" 2> /dev/null; }

# A visible window's title matches; sets WIN to the first such window.
window_shown() { WIN="$(windows_named "$1" | head -n 1)" && [[ -n "$WIN" ]]; }

title_of() { xdotool getwindowname "${1:-$WIN}"; }

# Two equal reads of the screen 200 ms apart (a caret blink between
# them just takes another pair).
settle() { "$E2E_SCREEN_SETTLE" 200 10000; }

# --- Keys, text and the pointer ---------------------------------------------

# A key pressed again comes 4 ms after its release: SDL takes a press within
# 2 ms of the same key's release for the keyboard's own repeat.
keys() { xdotool key --delay 8 "$@"; }
type_text() { xdotool type --delay 40 -- "$1"; }

# Clicks at a point of WIN, in its own coordinates (button 1 unless given).
click_at() { xdotool mousemove --window "$WIN" "$1" "$2" click "${3:-1}"; }

# The window's position on the screen and size: GEOM_X, GEOM_Y, GEOM_W, GEOM_H.
geometry() {
  # Its every line is NAME=number.
  local WINDOW X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "${1:-$WIN}")"
  GEOM_X=$X GEOM_Y=$Y GEOM_W=$WIDTH GEOM_H=$HEIGHT
}

# How many frames the window (WIN by default) has drawn, by the --e2e log.
frames_of() { look frames "${1:-$WIN}"; printf '%s\n' "$LOOK"; }

# The window has drawn more than N frames or no longer lies at X Y.
drew_or_moved() {
  (($(frames_of "$1") > $2)) && return 0
  geometry "$1" 2> /dev/null
  [[ "$GEOM_X $GEOM_Y" != "$3 $4" ]]
}

# A drag with button 1 as a hand makes it, from WIN: pressed at the first
# screen point "X Y", moved through each further point in steps of about 40
# pixels by the pointer device itself (a warp would leave the program's idea
# of where the pointer is on the screen behind), each step waited for until
# WIN has drawn a frame or moved, then released at the last. MIDWAY, when
# set, is a command run before the last step. Each step waits for a frame
# of the sanitizer build's software rendering, so the steps are no shorter
# than a hand's motion between two frames needs.
drag() {
  local win="$WIN" x y tx ty fx fy dx dy steps i n nx ny drawn
  read -r x y <<< "$1"
  shift
  xdotool mousemove "$x" "$y" mousedown 1
  for ((n = 1; n <= $#; n++)); do
    read -r tx ty <<< "${!n}"
    fx=$x fy=$y
    dx=$((tx - fx)) dy=$((ty - fy))
    steps=$(((${dx#-} > ${dy#-} ? ${dx#-} : ${dy#-}) / 40 + 1))
    for ((i = 1; i <= steps; i++)); do
      ((n == $# && i == steps)) && [[ -n "${MIDWAY:-}" ]] && eval "$MIDWAY"
      nx=$((fx + dx * i / steps)) ny=$((fy + dy * i / steps))
      drawn="$(frames_of "$win")"
      geometry "$win"
      xdotool mousemove_relative -- $((nx - x)) $((ny - y))
      x=$nx y=$ny
      wait_until "the drag to reach $x $y" drew_or_moved "$win" "$drawn" "$GEOM_X" "$GEOM_Y"
    done
  done
  xdotool mouseup 1
}

# Clicks at a point of WIN with Ctrl held, as links are followed.
ctrl_click_at() { xdotool mousemove --window "$WIN" "$1" "$2" keydown ctrl click 1 keyup ctrl; }

# --- The accessibility tree (from the --e2e log) ----------------------------

# The node lines of the newest whole tree of the window (WIN by default, any
# window when WIN is empty): node, depth, role, x, y, w, h, states, label,
# value, tab-separated.
tree() {
  look tree "${1-${WIN:-}}"
  [[ -z "$LOOK" ]] || printf '%s\n' "$LOOK"
}

# The label as the log escapes it.
e2e_escape() {
  local s="${1//\\/\\\\}"
  s="${s//$'\t'/\\t}"
  printf '%s' "${s//$'\n'/\\n}"
}

# The first node of WIN's newest tree whose label is LABEL, of ROLE when
# given, holding STATE when given (focused, selected…), with a size unless
# SIZED is 0: LOOK is its node line, or empty.
look_node() { look node "${WIN:-}" "$(e2e_escape "$1")" "${2:-}" "${3:-}" "${4:-1}" =; }
# The first node whose label is LABEL (or matches the extended regular
# expression, for node_re), of ROLE when given, with a size: its node line.
node() { look_node "$1" "${2:-}" && [[ -z "$LOOK" ]] || printf '%s\n' "$LOOK"; }
node_re() { look node "${WIN:-}" "$1" "${2:-}" "" 1 "~" && [[ -z "$LOOK" ]] || printf '%s\n' "$LOOK"; }

# Waits for such a node; NODE is its line, NODE_X and NODE_Y its centre.
wait_node() {
  local deadline=$((SECONDS + E2E_PATIENCE))
  while :; do
    look_node "$1" "${2:-}"
    NODE="$LOOK"
    [[ -n "$NODE" ]] && break
    ((SECONDS < deadline)) || fail "no node labelled '$1'${2:+ ($2)} in the window's tree"
    nap
  done
  local _ x y w h
  IFS=$'\t' read -r _ _ _ x y w h _ <<< "$NODE"
  # Bounds are whole pixels in the log.
  NODE_X=$((x + w / 2)) NODE_Y=$((y + h / 2))
}

# Clicks the middle of the node labelled LABEL (of ROLE when given).
click_node() {
  wait_node "$1" "${2:-}"
  click_at "$NODE_X" "$NODE_Y" "${3:-1}"
}

# Every label of the newest tree (of ROLE when given), one per line.
labels() { look labels "${WIN:-}" "${1:-}"; [[ -z "$LOOK" ]] || printf '%s\n' "$LOOK"; }

# FIELD: field N (from 1) of a node line.
node_field() {
  local rest="$1" i
  for ((i = 1; i < $2; i++)); do rest="${rest#*$'\t'}"; done
  FIELD="${rest%%$'\t'*}"
}

# The value of the first node labelled LABEL.
value_of() { node "$@" | cut -f10; }

# The labels of WIN's tabs, sorted, on one line.
tab_labels() { labels tab | sort | paste -sd' '; }

# The text of WIN's first document (as the log escapes it).
document_text() { tree | awk -F'\t' '$3 == "document" { print $10; exit }'; }

# --- Screenshots -------------------------------------------------------------

# Waits for the screen to settle and saves it (or the window given) as
# E2E_OUT/NAME.png.
shot() {
  settle
  import -window "${2:-root}" "$E2E_OUT/$1.png" || fail "no screenshot $1"
  note "screenshot $E2E_OUT/$1.png"
}

# The colour at a point of a screenshot, as lower-case rrggbb.
pixel() {
  convert "$1" -format '%[hex:p{'"$2,$3"'}]' info: | cut -c1-6 | tr 'A-F' 'a-f'
}

# The bands of rows (ink_rows) or columns (ink_columns) of a screenshot's
# rectangle X Y W H that hold any colour but its top-left pixel's (the
# background), as lines of text do: "first last" in the screenshot's
# coordinates, one band a line, in order.
ink_rows() { e2e_ink_bands "$@" rows; }
ink_columns() { e2e_ink_bands "$@" columns; }
e2e_ink_bands() {
  local img="$1" x="$2" y="$3" w="$4" h="$5" along="$6" bg scale=$'1x'"$5"'!' at=2 from="$3"
  [[ "$along" == columns ]] && scale="${w}x1!" at=1 from="$x"
  bg="$(pixel "$img" "$x" "$y")"
  convert "$img" -crop "${w}x${h}+${x}+${y}" +repage \
    \( +clone -fill "#$bg" -colorize 100 \) -compose difference -composite \
    -colorspace gray -threshold 20% -scale "$scale" -depth 8 txt:- |
    awk -v from="$from" -v at="$at" '
      NR > 1 {
        split($1, p, "[,:]")
        ink = $0 !~ /#000000/
        if (ink && first == "") first = p[at]
        if (!ink && first != "") { print from + first, from + p[at] - 1; first = "" }
        last = p[at]
      }
      END { if (first != "") print from + first, from + last }'
}

# Compares screenshot NAME with its reference under E2E_RMSE; each further
# argument is a rectangle "x0,y0 x1,y1" painted out of both first (a caret).
# With --update the screenshot becomes the reference instead.
compare_ref() {
  local name="$1"
  shift
  local now="$E2E_OUT/$name.png" ref="$E2E_REFERENCE/$name.png"
  if [[ "$E2E_UPDATE" == 1 ]]; then
    mkdir -p "$E2E_REFERENCE" && cp "$now" "$ref" && note "reference $ref remade"
    return 0
  fi
  [[ -f "$ref" ]] || fail "no reference $ref (make it with tests/e2e/run --update $E2E_NAME)"
  local draw=() r
  for r in "$@"; do draw+=(-draw "rectangle $r"); done
  convert "$now" -fill black "${draw[@]}" "$E2E_ROOT/now.png"
  convert "$ref" -fill black "${draw[@]}" "$E2E_ROOT/ref.png"
  local metric
  metric="$(compare -metric RMSE "$E2E_ROOT/now.png" "$E2E_ROOT/ref.png" null: 2>&1 |
    sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')"
  [[ -n "$metric" ]] || fail "$name.png and its reference do not compare (sizes differ?)"
  awk -v m="$metric" -v t="$E2E_RMSE" 'BEGIN { exit !(m <= t) }' ||
    fail "$name.png differs from its reference by $metric (allowed $E2E_RMSE)"
  note "$name.png within $metric of its reference"
}

# Waits for the node labelled LABEL (of ROLE when given) to hold STATE
# (focused, checked, selected, expanded…); NODE as wait_node sets it.
wait_state() {
  local label="$1" state="$2" role="${3:-}" deadline=$((SECONDS + E2E_PATIENCE))
  while :; do
    look_node "$label" "$role"
    NODE="$LOOK"
    node_field "$NODE" 8
    [[ ",$FIELD," == *",$state,"* ]] && break
    ((SECONDS < deadline)) || fail "the node labelled '$label' is not $state"
    nap
  done
}

# A node labelled LABEL is there and has the value.
value_is() {
  look_node "$1"
  node_field "$LOOK" 10
  [[ -n "$LOOK" && "$FIELD" == "$2" ]]
}

# Picks the row labelled TEXT in the quick panel about to open: typed once
# an empty panel has the focus, taken with Enter once the list is filtered
# by all of it.
panel_pick() {
  wait_until "an empty quick panel" value_is "Quick panel" ""
  wait_state "Quick panel" focused
  type_text "$1"
  wait_until "the quick panel to hold '$1'" value_is "Quick panel" "$1"
  wait_node "$1"
  keys Return
}

# Runs a command from the palette by its caption.
palette_run() {
  keys ctrl+shift+p
  panel_pick "$1"
}

# Waits until no node is labelled LABEL (of ROLE when given): a panel closed.
wait_gone() {
  local deadline=$((SECONDS + E2E_PATIENCE))
  while look_node "$1" "${2:-}" && [[ -n "$LOOK" ]]; do
    ((SECONDS < deadline)) || fail "the node labelled '$1' is still in the window's tree"
    nap
  done
}

look_start
