# Sourced by the smoke tests and scripts/servers.sh: a process asked to end, and killed when it has
# not within 5 s. The JACK tools end through a signal handler that closes their client, which can
# wait on the server for ever.
stop_process() {  # pid
  kill "$1" 2>/dev/null
  for _ in $(seq 50); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
