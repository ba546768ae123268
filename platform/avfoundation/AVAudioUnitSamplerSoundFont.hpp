#pragma once
// A SoundFont bank played by FluidSynth for the platform sampler. Built whole on the loading
// thread (file read, preset chosen on all 16 channels); after that only the render thread touches
// it. FluidSynth runs without its API mutex, threads, reverb or chorus, and with its voice pool
// allocated up front, so the render-side calls neither lock nor allocate.
#include <cstdint>
#include <memory>
#include <string>

struct _fluid_hashtable_t;
struct _fluid_synth_t;

class AVAudioUnitSamplerSoundFont {
public:
    // Bank MSB 121 selects the melodic bank `bankLSB`, 120 the percussion bank (128 in the file);
    // `program` < 0 takes the bank's first preset. Throws NSError (NSOSStatusErrorDomain,
    // kAudioUnitErr_InvalidFile for a file that is not a SoundFont or is damaged,
    // kAudioUnitErr_InvalidPropertyValue for a preset the bank lacks or another MSB).
    static std::unique_ptr<AVAudioUnitSamplerSoundFont> load(const std::string& path, int program,
                                                             std::uint8_t bankMSB, std::uint8_t bankLSB,
                                                             double sampleRate);
    // A RIFF file of the SoundFont form; says nothing of its chunks.
    static bool isSoundFont(const std::string& bytes);
    ~AVAudioUnitSamplerSoundFont();
    AVAudioUnitSamplerSoundFont(const AVAudioUnitSamplerSoundFont&) = delete;
    AVAudioUnitSamplerSoundFont& operator=(const AVAudioUnitSamplerSoundFont&) = delete;

    double sampleRate() const { return sampleRate_; }
    // The same bank and preset for another output rate.
    std::unique_ptr<AVAudioUnitSamplerSoundFont> atRate(double sampleRate) const {
        return build(path_, bank_, program_, sampleRate);
    }

    // Render thread only.
    void midi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    void setTuning(float cents);
    void reset();
    // Adds `frames` frames to left and right (which may be the same buffer).
    void render(float* left, float* right, std::uint32_t frames);

private:
    AVAudioUnitSamplerSoundFont() = default;
    static std::unique_ptr<AVAudioUnitSamplerSoundFont> build(const std::string& path, int bank, int program,
                                                              double sampleRate);

    std::string path_;
    int bank_ = 0, program_ = 0;

    _fluid_hashtable_t* settings_ = nullptr;
    _fluid_synth_t* synth_ = nullptr;
    double sampleRate_ = 44100;
    float cents_ = 0;
};
