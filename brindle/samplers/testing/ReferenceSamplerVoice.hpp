#pragma once
#include "brindle/samplers/core/ADSREnvelope.hpp"
#include "brindle/samplers/core/AHDSHREnvelope.hpp"
#include "brindle/samplers/core/FunctionTable.hpp"
#include "brindle/samplers/core/JunoFilter.hpp"
#include "brindle/samplers/core/LowPassFilter2.hpp"
#include "brindle/samplers/core/SampleBuffer.hpp"

namespace BrindleCore {

// The sampler voice as it rendered before its loop was vectorised: frame by frame in double, the
// filter inside the frame loop. Tests compare the voice of today with it; nothing else uses it.
class ReferenceSamplerVoice {
public:
    struct Reader {
        bool loopEnabled = false;
        double position = 0.0;   // frames
        double increment = 1.0;  // frames per output frame at unit pitch
        double pitchRatio = 1.0;
    };

    ReferenceSamplerVoice();
    ReferenceSamplerVoice(const ReferenceSamplerVoice&) = delete;
    ReferenceSamplerVoice& operator=(const ReferenceSamplerVoice&) = delete;

    void init(double sampleRate);

    void start(unsigned noteNumber, float sampleRate, float frequency, float volume,
               SampleBuffer* buffer, bool legato, bool glideOn, bool junoFilter);
    // A new note on a busy voice: the old one fades out first.
    void restartNewNote(unsigned noteNumber, float sampleRate, float frequency, float volume,
                        SampleBuffer* buffer, bool legato, bool glideOn, bool junoFilter);
    // Changes the pitch only.
    void restartNewNoteLegato(unsigned noteNumber, float sampleRate, float frequency, bool glideOn,
                              bool junoFilter);
    void restartSameNote(float volume, SampleBuffer* buffer);
    void release(bool loopThruRelease);
    void stop();

    // True when the voice has finished and should be freed.
    bool prepToGetSamples(int sampleCount, float masterVolume, float pitchOffset, float cutoffMultiple,
                          float keyTracking, float cutoffEnvelopeStrength,
                          float cutoffEnvelopeVelocityScaling, float resonance,
                          float pitchADSRSemitones, float voiceVibratoDepth,
                          float voiceVibratoFrequency, float isVintageFilterADSR, float isJunoFilter,
                          float isGlideOn, float userCutoff);
    // Adds the chunk into both buffers; true when the sample ran out during it.
    bool getSamples(int sampleCount, float* left, float* right, bool junoFilter);

    float sampleRate = 44100.0f;
    Reader reader;
    SampleBuffer* currentBuffer = nullptr;
    LowPassFilter2 leftFilter, rightFilter;
    JunoFilter leftJunoFilter, rightJunoFilter;
    AHDSHREnvelope ampEnv;
    ADSREnvelope filterEnv;
    ADSREnvelope pitchEnv;
    CountedPhaseOscillator ownVibrato;
    bool restartVoiceLFO = false;
    float* glideSecPerOctave = nullptr;
    int noteNumber = -1;
    float currentFrequency = 0.0f;
    float glideOffset = 0.0f;
    float pitchEnvOffset = 0.0f;
    float vibratoOffset = 0.0f;
    float noteGain = 0.0f;
    float fadingGain = 0.0f;
    SampleBuffer* pendingBuffer = nullptr;
    float chunkGain = 0.0f;
    float ampGain = 0.0f;
    float ampTarget = 0.0f;
    float ampStep = 0.0f;
    int ampStepsLeft = 0;
    bool filterActive = false;
    bool lfoStarted = false;

private:
    void setupBuffer(SampleBuffer* buffer, float frequency);
    double incrementFor(const SampleBuffer* buffer, float frequency) const;
    void setupGlide(float newFrequency);
    void setFilterRate(bool junoFilter);
    void restartLFOIfAsked();
    void rampTo(float value, int sampleCount);
    void setFilters(double cutoff, double resonance, bool junoFilter);
    template <bool Stereo, int Filter>
    bool render(int sampleCount, float* left, float* right);

    float glideRate() const { return glideSecPerOctave ? *glideSecPerOctave : 0.0f; }

    // The fade of a restart has ended: the pending buffer starts with the next chunk, so the gain
    // passes through zero between the two sounds.
    bool switchPending_ = false;
    float lastSemitones_ = 0.0f;
    float vibratoFrequency_ = 5.0f;
    double lowPassCutoff_ = -1.0, lowPassResonance_ = -1.0;  // last set on the low-pass pair
};

}  // namespace BrindleCore
