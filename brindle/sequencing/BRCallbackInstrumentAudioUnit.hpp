#pragma once
// A music device that makes no sound and hands MIDI to user code: every three-byte MIDI event of a
// render call goes to a block on the render thread, at its place in the call; `startNote` and
// `stopNote` call the same block at once on the caller's thread. A sequencer track aimed at it
// turns sequenced notes into calls at render time.
//
// The block can be replaced while the render thread calls it: a replacement is published with
// one pointer swap, a call runs on the block it found, and a replaced block is released by a
// later replacement (or the unit's end) once no call runs, never on the render thread.
#include <cstdint>
#include <functional>

#include "brindle/internals/BRAudioUnit.hpp"
#include "brindle/internals/BufferedBus.hpp"
#include "brindle/kernels/BROutputBuffered.hpp"
#include "brindle/kernels/BRSoundpipeKernel.hpp"
#include "brindle/tables/BRPublishedSnapshot.hpp"

using BRMIDICallback = std::function<void(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)>;

class BRCallbackInstrumentDSPKernel : public BRSoundpipeKernel, public BROutputBuffered {
public:
    BRCallbackInstrumentDSPKernel() : callback_(BRMIDICallback{}) {}

    void process(std::uint32_t, std::uint32_t) override {}
    void startRamp(AUParameterAddress, float, std::uint32_t) override {}
    void handleMIDIEvent(const AUMIDIEvent& event) override {
        if (event.length == 3) call(event.data[0], event.data[1], event.data[2]);
    }

    void setCallback(BRMIDICallback callback) {
        callback_.update([&](BRMIDICallback& c) {
            c = std::move(callback);
            return true;
        });
    }
    BRMIDICallback callback() const {
        return callback_.read([](const BRMIDICallback& c) { return c; });
    }
    // Calls the block when one is set.
    void call(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) const {
        callback_.read([&](const BRMIDICallback& c) {
            if (c) c(status, data1, data2);
        });
    }

    bool started = false;
    bool resetted = false;

private:
    BRPublishedSnapshot<BRMIDICallback> callback_;
};

class BRCallbackInstrumentAudioUnit : public BRAudioUnit {
public:
    using Callback = BRMIDICallback;

    explicit BRCallbackInstrumentAudioUnit(const AudioComponentDescription& componentDescription,
                                           AudioComponentInstantiationOptions options = 0);

    void createParameters() override;
    void allocateRenderResources() override;
    void deallocateRenderResources() override;
    AUInternalRenderBlock internalRenderBlock() override;

    void setCallback(BRMIDICallback callback) { kernel_.setCallback(std::move(callback)); }
    // The block last set; empty before the first.
    BRMIDICallback callback() const { return kernel_.callback(); }
    void startNote(std::uint8_t note, std::uint8_t velocity) { kernel_.call(0x90, note, velocity); }
    void stopNote(std::uint8_t note) { kernel_.call(0x80, note, 0); }

    // The flag gates nothing: the block is called whether or not the unit is started.
    void start() override { kernel_.started = true; }
    void stop() override { kernel_.started = false; }
    bool isPlaying() const override { return kernel_.started; }
    bool isSetUp() const override { return kernel_.resetted; }
    void setShouldBypassEffect(bool bypass) override {
        BRAudioUnit::setShouldBypassEffect(bypass);
        kernel_.started = !bypass;
    }
    void destroy() {}

    BRCallbackInstrumentDSPKernel& kernel() { return kernel_; }

private:
    BRCallbackInstrumentDSPKernel kernel_;
    BufferedBus outputBusBuffer_;
};
