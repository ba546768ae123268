# Sourced by the real-time tests that listen to what the program plays: the PulseAudio server's
# default sink and its rate, and the pitch of a recorded note against the one expected.

# default_sink: the default sink's name and rate ("NAME RATE"), on the server of PULSE_SERVER.
default_sink() {
  local sink
  sink=$(timeout 10 pactl get-default-sink) || return 1
  timeout 10 pactl list sinks | awk -v s="$sink" '$1 == "Name:" { on = ($2 == s) } on && /Sample Specification/ { sub("Hz", "", $NF); print s, $NF; exit }'
}

# Key 69 of the first factory preset (what a fresh container plays) is the piano sample of key 66
# played three semitones up, with its Rhodes layer; its fundamental is 440.0 Hz as rendered offline
# at 44.1 kHz (FactoryPresetLevels.KeyA4OfTheFirstPresetSoundsAtItsSamplesPitch checks that
# number, measured the same way by pitch below).
key69_hz=440.0

# pitch FILE EXPECTED: the pitch of the first note in a 16-bit WAV recording, the strongest partial
# within two semitones of EXPECTED Hz over 0.1 ... 0.9 s after the note starts, to a fifth of a
# cent; printed as "HZ rate=RATE", or "0 WHY" when it holds no whole note.
pitch() {
  python3 - "$1" "$2" <<'EOF'
import array, math, sys, wave
with wave.open(sys.argv[1]) as w:
    width, rate, channels = w.getsampwidth(), w.getframerate(), w.getnchannels()
    data = w.readframes(w.getnframes())
if width != 2:
    print("0 unreadable")
    sys.exit()
s = array.array("h", data)
x = [s[i] / 32768 for i in range(0, len(s), channels)]
peak = max((abs(v) for v in x), default=0)
# A note's start: the first 10 ms block much louder than the block 30 ms before it (the recording
# may begin inside a note).
block = rate // 100
level = [math.sqrt(sum(v * v for v in x[i:i + block]) / block) for i in range(0, len(x) - block, block)]
loud = 0.1 * max(level, default=0)
onset = next((i * block for i in range(3, len(level)) if level[i] > loud and level[i] > 4 * level[i - 3]), None)
if peak < 0.001 or onset is None:
    print(f"0 no-note-start(peak={peak:.4f})")
    sys.exit()
expected = float(sys.argv[2])
start, n = onset + rate // 10, rate * 8 // 10
if start + n > len(x):
    print("0 short")
    sys.exit()
def power(f):  # of f over the stretch, Hann-windowed (Goertzel)
    c = 2 * math.cos(2 * math.pi * f / rate)
    s1 = s2 = 0.0
    for i in range(n):
        s0 = (0.5 - 0.5 * math.cos(2 * math.pi * i / n)) * x[start + i] + c * s1 - s2
        s2, s1 = s1, s0
    return s1 * s1 + s2 * s2 - c * s1 * s2
best = expected
for step in (20, 2, 0.2):  # cents
    grid = [best * 2 ** (k * step / 1200) for k in range(-10, 11)]
    best = max(grid, key=power)
print(f"{best:.3f} rate={rate}")
EOF
}

# cents HZ EXPECTED: how far HZ lies from EXPECTED, in cents (0 Hz, no note, lies nowhere: "none").
cents() {
  python3 -c "import math, sys; hz, e = float(sys.argv[1]), float(sys.argv[2]); print(f'{1200 * math.log2(hz / e):+.2f}' if hz > 0 else 'none')" "$1" "$2"
}

# in_tune HZ EXPECTED [CENTS]: whether HZ lies within CENTS (2) of EXPECTED.
in_tune() {
  python3 -c "import math, sys; hz, e, c = map(float, sys.argv[1:4]); sys.exit(0 if hz > 0 and abs(1200 * math.log2(hz / e)) <= c else 1)" "$1" "$2" "${3:-2}"
}
