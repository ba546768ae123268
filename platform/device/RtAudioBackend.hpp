#pragma once
// What the output device and the microphone share in choosing an RtAudio backend.
#include <RtAudio.h>

#include <cstdlib>

#include "platform/device/AudioDeviceSelector.hpp"

inline RtAudio::Api rtAudioApiOf(AudioDeviceBackend backend) {
    switch (backend) {
        case AudioDeviceBackend::jack: return RtAudio::UNIX_JACK;
        case AudioDeviceBackend::alsa: return RtAudio::LINUX_ALSA;
        case AudioDeviceBackend::pulse: return RtAudio::LINUX_PULSE;
        case AudioDeviceBackend::null: break;
    }
    return RtAudio::RTAUDIO_DUMMY;
}

// libjack finds its server by JACK_DEFAULT_SERVER; the project's own setting names it first.
inline void chooseJackServer(AudioDeviceBackend backend) {
    if (backend != AudioDeviceBackend::jack) return;
    const char* name = std::getenv("BRINDLE_JACK_SERVER");
    if (name && *name) setenv("JACK_DEFAULT_SERVER", name, 1);
}
