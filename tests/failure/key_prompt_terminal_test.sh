#!/bin/bash
# Runs the real program in a real terminal (a tmux pane) in a scratch
# directory without a channel list, and checks what the user sees and types:
#   prompt     the report, the key prompt, a wait that swallows keys typed
#              before it, one key without echo, status 53, terminal restored
#   stdin      standard input from /dev/null: the report, no prompt, no wait
#   stdout     standard output to a file: exactly the report bytes, no prompt
#   interrupt  Ctrl-C while the prompt waits: the terminal is restored
# Usage: key_prompt_terminal_test.sh KOVETA CASE [EMULATOR...]. Exits 77
# without tmux. A cross build's emulator runs the program in the pane.
# shellcheck disable=SC2016  # wait_until evaluates its condition itself
set -u

koveta=$1
case_name=$2
shift 2
# The command line of the program, quoted for the pane's shell.
program_command=$(printf '%q ' "$@" "$koveta")

command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }

# Under wine the console reads the terminal only once the program asks for
# input, so keys typed before the program starts cannot be told from keys
# typed at the prompt, and Ctrl-C becomes wine's own console event: those
# two checks are for a real terminal driver.
under_wine=0
[[ "$*" == *wine* ]] && under_wine=1
if ((under_wine)) && [ "$case_name" = interrupt ]; then
  echo "Ctrl-C under wine is wine's console event: skipped"
  exit 77
fi

work=$(mktemp -d)
socket="$work/tmux.sock"
tmx() { tmux -S "$socket" -f /dev/null "$@"; }
# shellcheck disable=SC2317  # run by the trap below
cleanup() {
  tmx kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($case_name): $*"
  echo "--- pane:"
  pane
  echo "---"
  exit 1
}

pane() { tmx capture-pane -p -t run 2>/dev/null; }

# Waits until the command succeeds; gives up after 30 s. Only a guard
# against hanging: nothing is timed.
wait_until() {
  local i
  for ((i = 0; i < 300; i++)); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}

report_pattern='File not found in module KOVETA   at address 1000:[0-9A-F]{4}$'
prompt_text='Hit any key to return to system'

mkdir "$work/run"
# The pane runs this script: it waits for the go file, runs the program with
# the case's redirections, then records the status and the terminal modes.
# The INT trap keeps this shell alive when Ctrl-C reaches the program; the
# program itself starts with the default action.
case "$case_name" in
  prompt|interrupt) redirect='' ;;
  stdin) redirect='< /dev/null' ;;
  stdout) redirect='> out.txt' ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac
cat > "$work/pane.sh" <<PANE
trap 'true' INT
unset NO87
cd "$work/run" || exit 1
while [ ! -e "$work/go" ]; do sleep 0.05; done
$program_command $redirect
echo "rc=\$?" > "$work/rc.tmp"
stty -a > "$work/stty.txt"
mv "$work/rc.tmp" "$work/rc"
exec sleep 600
PANE

export TERM=${TERM:-xterm}
[ "$TERM" = dumb ] && export TERM=xterm
tmx new-session -d -s run -x 100 -y 30 "sh $work/pane.sh" || fail "tmux did not start"

if [ "$case_name" = prompt ] && ((!under_wine)); then
  # Keys typed before the program starts wait in the terminal's line buffer
  # (and are echoed by it); the prompt must discard them.
  tmx send-keys -t run -l 'abc'
  wait_until 'pane | grep -q "^abc"' || fail "typed keys never reached the terminal"
fi

touch "$work/go"

status_is() { [ -e "$work/rc" ] && grep -qx "rc=$1" "$work/rc"; }
terminal_restored() {
  grep -Eq '(^|[ ;])icanon([ ;]|$)' "$work/stty.txt" || fail "canonical mode not restored"
  grep -Eq '(^|[ ;])echo([ ;]|$)' "$work/stty.txt" || fail "echo not restored"
}
# True when a child of the pane's shell is sleeping (blocked on its read).
program_waiting() {
  local shell_pid stat rest fields
  shell_pid=$(tmx display-message -p -t run '#{pane_pid}')
  for stat in /proc/[0-9]*/stat; do
    read -r rest < "$stat" 2>/dev/null || continue
    rest=${rest##*) }  # the fields after the command name: state ppid ...
    read -r -a fields <<<"$rest"
    set -- "${fields[@]}"
    [ "$2" = "$shell_pid" ] && [ "$1" = S ] && return 0
  done
  return 1
}

case "$case_name" in
  prompt|interrupt)
    wait_until 'pane | grep -qx "$prompt_text"' || fail "no key prompt"
    pane | grep -Eq "$report_pattern" || fail "no report line"
    # The line before the prompt is empty: the prompt begins with CR LF.
    pane | grep -B1 -x "$prompt_text" | head -1 | grep -qx '' || fail "no empty line before the prompt"
    # Still waiting, although keys were typed before the prompt.
    sleep 1
    [ ! -e "$work/rc" ] || fail "the program did not wait for a key: $(cat "$work/rc")"
    program_waiting || fail "the program is not waiting while the prompt shows"
    if [ "$case_name" = prompt ]; then
      tmx send-keys -t run -l 'q'
      wait_until '[ -e "$work/rc" ]' || fail "the key did not end the wait"
      status_is 53 || fail "exit status $(cat "$work/rc"), expected rc=53"
      # The key is not echoed, and the prompt line is followed by a line end.
      pane | grep -qx "$prompt_text" || fail "the key was echoed after the prompt"
      pane | grep -q 'q' && fail "the key was echoed"
    else
      tmx send-keys -t run C-c
      wait_until '[ -e "$work/rc" ]' || fail "Ctrl-C did not end the program"
      status_is 130 || fail "exit status $(cat "$work/rc"), expected death by SIGINT (rc=130)"
    fi
    terminal_restored
    ;;
  stdin)
    wait_until '[ -e "$work/rc" ]' || fail "the program did not end by itself"
    status_is 53 || fail "exit status $(cat "$work/rc"), expected rc=53"
    pane | grep -Eq "$report_pattern" || fail "no report line"
    pane | grep -q "$prompt_text" && fail "a key prompt with standard input redirected"
    terminal_restored
    ;;
  stdout)
    wait_until '[ -e "$work/rc" ]' || fail "the program did not end by itself"
    status_is 53 || fail "exit status $(cat "$work/rc"), expected rc=53"
    printf '\r\nFile not found in module KOVETA   at address 1000:XXXX\r\n' > "$work/expected"
    sed -E 's/1000:[0-9A-F]{4}/1000:XXXX/' "$work/run/out.txt" > "$work/actual"
    cmp -s "$work/expected" "$work/actual" || fail "report bytes differ: $(od -c "$work/run/out.txt")"
    pane | grep -q "$prompt_text" && fail "a key prompt with standard output redirected"
    ;;
esac

# Both images are created before the channel list is looked for (the
# program picks the case of new names).
# Whether the run's directory holds the name, in any case.
holds() {
  local entry name
  for entry in "$work/run"/*; do
    name=${entry##*/}
    [[ ${name,,} == "${1,,}" ]] && return 0
  done
  return 1
}
{ holds kovetarx.bin && holds kovetatx.bin; } || fail "the images were not created"
echo "PASS ($case_name)"
exit 0
