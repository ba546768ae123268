#pragma once
// A unit that hosts a whole engine in real-time manual rendering: the engine's input node reads
// the unit's input buffers of the cycle, and each cycle renders the engine's output into the
// unit's output. When the engine does not render, the cycle falls back to pass-through.
#include <atomic>
#include <memory>
#include <optional>

#include "brindle/internals/BufferedAudioUnit.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"

class AudioEngineUnit : public BufferedAudioUnit {
public:
    static inline const std::string ErrorDomain = "AudioEngineUnit";

    explicit AudioEngineUnit(const AudioComponentDescription& componentDescription,
                             AudioComponentInstantiationOptions options = 0);

    void allocateRenderResources() override;
    void deallocateRenderResources() override;
    BRProcessEventsBlock processEventsBlock(const std::shared_ptr<AVAudioFormat>& format) override;
    bool setIOFormat(const std::shared_ptr<AVAudioFormat>& format, std::optional<NSError>* error);

    const std::shared_ptr<AVAudioEngine>& audioEngine() const { return _audioEngine; }

private:
    std::atomic<const AudioBufferList*> inputNodeBufferlist{nullptr};
    std::shared_ptr<AVAudioEngine> _audioEngine;
};
