// Plays a long session into a JACK MIDI input, as a player would: random chords of 1 to 10 notes,
// the sustain pedal, the pitch and modulation wheels moving, and a program change (another preset)
// every 30 s. It plays from the moment its port is connected for the given time, then prints the
// xruns the server reported meanwhile and its DSP load. The same seed plays the same session.
// Usage: tessaline-soak-player CLIENT SECONDS [SEED] [PROGRAMS]
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
// State shared between main and the JACK callbacks. Main fills in the plain fields before
// activating the client; from then on the atomics are the only members both sides touch while the
// session runs, so the process thread needs no lock.
struct Player {
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    std::uint64_t seed = 1;
    int programs = 8;
    double rate = 48000;
    std::atomic<bool> playing{false};
    std::atomic<bool> finishing{false};
    // Set by the process thread once the releases have been written, which tells main it may soon
    // close the client.
    std::atomic<bool> silent{false};
    std::atomic<int> xruns{0};
    // On the process thread only.
    std::uint64_t frame = 0;
    // Due times in frames, counted from the first playing cycle. All start at zero, so that cycle
    // sends a program change, a chord and a pedal press.
    std::uint64_t nextChord = 0, nextPedal = 0, nextProgram = 0;
    std::uint8_t held[10] = {};
    int heldCount = 0;
    bool pedal = false;
    int program = 0;

    // The state must not be zero, since shifts and xors would keep it zero forever. One process
    // thread draws all numbers, in a fixed order.
    std::uint32_t random() {  // xorshift64*
        seed ^= seed >> 12;
        seed ^= seed << 25;
        seed ^= seed >> 27;
        return static_cast<std::uint32_t>((seed * 2685821657736338717ull) >> 32);
    }
    std::uint64_t frames(double seconds) const { return static_cast<std::uint64_t>(seconds * rate); }

    // Leaves the receiver at rest: held notes off, pedal up, bend at its centre (0, 64 is 64 * 128
    // = 8192) and modulation at zero.
    void releaseAll(void* buffer) {
        for (int i = 0; i < heldCount; ++i) send(buffer, 0, {0x80, held[i], 0});
        heldCount = 0;
        if (pedal) send(buffer, 0, {0xB0, 64, 0});
        pedal = false;
        send(buffer, 0, {0xE0, 0, 64});
        send(buffer, 0, {0xB0, 1, 0});
    }

    struct Message {
        std::uint8_t a, b, c;
    };
    // Program changes take two bytes, the other messages used here three. If JACK cannot reserve
    // the event, the message is dropped, because the process thread must not wait.
    static void send(void* buffer, jack_nframes_t at, Message m) {
        const std::size_t size = (m.a & 0xF0) == 0xC0 ? 2 : 3;
        if (jack_midi_data_t* data = jack_midi_event_reserve(buffer, at, size)) {
            data[0] = m.a;
            data[1] = m.b;
            if (size == 3) data[2] = m.c;
        }
    }

