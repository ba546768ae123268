#pragma once
// One pitch shifter of the kit per channel, shared by the time-pitch and variable-speed units.
#include <vector>

#include "platform/audiotoolbox/CoreAudioTypes.hpp"

struct sp_data;
struct sp_pshift;

class AUPitchShift {
public:
    AUPitchShift() = default;
    ~AUPitchShift();
    AUPitchShift(const AUPitchShift&) = delete;
    AUPitchShift& operator=(const AUPitchShift&) = delete;

    // Control thread.
    void prepare(double sampleRate, UInt32 channels);
    // Render thread: semitones of shift, window and crossfade in samples.
    void process(const float* const* in, float* const* out, UInt32 channels, UInt32 frames, float semitones,
                 float window, float crossfade);

private:
    void release();
    sp_data* sp_ = nullptr;
    std::vector<sp_pshift*> shifters_;
};
