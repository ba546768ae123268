#pragma once
// One bus of an older unit with its own sample memory: a platform bus and a PCM buffer of the
// unit's maximum frame count in the bus format. The render path only re-points and re-sizes the
// buffer's mutable list; memory is made when render resources are allocated.
#include <memory>

#include "platform/audiotoolbox/AUAudioUnitBus.hpp"
#include "platform/audiotoolbox/AURenderEvent.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"

struct BufferedBus {
    void init(std::shared_ptr<AVAudioFormat> format, AUAudioChannelCount maxChannels);
    void allocateRenderResources(AUAudioFrameCount maxFrames);
    void deallocateRenderResources();

    // Input side: the mutable list over the bus memory, never sized above `maxFrames`.
    void prepareBufferList(AUAudioFrameCount frameCount);
    // −10876 without a pull block; otherwise the pull block's status for the bus memory.
    AUAudioUnitStatus pullInput(AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timestamp,
                                AUAudioFrameCount frameCount, NSInteger inputBusNumber,
                                const AURenderPullInputBlock& pullInputBlock);
    // Sizes the host's buffers for the cycle; a buffer without memory gets the bus's own. Only as
    // many buffers as both lists hold are touched; frames beyond the bus capacity are not given.
    void prepareOutputBufferList(AudioBufferList* outBufferList, AUAudioFrameCount frameCount, bool zeroFill);

    std::shared_ptr<AUAudioUnitBus> bus;
    AUAudioFrameCount maxFrames = 0;
    std::shared_ptr<AVAudioPCMBuffer> pcmBuffer;
    const AudioBufferList* audioBufferList = nullptr;
    AudioBufferList* mutableAudioBufferList = nullptr;
};