    // Due times are compared with the first frame of a cycle, so an event falls in the first cycle
    // starting at or after its time. The period size therefore also shapes the session, not just
    // the seed.
    void process(jack_nframes_t count) {
        void* buffer = jack_port_get_buffer(port, count);
        // Needed in every cycle, even an idle one, or old events could remain in the port buffer.
        jack_midi_clear_buffer(buffer);
        // Tested before playing, which stays true to the end. The releases go out once; later
        // cycles stay empty.
        if (finishing.load(std::memory_order_acquire)) {
            if (!silent.load(std::memory_order_relaxed)) {
                releaseAll(buffer);
                silent.store(true, std::memory_order_release);
            }
            return;
        }
        if (!playing.load(std::memory_order_acquire)) return;
        const std::uint64_t end = frame + count;
        if (frame >= nextProgram) {
            send(buffer, 0, {0xC0, static_cast<std::uint8_t>(program), 0});
            program = (program + 1) % programs;
            nextProgram = frame + frames(30);
        }
        if (frame >= nextChord) {
            const jack_nframes_t at = random() % count;
            // The old chord ends at the frame where the new one begins, offs first, so a note
            // common to both is struck again rather than cut.
            for (int i = 0; i < heldCount; ++i) send(buffer, at, {0x80, held[i], 0});
            heldCount = 1 + static_cast<int>(random() % 10);
            const int root = 36 + static_cast<int>(random() % 48);
            for (int i = 0; i < heldCount; ++i) {
                held[i] = static_cast<std::uint8_t>(std::min(108, root + static_cast<int>(random() % 24)));
                send(buffer, at, {0x90, held[i], static_cast<std::uint8_t>(30 + random() % 97)});
            }
            // The gap is 0.15 to just under 0.75 s; a draw of 500 gives 0.45 s, or 21600 frames at
            // 48 kHz.
            nextChord = frame + frames(0.15 + (random() % 1000) / 1000.0 * 0.6);
        }
        if (frame >= nextPedal) {
            pedal = !pedal;
            send(buffer, count - 1, {0xB0, 64, static_cast<std::uint8_t>(pedal ? 127 : 0)});
            nextPedal = frame + frames(1 + (random() % 4000) / 1000.0);
        }
        // Both wheels sweep slowly, a new value every cycle.
        const double t = static_cast<double>(frame) / rate;
        // Stays within 4192 to 12192, inside the 14-bit range, and is sent low seven bits first.
        const int bend = 8192 + static_cast<int>(4000 * std::sin(t * 0.7));
        send(buffer, 0, {0xE0, static_cast<std::uint8_t>(bend & 0x7F), static_cast<std::uint8_t>(bend >> 7)});
        send(buffer, 0, {0xB0, 1, static_cast<std::uint8_t>(63.5 + 63.5 * std::sin(t * 0.31))});
        frame = end;
    }
};
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: tessaline-soak-player CLIENT SECONDS [SEED] [PROGRAMS]\n", stderr);
        return 2;
    }
    Player player;
    const double seconds = std::atof(argv[2]);
    // Setting the lowest bit keeps the generator state nonzero; seeds 2 and 3 thus play the same
    // session.
    player.seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) | 1 : 1;
    // At least 1, as it is the divisor when the program number wraps.
    player.programs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 8;
    jack_status_t status{};
    player.client = jack_client_open(argv[1], JackNoStartServer, &status);
    if (!player.client) {
        std::fprintf(stderr, "tessaline-soak-player: no JACK server (status 0x%x)\n", static_cast<unsigned>(status));
        return 1;
    }
    player.rate = jack_get_sample_rate(player.client);
    player.port = jack_port_register(player.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    // Both callbacks get the address of player and must be registered before the client is
    // activated.
    jack_set_process_callback(
        player.client, [](jack_nframes_t n, void* p) { return static_cast<Player*>(p)->process(n), 0; }, &player);
    jack_set_xrun_callback(
        player.client,
        [](void* p) {
            auto* self = static_cast<Player*>(p);
            if (self->playing.load()) ++self->xruns;
            return 0;
        },
        &player);
    if (!player.port || jack_activate(player.client) != 0) {
        std::fputs("tessaline-soak-player: cannot bring up the MIDI port\n", stderr);
        return 1;
    }
    std::printf("waiting for %s:out to be connected\n", jack_get_client_name(player.client));
    std::fflush(stdout);
    while (jack_port_connected(player.port) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    player.playing.store(true);
    double loadSum = 0, loadMax = 0;
    int samples = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Load is sampled after each one-second sleep, so 2.5 s takes three samples and runs about 3
    // s.
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double load = jack_cpu_load(player.client);
        loadSum += load;
        loadMax = std::max(loadMax, load);
        ++samples;
    }
    // Read before the shutdown begins, so xruns during it are not counted.
    const int xruns = player.xruns.load();
    player.finishing.store(true);
    // Waits at most about a second, so a server that no longer runs cycles cannot hang the exit.
    for (int i = 0; i < 100 && !player.silent.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the note offs are delivered
    std::printf("played %.0f s: xruns %d, DSP load mean %.1f %% max %.1f %%\n", seconds, xruns,
                samples ? loadSum / samples : 0.0, loadMax);
    jack_client_close(player.client);
    return 0;
}
