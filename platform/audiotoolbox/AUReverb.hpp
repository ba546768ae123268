#pragma once
// The platform's reverb ("aufx"/"mrev"/"appl") behind AVAudioUnitReverb. Parameter: 0 wet/dry mix
// 0 … 100 % (100). Decided here:
// - A stereo feedback-delay reverb (the kit's revsc); each factory preset sets its feedback and
//   damping, from a small room (short and bright) to a cathedral (long and dark).
// - Channels beyond two pass dry; a mono bus feeds both reverb inputs and takes the left output.
#include <atomic>

#include "platform/audiotoolbox/AUBuiltInEffect.hpp"

struct sp_data;
struct sp_revsc;

enum class AUReverbPreset : NSInteger {
    smallRoom = 0, mediumRoom = 1, largeRoom = 2, mediumHall = 3, largeHall = 4, plate = 5, cathedral = 6,
};

class AUReverb : public AUBuiltInEffect {
public:
    static constexpr OSType kSubType = 0x6D726576;  // 'mrev'
    AUReverb(const AudioComponentDescription& description, AudioComponentInstantiationOptions options = 0);
    ~AUReverb() override;

    void loadFactoryPreset(AUReverbPreset preset);
    AUReverbPreset preset() const { return static_cast<AUReverbPreset>(preset_.load()); }
    // The reverb's feedback and damping cutoff of a preset.
    static void presetSettings(AUReverbPreset preset, float& feedback, float& cutoff);

protected:
    void prepare(double sampleRate, UInt32 channels, AUAudioFrameCount maxFrames) override;
    void process(const float* const* in, float* const* out, UInt32 channels, AUAudioFrameCount frames) override;

private:
    void release();
    std::atomic<NSInteger> preset_{static_cast<NSInteger>(AUReverbPreset::mediumHall)};
    sp_data* sp_ = nullptr;
    sp_revsc* reverb_ = nullptr;
};
