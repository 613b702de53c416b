# Every command, as a user reaches it: each palette row typed by its English
# caption, each command without one by its default key (one with neither is
# listed as skipped); whatever it opens dismissed with Escape. After each the
# program is alive with a window and no sanitizer has spoken; a command that
# closes the window is followed by a restart. Each id is printed with its
# result.
#
# Sourced by the scenarios 10-every-command-N, each of which sets
# E2E_SHARD (1..E2E_SHARDS) and runs every E2E_SHARDS-th command of the
# list from that one on, in a program of its own.

repo="$WORK/project"
mkdir -p "$repo"
cat > "$repo/main.go" << 'EOF'
package main

import "fmt"

// greet says hello.
func greet(name string) string {
	return "hello, " + name
}

func main() {
	fmt.Println(greet("world"))
}
EOF
printf '# Project\n\nSome *text* and a [link](https://example.com).\n' > "$repo/README.md"
git -C "$repo" init -q -b main && git -C "$repo" add . && git -C "$repo" commit -qm init
printf '\n// one more line\n' >> "$repo/main.go"

[[ -x "$E2E_COMMAND_LIST" ]] || fail "no command list tool at $E2E_COMMAND_LIST"
"$E2E_COMMAND_LIST" > "$E2E_OUT/commands.tsv" || fail "the command list tool failed"

launch() {
  start_tolva "$repo" "$repo/main.go"
  wait_window 'main.go'
}

# xdotool's names for a key as the catalogue writes it ("Ctrl+Shift+[").
xkey() {
  local written="$1" out="" part
  local IFS='+'
  read -ra parts <<< "$written"
  for part in "${parts[@]}"; do
    case "$part" in
      Ctrl) part=ctrl ;; Shift) part=shift ;; Alt) part=alt ;; Super|Cmd|Meta) part=super ;;
      Enter) part=Return ;; Backspace) part=BackSpace ;; Space) part=space ;;
      PageUp) part=Prior ;; PageDown) part=Next ;; Esc) part=Escape ;;
      '`') part=grave ;; '-') part=minus ;; '=') part=equal ;; '[') part=bracketleft ;;
      ']') part=bracketright ;; ',') part=comma ;; '.') part=period ;; '/') part=slash ;;
      '\') part=backslash ;; ';') part=semicolon ;; "'") part=apostrophe ;;
      [A-Z]) part="${part,,}" ;;
    esac
    out="${out:+$out+}$part"
  done
  printf '%s' "$out"
}

# The palette's field has the focus (keys typed before would reach the
# editor).
palette_open() { look_node "Quick panel" "" focused 0 && [[ -n "$LOOK" ]]; }

# The palette's chosen row is the one labelled so.
row_chosen() { look_node "$1" "list item" selected 0 && [[ -n "$LOOK" ]]; }

# The palette's field has the focus in a frame after the first N of WIN's:
# the newest tree may still be the one before the last command's keys.
palette_opened_since() { look frames "$WIN" && ((LOOK > $1)) && palette_open; }

# The palette's chosen row is the one labelled so (CHOSEN=1), or its field
# holds all of that label (CHOSEN=0).
chosen_or_typed() {
  CHOSEN=1
  row_chosen "$1" && return 0
  CHOSEN=0
  value_is "Quick panel" "$1"
}

# The program's visible windows.
program_windows() { xdotool search --onlyvisible --pid "$TOLVA_PID" 2> /dev/null; }

# No message box is open in WIN.
no_box() { look labels "$WIN" dialog && [[ -z "$LOOK" ]]; }

# A box a command shows once its task is done (Install CLI) may come after
# the command's Escapes: closed before the next command.
close_late_box() {
  no_box && return 0
  keys Escape
  wait_until "the box '$(labels dialog | head -n 1)' to close on Escape" no_box
}

# The palette opened since frame N, or a late box is in the way.
palette_or_box() { palette_opened_since "$1" || ! no_box; }

# The program has ended, or has no window left.
gone() { ! alive || [[ -z "$(program_windows)" ]]; }

# The palette's row has run: a frame since the first N of WIN's without the
# palette, or the window or the program gone. Checked before that, a command
# that closes the window would look as if it had left it open.
# The windows are asked for at every eighth look only, as that takes a
# process. DREW: the row's end was seen in a frame of WIN.
row_ran() {
  DREW=0
  look frames "$WIN"
  if ((LOOK > $1)); then
    look_node "Quick panel" "" "" 0
    [[ -z "$LOOK" ]] && DREW=1 && return 0
  fi
  ! alive || { ((++looks % 8 == 0)) && gone; }
}

