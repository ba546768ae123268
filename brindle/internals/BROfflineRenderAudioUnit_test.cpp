/*
 * Drives the unit without an engine: a test host supplies the upstream pull block, and the local
 * renderLive() plays the part of the live render cycle. Upstream delivers a constant 0.5, so
 * passed-through audio and silence can be told apart from a single sample. The tests cover how a
 * render is cut into chunks, the silence of live cycles during a render, rendering with the stored
 * pull block, and the error texts. The buffer test needs its live cycle first, because that is
 * what stores the block.
 */
#include "brindle/internals/BROfflineRenderAudioUnit.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "brindle/testing/BRUnitTestHost.hpp"

namespace {

float half(std::uint32_t, std::uint32_t) { return 0.5f; }

std::shared_ptr<BROfflineRenderAudioUnit> allocatedUnit(AUAudioFrameCount maxFrames) {
    auto unit = std::make_shared<BROfflineRenderAudioUnit>(AudioComponentDescription{});
    // Set before the allocation, which sizes the unit's buffers from it.
    unit->setMaximumFramesToRender(maxFrames);
    unit->allocateRenderResources();
    return unit;
}

AUAudioUnitStatus renderLive(BROfflineRenderAudioUnit& unit, AudioBufferList* out, const AURenderPullInputBlock& pull) {
    AudioTimeStamp ts{};
    // Asks for 256 frames each time, so units driven through here need a maximum of at least that.
    return unit.renderBlock()(nullptr, &ts, 256, 0, out, pull);
}

TEST(BROfflineRenderAudioUnitTest, ChunksNeverExceedTheBuffersAndLiveOutputIsSilentMeanwhile) {
    struct Case {
        AUAudioFrameCount maxFrames, frames;
        std::size_t chunks;
        AUAudioFrameCount last;
    };
    // 44100 is 43 chunks of 1024 plus 68; with buffers of 512 frames, 2000 is 3 chunks of 512 plus
    // 464.
    for (const Case c : {Case{4096, 44100, 44, 68}, Case{512, 2000, 4, 464}}) {
        auto unit = allocatedUnit(c.maxFrames);
        BRUnitTestHost host(2, 4096, half);
        std::vector<AUAudioFrameCount> chunks;
        int silentLiveCycles = 0;
        const bool ok = unit->render(
            c.frames, host.pull,
            [&](const AudioBufferList* list, AUAudioFrameCount n, std::optional<NSError>*) {
                EXPECT_LE(list->mBuffers[0].mDataByteSize, c.maxFrames * 4u);
                chunks.push_back(n);
                if (chunks.size() == 2) {  // a live cycle on another thread while the render runs
                    // The rendering thread already owns the lock and may not try it again, so the
                    // live cycles need their own thread. Joining inside the consumer keeps them
                    // within the render.
                    std::thread live([&] {
                        BRUnitTestHost upstream(2, 256, half);
                        // `bare` brings no memory, so the unit must supply silent buffers; `owned`
                        // brings its own, and the 7 placed in it must be cleared.
                        auto bare = AudioBufferListCreate(2);
                        auto owned = AudioBufferListCreate(2, 256 * 4);
                        AudioBufferListChannel(owned.get(), 1)[9] = 7;
                        renderLive(*unit, bare.get(), upstream.pull);
                        renderLive(*unit, owned.get(), upstream.pull);
                        // No pulls shows that the silent cycles left upstream alone.
                        if (upstream.pulls == 0 && AudioBufferListChannel(bare.get(), 0)[3] == 0 &&
                            AudioBufferListChannel(owned.get(), 1)[9] == 0)
                            silentLiveCycles = 2;
                    });
                    live.join();
                }
                return true;
            },
            nullptr);
        EXPECT_TRUE(ok);
        EXPECT_EQ(chunks.size(), c.chunks);
        EXPECT_EQ(chunks.back(), c.last);
        EXPECT_EQ(silentLiveCycles, 2);
    }
}

TEST(BROfflineRenderAudioUnitTest, RendersToABufferWithTheCachedPullBlock) {
    auto unit = allocatedUnit(4096);
    std::optional<NSError> error;
    BRUnitTestHost host(2, 4096, half);
    auto bare = AudioBufferListCreate(2);
    ASSERT_EQ(renderLive(*unit, bare.get(), host.pull), noErr);  // passes through and keeps the block
    EXPECT_EQ(AudioBufferListChannel(bare.get(), 1)[100], 0.5f);

    auto buffer = unit->renderToBuffer(1.0, &error);
    ASSERT_TRUE(buffer) << (error ? error->localizedDescription() : "");
    EXPECT_EQ(buffer->frameLength(), 44100u);
    // One pull for the live cycle and 44 for the chunks of 44100 frames.
    EXPECT_EQ(host.pulls, 1 + 44);
    EXPECT_EQ(buffer->floatChannelData()[1][44099], 0.5f);

    unit->setInternalRenderEnabled(false);
    auto owned = AudioBufferListCreate(2, 256 * 4);
    // A leftover value that a disabled live path has to overwrite with silence.
    AudioBufferListChannel(owned.get(), 0)[0] = 3;
    renderLive(*unit, owned.get(), host.pull);
    EXPECT_EQ(AudioBufferListChannel(owned.get(), 0)[0], 0.0f);
}

TEST(BROfflineRenderAudioUnitTest, RefusalsCarryTheirTexts) {
    auto unit = allocatedUnit(256);
    std::optional<NSError> error;
    EXPECT_FALSE(unit->renderToBuffer(0, &error));
    EXPECT_EQ(error->domain(), "BROfflineRenderAudioUnit");
    EXPECT_EQ(error->localizedDescription(), "Can't render <= 0 seconds");
    // With no block stored, the four waits run out first: 256 frames at 44100 Hz are about 5.8 ms
    // each.
    EXPECT_FALSE(unit->renderToBuffer(1, &error));  // never rendered live
    EXPECT_EQ(error->localizedDescription(), "Node needs to be connected and engine needs to be running");
    BRUnitTestHost host(2, 16, half);
    EXPECT_FALSE(unit->render(16, AURenderPullInputBlock{}, [](auto, auto, auto) { return true; }, &error));
    EXPECT_EQ(error->localizedDescription(), "BROfflineRenderAudioUnit.render !pullInputBlock || !renderBlock");
    AURenderPullInputBlock failing = [](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount,
                                        NSInteger, AudioBufferList*) -> AUAudioUnitStatus { return -10863; };
    EXPECT_FALSE(unit->render(16, failing, [](auto, auto, auto) { return true; }, &error));
    // The upstream status is passed on unchanged as the error code.
    EXPECT_EQ(error->code(), -10863);
    EXPECT_EQ(error->localizedDescription(), "Cached pullInputBlock failed");

    auto f = unit->defaultFileFormat();
    EXPECT_EQ(f->commonFormat(), AVAudioCommonFormat::pcmFormatInt16);
    EXPECT_TRUE(f->isInterleaved());
    EXPECT_EQ(f->sampleRate(), 44100);
}

}  // namespace
