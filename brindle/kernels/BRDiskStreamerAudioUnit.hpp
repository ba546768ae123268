#pragma once
// The disk streamer's unit: the kernel inside, one output bus with its own memory (at most 2
// channels), and a tree of five parameters of which only "volume" (0…10) acts. Point, loop, rate
// and volume setters write through to the kernel at once; each getter returns the value last
// given (the volume as limited). Once render resources are allocated, tree changes reach the
// kernel as ramps.
#include <cstdint>

#include "brindle/kernels/BRDiskStreamerDSPKernel.hpp"
#include "brindle/kernels/BRPlayerUnit.hpp"

class BRDiskStreamerAudioUnit : public BRPlayerUnit<BRDiskStreamerDSPKernel> {
public:
    explicit BRDiskStreamerAudioUnit(const AudioComponentDescription& componentDescription,
                                     AudioComponentInstantiationOptions options = 0);

    void createParameters() override;

    // Not ramped, not limited.
    double getRate() const { return kernel_.rate(); }
    void setRate(double rate) { kernel_.setRate(rate); }

    // A WAV file's path; false when the file is refused (it cannot be opened as WAV, or has no
    // channels), which leaves the loaded file in place. The load completion runs inside.
    bool loadFile(const char* path) { return kernel_.loadFile(path); }
    // Frames per channel of the loaded file (2 before any load).
    std::int32_t size() const;
    // Back to the current start point (the end point while the rate is negative).
    void rewind() { kernel_.rewind(); }
    // A frame of the file, held inside it.
    void seekTo(double frames) { kernel_.seekTo(frames); }
};
