#pragma once
// A music-device unit that writes silence and hands note events to a stored callback: at once on
// the caller's thread for `startNote` / `stopNote`, and on the render thread for every
// three-byte MIDI event a render receives, in event order. The callback can be replaced while a
// render calls the old one: a render reads either copy, and a replaced copy is freed on the
// control side only once no render can still hold it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "brindle/internals/BRAudioUnit.hpp"
#include "brindle/internals/BufferedBus.hpp"

class BRCallbackInstrumentAudioUnit : public BRAudioUnit {
public:
    using Callback = std::function<void(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)>;

    explicit BRCallbackInstrumentAudioUnit(const AudioComponentDescription& componentDescription,
                                           AudioComponentInstantiationOptions options = 0);
    ~BRCallbackInstrumentAudioUnit() override;

    void setCallback(Callback callback);
    // (0x90, note, velocity) and (0x80, note, 0) when a callback is set.
    void startNote(std::uint8_t note, std::uint8_t velocity);
    void stopNote(std::uint8_t note);
    void destroy() {}

    void allocateRenderResources() override;
    void deallocateRenderResources() override;
    AUInternalRenderBlock internalRenderBlock() override;

private:
    void call(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    void freeRetired();

    BufferedBus outputBusBuffer_;
    std::atomic<Callback*> current_{nullptr};
    std::atomic<bool> rendering_{false};
    std::atomic<std::uint64_t> renders_{0};
    std::mutex control_;  // never taken by a render
    struct Retired {
        std::unique_ptr<Callback> callback;
        std::uint64_t renders;
    };
    std::vector<Retired> retired_;
};