# After a command: a program that ended with status 0 or a program without a
# window is started again, and what happened is added to RESULT; any other
# end fails the run. Otherwise the keys go on in the window that has them (a
# new window takes them), or in one left when the command closed this one.
carry_on() {
  local windows focused
  if ((DREW)) && [[ "$(xdotool getwindowfocus 2> /dev/null)" == "$WIN" ]]; then
    # The window drew after the row ran and still has the keys.
    return 0
  elif ! alive; then
    wait_exit "$TOLVA_PID" 1
    [[ "$STATUS" == 0 ]] || return 1
    result="$result; closed the program (status 0), restarted"
    ((restarts++))
    launch
  elif windows="$(program_windows)"; [[ -z "$windows" ]]; then
    result="$result; closed the last window, restarted"
    ((restarts++))
    kill_tolva
    launch
  else
    focused="$(xdotool getwindowfocus 2> /dev/null)"
    if grep -qx "$focused" <<< "$windows"; then
      WIN="$focused"
    else
      grep -qx "$WIN" <<< "$windows" || WIN="$(head -n 1 <<< "$windows")"
      xdotool windowfocus --sync "$WIN" 2> /dev/null
    fi
  fi
  return 0
}

launch
failures=()
ran=0 skipped=0 restarts=0 row=0 result="" looks=0
# A field separator that is not white space, so an empty caption stays a field.
while IFS=$'\037' read -r id caption key; do
  (((row++ % E2E_SHARDS) == E2E_SHARD - 1)) || continue
  # A command bound to a key can close its window after the look above.
  if [[ "$result" == "ran by"* ]] && gone; then
    result="after the command before"
    carry_on || fail "the program ended with status $STATUS after the command before $id"
    printf '%s\t%s\n' "-" "$result"
  fi
  close_late_box
  result=ran DREW=0
  if [[ -n "$caption" ]]; then
    look frames "$WIN" && drawn=$LOOK
    keys ctrl+shift+p
    wait_until "the palette to open for $id" palette_or_box "$drawn"
    if ! no_box; then
      # The box came after the look above and took the keys: closed, and
      # the palette asked for again.
      close_late_box
      look frames "$WIN" && drawn=$LOOK
      keys ctrl+shift+p
      wait_until "the palette to open for $id" palette_opened_since "$drawn"
    fi
    xdotool type --delay 8 -- "$caption"
    # The row typed for, chosen, before Enter runs it; or, once the field
    # holds the whole caption, its rows listed without it. (xdotool may lose
    # a character outside the keyboard's map, as "…", which the row chosen
    # does without.)
    wait_until "the row '$caption' chosen, or all of it typed" chosen_or_typed "$caption"
    if ((CHOSEN)) || row_chosen "$caption"; then
      look frames "$WIN" && drawn=$LOOK
      keys Return Escape Escape
      wait_until "the row '$caption' to run and the palette to close" row_ran "$drawn"
    else
      # The palette leaves out what cannot run now (Revert on a new file).
      keys Escape
      result="not offered by the palette now"
    fi
  elif [[ -n "$key" ]]; then
    read -ra chord <<< "$key"
    xkeys=()
    for k in "${chord[@]}"; do xkeys+=("$(xkey "$k")"); done
    keys "${xkeys[@]}"
    result="ran by ${key}"
  else
    result=skipped
    ((skipped++))
    printf '%s\t%s\n' "$id" "$result"
    continue
  fi
  [[ "$result" == ran ]] || keys Escape Escape
  if ! carry_on; then
    failures+=("$id: the program ended with status $STATUS")
    printf '%s\t%s\n' "$id" "FAILED: ended with status $STATUS"
    break
  fi
  if ! sanitizer_clean 2> "$E2E_OUT/sanitizer-now.txt"; then
    failures+=("$id: a sanitizer report")
    result="FAILED: a sanitizer report"
  fi
  ((ran++))
  printf '%s\t%s\n' "$id" "$result"
done < <(tr '\t' '\037' < "$E2E_OUT/commands.tsv")

note "$ran commands run, $skipped skipped, $restarts restarts"
shot every-command-end
((${#failures[@]} == 0)) || fail "$(printf '%s; ' "${failures[@]}")"
alive && stop_tolva
check "a sanitizer report" sanitizer_clean
