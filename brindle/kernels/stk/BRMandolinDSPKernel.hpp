#pragma once
// The four-course mandolin: four STK mandolin strings (the courses), each tuned and plucked on its
// own, sharing one detune and one body size, summed into every output channel. Every course ticks
// once a frame and each channel carries that sum. Silent, with the courses
// standing still, until the first pluck; from then on all four courses tick, and a course sounds
// only once it is plucked itself. The detune (0…10) and body size (0…3) ramps step once per
// frame; each course gets the reciprocal of the body size, which is held at 0.01 or above so a
// size of 0 stays finite.
//
// `init` writes the thirteen mandolin raw waves (STK's own, carried by the kernel) into a fresh
// folder of its own, sets STK's raw-wave path, builds four new courses (lowest frequency 100 Hz)
// and then sets the process-wide rate, all under the STK lock; the folder goes when the next is
// made or the kernel is destroyed. When the waves cannot be written or read it logs once and
// stays silent.
//
// Threads: tuning and plucking come from the node's thread as messages through a lock-free queue
// that the render thread applies at the start of each render; courses outside 0…3 are ignored.
#include <array>
#include <atomic>
#include <cstdint>

#include <stk/Mandolin.h>

#include "brindle/internals/BRDSPKernel.hpp"
#include "brindle/internals/ParameterRamper.hpp"
#include "brindle/kernels/BROutputBuffered.hpp"
#include "brindle/kernels/stk/BRSTKSupport.hpp"
#include "platform/audiotoolbox/MPSCQueue.hpp"

class BRMandolinDSPKernel : public BRDSPKernel, public BROutputBuffered {
public:
    static constexpr int kCourses = 4;
    static constexpr float kDetuneLimit = 10.0f;
    static constexpr float kBodySizeLimit = 3.0f;
    static constexpr float kBodySizeFloor = 0.01f;
    enum Address : AUParameterAddress { detuneAddress = 0, bodySizeAddress = 1 };

    BRMandolinDSPKernel();

    void init(std::int32_t channelCount, double sampleRate) override;
    void reset() { setUp_.store(true, std::memory_order_relaxed); }
    void process(std::uint32_t frameCount, std::uint32_t bufferOffset) override;
    void startRamp(AUParameterAddress address, float value, std::uint32_t duration) override;

    void setDetune(float value);
    void setBodySize(float value);
    void setFrequency(float frequency, std::int32_t course);
    void pluck(std::int32_t course, float position, std::int32_t velocity);
    void mute(std::int32_t) {}
    void setParameter(AUParameterAddress address, float value);
    float getParameter(AUParameterAddress address) const;

    bool isStarted() const { return started_.load(std::memory_order_relaxed); }
    bool isSetUp() const { return setUp_.load(std::memory_order_relaxed); }
    bool hasCourses() const { return courses_[0] != nullptr; }
    const std::string& rawWavePath() const { return folder_.path(); }
    // The current values, as written to the courses at the last frame.
    float detune() const { return detune_; }
    float bodySize() const { return bodySize_; }
    // What each course was given as its body size at the last frame.
    double bodySizeSent() const { return bodySizeSent_; }

private:
    struct Message {
        enum Kind : std::uint8_t { frequency, pluck } kind = frequency;
        std::int32_t course = 0;
        float value = 0, position = 0;
    };

    std::array<BRSTKPointer<stk::Mandolin>, kCourses> courses_;
    double rate_ = 44100;  // the rate the courses play at
    float detune_ = 1.0f;
    float bodySize_ = 1.0f;
    double bodySizeSent_ = 1.0;
    std::atomic<bool> started_{false};
    std::atomic<bool> setUp_{false};
    ParameterRamper detuneRamper_{1.0f};
    ParameterRamper bodySizeRamper_{1.0f};
    MPSCQueue<Message> messages_{256};
    BRRawWaveFolder folder_;
};
