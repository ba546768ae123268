#pragma once
// What the output device and the microphone share in choosing an RtAudio backend.
#include <RtAudio.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/device/AudioDeviceSelector.hpp"
#include "platform/device/JackServer.hpp"

inline RtAudio::Api rtAudioApiOf(AudioDeviceBackend backend) {
    switch (backend) {
        case AudioDeviceBackend::jack: return RtAudio::UNIX_JACK;
        case AudioDeviceBackend::alsa: return RtAudio::LINUX_ALSA;
        case AudioDeviceBackend::pulse: return RtAudio::LINUX_PULSE;
        case AudioDeviceBackend::null: break;
    }
    return RtAudio::RTAUDIO_DUMMY;
}

inline void chooseJackServer(AudioDeviceBackend backend) {
    if (backend == AudioDeviceBackend::jack) chooseJackServer();
}

// Periods RtAudio refused since the process started because the JACK server's period was no longer
// the stream's (it says so through the error callback, on the server's thread).
inline std::atomic<std::uint64_t>& jackPeriodRefusals() {
    static std::atomic<std::uint64_t> count{0};
    return count;
}

inline bool countJackPeriodRefusal(const std::string& text) {
    if (text.find("buffer size has changed") == std::string::npos) return false;
    jackPeriodRefusals().fetch_add(1, std::memory_order_relaxed);
    return true;
}

// The most a JACK stream of this process asks for, lowered each time the graph ran a shorter
// period than a stream asked for (another client asks less); 0 while none was refused.
inline std::atomic<unsigned>& jackPeriodLimit() {
    static std::atomic<unsigned> frames{0};
    return frames;
}

// PipeWire's JACK layer runs a graph at the shortest period its clients ask for and changes it as
// clients come and go, while RtAudio refuses every period of another length than the one its
// stream opened with: a client that asks nothing plays silence once it joins a graph that runs at
// another period (a sink another program records from). Asking for the period the stream opens
// with keeps the two equal; the graph's periods are powers of two, so the ask is one (the largest
// not above the frames wanted). Plain JACK ignores the variable; a value the user set is theirs.
// Returns the frames asked for.
inline unsigned askJackPeriod(AudioDeviceBackend backend, unsigned frames, double rate) {
    if (backend != AudioDeviceBackend::jack || frames == 0 || !(rate > 0)) return frames;
    if (const unsigned limit = jackPeriodLimit().load(std::memory_order_relaxed)) frames = std::min(frames, limit);
    static const bool usersOwn = std::getenv("PIPEWIRE_LATENCY") != nullptr;
    if (usersOwn) return frames;
    unsigned period = 16;
    while (period * 2 <= frames) period *= 2;
    const std::string value = std::to_string(period) + "/" + std::to_string(static_cast<long>(rate));
    setenv("PIPEWIRE_LATENCY", value.c_str(), 1);
    return frames;
}
