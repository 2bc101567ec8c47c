#!/usr/bin/env bash
# ./run demo refuses a port it cannot use before it installs, builds or writes anything:
# a port that is not a number, and a port another program listens on, each named with
# ZORVIK_DEMO_PORT.
set -uo pipefail
root=${1:?usage: run_demo_port_test.sh SOURCE_DIR}
tmp=$(mktemp -d)
listener=""
cleanup() {
  [ -n "$listener" ] && kill "$listener" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
failures=0 passes=0

# Runs ./run demo with the port; expects the status and a message containing the text.
expect() {
  local what=$1 port=$2 status=$3 text=$4 rc
  # A refusal takes a moment; the time limit keeps a check that let it through from building.
  ZORVIK_DEMO_PORT=$port timeout 20 "$root/run" demo >"$tmp/out" 2>"$tmp/err"
  rc=$?
  if [ "$rc" -ne "$status" ] || ! grep -qF -- "$text" "$tmp/err"; then
    echo "FAILED: $what: status $rc (want $status), stderr:"
    cat "$tmp/err"
    failures=$((failures + 1))
  else
    passes=$((passes + 1))
  fi
}

config="$root/build/host/Config.ini"
before=$(stat -c %Y "$config" 2>/dev/null || echo none)

for port in abc 0 65536 123456 7001x -1 " 7001"; do
  expect "port '$port'" "$port" 2 "ZORVIK_DEMO_PORT must be a port number from 1 to 65535, not '$port'"
done

# A port some other program listens on.
python3 -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen()
print(s.getsockname()[1], flush=True)
time.sleep(60)
' >"$tmp/port" &
listener=$!
for _ in $(seq 100); do [ -s "$tmp/port" ] && break; sleep 0.1; done
busy=$(cat "$tmp/port")
expect "port $busy in use" "$busy" 1 "port $busy on 127.0.0.1 is in use"
grep -qF "ZORVIK_DEMO_PORT=" "$tmp/err" || { echo "FAILED: the in-use message does not name ZORVIK_DEMO_PORT"; failures=$((failures + 1)); }

after=$(stat -c %Y "$config" 2>/dev/null || echo none)
if [ "$before" != "$after" ]; then
  echo "FAILED: $config was written"
  failures=$((failures + 1))
fi

echo "run_demo_port_test: $passes checks right, $failures wrong"
[ "$failures" -eq 0 ]
