# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the end-to-end scripts that drive the desktop program, after under_xvfb and with $bin_dir
# set: a scratch folder $work holding a copy of the program, the program's environment, and the
# helpers below. On exit the program ($app_pid) and the processes in $helper_pids end and $work goes.
work=$(mktemp -d)
app_pid=
helper_pids=()
cleanup() {
  # SIGTERM closes the program cleanly; one that hangs is killed, so that nothing writes into $work
  # while it goes.
  if [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null; then
    for _ in $(seq 1 50); do
      kill -0 "$app_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  for pid in "${helper_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FEHLER: $*" >&2
  if [ -f "$work/veldrin.ini" ]; then
    echo "--- veldrin.ini ---" >&2
    cat "$work/veldrin.ini" >&2
  fi
  echo "--- Programmausgabe ---" >&2
  cat "$work/app.log" >&2 || true
  exit 1
}

cp "$bin_dir/veldrin" "$work/veldrin"
export LC_ALL=de_DE.UTF-8 QT_QPA_PLATFORM=xcb
unset DBUS_SESSION_BUS_ADDRESS

# Starts the program in $work without the installation question; its output goes to app.log.
start_program() {
  "$work/veldrin" /nocopy >>"$work/app.log" 2>&1 &
  app_pid=$!
}

# Waits (up to $2 seconds, 30 if not given) until a visible window of the program has a title
# matching $1, and prints its id.
wait_window() {
  local pattern=$1 limit=${2:-30} id
  for _ in $(seq 1 $((limit * 10))); do
    kill -0 "$app_pid" 2>/dev/null || fail "Programm beendet"
    id=$(xdotool search --all --onlyvisible --pid "$app_pid" --name "$pattern" 2>/dev/null | head -n1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  fail "kein Fenster \"$pattern\""
}

focus() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  sleep 0.3
}
