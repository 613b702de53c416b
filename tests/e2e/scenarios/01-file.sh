# A file from the command line: typed into, undone, typed again and saved;
# the bytes on disk are exact, a CRLF file keeps its CRLF and a GBK file its
# encoding.
# limit: 150
# cost: 20

printf 'alpha\nbeta\n' > "$WORK/plain.txt"
printf 'one\r\ntwo\r\n' > "$WORK/crlf.txt"
printf '\xd6\xd0\xce\xc4\n' > "$WORK/gbk.txt"   # "中文" in GBK

start_tolva plain.txt crlf.txt gbk.txt
wait_window 'gbk.txt'

# Each tab by its position: a key typed, undone, another typed, saved.
edit_and_save() {
  keys "alt+$1"
  wait_until "tab $1 to show $2" bash -c "xdotool getwindowname $WIN | grep -q '$2'"
  type_text x
  keys ctrl+z
  type_text y
  keys ctrl+s
}
edit_and_save 1 plain.txt
edit_and_save 2 crlf.txt
edit_and_save 3 gbk.txt

printf 'yalpha\nbeta\n' > "$E2E_ROOT/plain.want"
printf 'yone\r\ntwo\r\n' > "$E2E_ROOT/crlf.want"
printf 'y\xd6\xd0\xce\xc4\n' > "$E2E_ROOT/gbk.want"
wait_bytes "$WORK/plain.txt" "$E2E_ROOT/plain.want"
wait_bytes "$WORK/crlf.txt" "$E2E_ROOT/crlf.want"
wait_bytes "$WORK/gbk.txt" "$E2E_ROOT/gbk.want"
shot file-saved

stop_tolva
check "a sanitizer report" sanitizer_clean
