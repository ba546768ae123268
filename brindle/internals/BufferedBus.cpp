/*
 * Keeps a bus, its PCM buffer and two raw list pointers into that buffer in step. init makes the
 * bus, allocateRenderResources the memory, and after that pullInput and prepareOutputBufferList
 * can serve each render cycle. The list pointers are valid only while pcmBuffer lives, so they are
 * set and cleared together with it.
 */
#include "brindle/internals/BufferedBus.hpp"

#include <algorithm>
#include <cstring>

#include "platform/foundation/NSError.hpp"

// Memory from an earlier use is dropped first, as it was made for the old format. If the bus
// cannot be created it stays null, later allocation yields no buffer, and pullInput reports the
// unit as uninitialized.
void BufferedBus::init(std::shared_ptr<AVAudioFormat> format, AUAudioChannelCount maxChannels) {
    maxFrames = 0;
    pcmBuffer.reset();
    audioBufferList = nullptr;
    mutableAudioBufferList = nullptr;
    try {
        bus = AUAudioUnitBus::create(std::move(format));
    } catch (const NSError&) {
        bus = nullptr;
    }
    if (bus) bus->setMaximumChannelCount(maxChannels);
}

void BufferedBus::allocateRenderResources(AUAudioFrameCount frames) {
    maxFrames = frames;
    pcmBuffer = bus ? AVAudioPCMBuffer::create(bus->format(), frames) : nullptr;
    audioBufferList = pcmBuffer ? pcmBuffer->audioBufferList() : nullptr;
    mutableAudioBufferList = pcmBuffer ? pcmBuffer->mutableAudioBufferList() : nullptr;
}

// The bus and maxFrames stay, so allocateRenderResources can be called again without init.
void BufferedBus::deallocateRenderResources() {
    pcmBuffer.reset();
    audioBufferList = nullptr;
    mutableAudioBufferList = nullptr;
}

void BufferedBus::prepareBufferList(AUAudioFrameCount frameCount) {
    if (!audioBufferList || !mutableAudioBufferList) return;
    // Each buffer is sized for one float per frame. With maxFrames 512, a request for 1024 frames
    // gives 2048 bytes, not 4096.
    const UInt32 byteSize = std::min(frameCount, maxFrames) * static_cast<UInt32>(sizeof(float));
    mutableAudioBufferList->mNumberBuffers = audioBufferList->mNumberBuffers;
    for (UInt32 i = 0; i < audioBufferList->mNumberBuffers; ++i) {
        mutableAudioBufferList->mBuffers[i].mNumberChannels = audioBufferList->mBuffers[i].mNumberChannels;
        mutableAudioBufferList->mBuffers[i].mData = audioBufferList->mBuffers[i].mData;
        mutableAudioBufferList->mBuffers[i].mDataByteSize = byteSize;
    }
}

AUAudioUnitStatus BufferedBus::pullInput(AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timestamp,
                                         AUAudioFrameCount frameCount, NSInteger inputBusNumber,
                                         const AURenderPullInputBlock& pullInputBlock) {
    if (!pullInputBlock) return kAudioUnitErr_NoConnection;
    if (!mutableAudioBufferList) return kAudioUnitErr_Uninitialized;
    // The list still has the previous cycle's sizes, so it is set up before the pull block sees
    // it.
    prepareBufferList(frameCount);
    return pullInputBlock(actionFlags, timestamp, frameCount, inputBusNumber, mutableAudioBufferList);
}

void BufferedBus::prepareOutputBufferList(AudioBufferList* outBufferList, AUAudioFrameCount frameCount,
                                          bool zeroFill) {
    if (!outBufferList || !audioBufferList) return;
    // Taking the smaller count keeps the loop inside both lists.
    const UInt32 count = std::min(outBufferList->mNumberBuffers, audioBufferList->mNumberBuffers);
    for (UInt32 i = 0; i < count; ++i) {
        AudioBuffer& out = outBufferList->mBuffers[i];
        out.mNumberChannels = audioBufferList->mBuffers[i].mNumberChannels;
        UInt32 byteSize = frameCount * static_cast<UInt32>(sizeof(float));
        if (!out.mData) {
            out.mData = audioBufferList->mBuffers[i].mData;
            // Bus memory has a fixed size: with room for 64 frames, a cycle of 1000 gets 256 bytes
            // rather than 4000. The zero fill below uses this reduced size too.
            byteSize = std::min(byteSize, audioBufferList->mBuffers[i].mDataByteSize);
        }
        out.mDataByteSize = byteSize;
        if (zeroFill) std::memset(out.mData, 0, out.mDataByteSize);
    }
}
