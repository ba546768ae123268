#pragma once
// Chooses the device engines render on. Automatic choice, in order: a running JACK server, a
// PulseAudio server, an ALSA card; the first that opens wins, and without any the null device
// renders on its timer thread. The environment variable BRINDLE_AUDIO_BACKEND ("jack", "alsa",
// "pulse", "null"; "auto" or unset for the automatic choice) forces one; a forced backend that
// does not open also falls back to the null device, and that is logged as an error.
// The null device runs at the session's preferred sample rate and IO buffer duration (44100 Hz
// and 512 frames when none is preferred).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/avfoundation/AVAudioIODevice.hpp"

enum class AudioDeviceBackend { null = 0, jack = 1, alsa = 2, pulse = 3 };

class AudioDeviceSelector {
public:
    // The backends to try, in order, for a setting's text (null: unset). An unknown text is
    // refused with std::invalid_argument.
    static std::vector<AudioDeviceBackend> candidates(const char* setting);
    // "jack", "alsa", "pulse", "null".
    static std::string name(AudioDeviceBackend backend);
    // The device for the current setting (the default factory).
    static std::shared_ptr<AVAudioIODevice> makeDevice();
    // The backend of a device made here.
    static AudioDeviceBackend backendOf(const AVAudioIODevice& device);
    // The null device sized from the session's preferences.
    static std::shared_ptr<AVAudioIODevice> makeNullDevice();
    // The period to ask a device for at that rate: the session's preferred IO buffer duration
    // (16 to 4096 frames), else 512 frames.
    static AUAudioFrameCount requestedFrames(double sampleRate);
};
