# Sourced by scripts/test and bench/run-window-bench: a virtual X display and a JACK server with
# its dummy driver (no sound card, no D-Bus needed), each started and stopped the same way.
xvfb_pid=
jack_pid=
. "$(dirname "${BASH_SOURCE[0]}")/stop-process.sh"

# start_xvfb DIR: a display of its own, exported as DISPLAY; fails when none is up within 10 s
# (Xvfb's log in DIR/xvfb.log). It never resets: a reset when the last client leaves takes the
# windows of a test connecting meanwhile.
start_xvfb() {
  rm -f "$1/xvfb.display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$1/xvfb.display" >"$1/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$1/xvfb.display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$1/xvfb.display" ] || { stop_xvfb; return 1; }
  export DISPLAY=":$(head -n1 "$1/xvfb.display")"
}

stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    stop_process "$xvfb_pid" || true
    xvfb_pid=
  fi
}

# start_jack NAME LOG [RATE]: the server NAME at RATE Hz (44100 when not given) and 256 frames;
# fails when it does not answer within 10 s.
start_jack() {
  JACK_NO_AUDIO_RESERVATION=1 jackd -n "$1" -d dummy -r "${3:-44100}" -p 256 >"$2" 2>&1 &
  jack_pid=$!
  JACK_DEFAULT_SERVER=$1 timeout 10 jack_wait -w -t 10 >/dev/null 2>&1 || { stop_jack; return 1; }
}

stop_jack() {
  if [ -n "$jack_pid" ]; then
    stop_process "$jack_pid" || true
    jack_pid=
  fi
}

# start_pulse DIR [RATE]: a PulseAudio server of its own in DIR (its runtime folder, socket and
# log; pacmd's socket too), playing into a null sink at RATE Hz (44100 when not given) that suspends when idle, as
# desktops load it; exports PULSE_RUNTIME_PATH and PULSE_SERVER. Fails when it does not answer
# within 10 s (its log in DIR/pulse.log).
pulse_pid=
start_pulse() {
  local dir
  mkdir -p "$1"
  dir=$(realpath "$1")
  mkdir -p "$dir/runtime"
  chmod 700 "$dir/runtime"
  cat >"$dir/pulse.pa" <<PA
load-module module-null-sink sink_name=brindle_null rate=${2:-44100}
set-default-sink brindle_null
load-module module-suspend-on-idle
load-module module-native-protocol-unix auth-anonymous=1 socket=$dir/runtime/native
load-module module-cli-protocol-unix socket=$dir/runtime/cli
PA
  # A client that finds no server must not start one of its own with the desktop's configuration.
  echo "autospawn = no" >"$dir/client.conf"
  export PULSE_RUNTIME_PATH=$dir/runtime PULSE_SERVER=unix:$dir/runtime/native PULSE_CLIENTCONFIG=$dir/client.conf
  # Its own state folder too: a root user's ~/.config/pulse is left alone.
  HOME=$dir XDG_CONFIG_HOME=$dir/config pulseaudio --system=false -n -F "$dir/pulse.pa" --exit-idle-time=-1 \
    --daemonize=no --disallow-exit --log-target=stderr >"$dir/pulse.log" 2>&1 &
  pulse_pid=$!
  for _ in $(seq 100); do
    timeout 2 pactl info >/dev/null 2>&1 && return 0
    kill -0 "$pulse_pid" 2>/dev/null || break
    sleep 0.1
  done
  stop_pulse
  return 1
}

stop_pulse() {
  if [ -n "$pulse_pid" ]; then
    stop_process "$pulse_pid" || true
    pulse_pid=
  fi
  unset PULSE_RUNTIME_PATH PULSE_SERVER PULSE_CLIENTCONFIG
}

# start_pipewire DIR: PipeWire with its session manager and its PulseAudio layer, headless, on a
# D-Bus session bus of its own, everything in DIR; its sink is the null one it makes without a
# card. Exports XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS, PULSE_SERVER and PULSE_CLIENTCONFIG;
# fails, with the reason in DIR/why, when it does not come up within 10 s.
pipewire_pids=()
pipewire_saved=()
start_pipewire() {
  local dir tool
  mkdir -p "$1"
  dir=$(realpath "$1")
  rm -f "$dir/why"
  for tool in dbus-daemon pipewire wireplumber pipewire-pulse pactl pw-cli pw-jack; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >"$dir/why"; return 1; }
  done
  mkdir -p "$dir/runtime"
  chmod 700 "$dir/runtime"
  echo "autospawn = no" >"$dir/client.conf"
  pipewire_saved=("${XDG_RUNTIME_DIR-}" "${DBUS_SESSION_BUS_ADDRESS-}")
  export XDG_RUNTIME_DIR=$dir/runtime DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/bus
  export PULSE_SERVER=unix:$dir/runtime/pulse/native PULSE_CLIENTCONFIG=$dir/client.conf
  local env=(env HOME="$dir" XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state")
  # Each waits for the one before it: the bus, then PipeWire's socket.
  appears() {  # path
    for _ in $(seq 100); do
      [ -S "$1" ] && return 0
      sleep 0.1
    done
    echo "$1 did not appear within 10 s (logs in $dir)" >"$dir/why"
    stop_pipewire
    return 1
  }
  rm -f "$dir/bus" "$dir/runtime/pipewire-0"
  "${env[@]}" dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork --nopidfile >"$dir/dbus.log" 2>&1 &
  pipewire_pids+=($!)
  appears "$dir/bus" || return 1
  "${env[@]}" pipewire >"$dir/pipewire.log" 2>&1 &
  pipewire_pids+=($!)
  appears "$dir/runtime/pipewire-0" || return 1
  "${env[@]}" wireplumber >"$dir/wireplumber.log" 2>&1 &
  pipewire_pids+=($!)
  "${env[@]}" pipewire-pulse >"$dir/pipewire-pulse.log" 2>&1 &
  pipewire_pids+=($!)
  for _ in $(seq 100); do
    timeout 2 pactl list short sinks 2>/dev/null | grep -q . && return 0
    sleep 0.1
  done
  echo "no sink within 10 s (logs in $dir)" >"$dir/why"
  stop_pipewire
  return 1
}

stop_pipewire() {
  local i
  for ((i = ${#pipewire_pids[@]} - 1; i >= 0; i--)); do stop_process "${pipewire_pids[i]}" || true; done
  pipewire_pids=()
  unset PULSE_SERVER PULSE_CLIENTCONFIG
  # The caller's own session, as it was.
  if [ ${#pipewire_saved[@]} -eq 2 ]; then
    if [ -n "${pipewire_saved[0]}" ]; then export XDG_RUNTIME_DIR=${pipewire_saved[0]}; else unset XDG_RUNTIME_DIR; fi
    if [ -n "${pipewire_saved[1]}" ]; then export DBUS_SESSION_BUS_ADDRESS=${pipewire_saved[1]}; else unset DBUS_SESSION_BUS_ADDRESS; fi
    pipewire_saved=()
  fi
}
