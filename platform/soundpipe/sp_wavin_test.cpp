/*
 * Writes temporary sound files whose samples encode their own frame and channel, then checks what
 * the streaming reader returns for them. The fixture holds a context, a reader and the list of
 * files to delete, fresh for each test. Blocks arrive from a reader running alongside the test, so
 * a first read goes through a polling helper, while later steps sleep briefly and then demand an
 * unchanged miss count.
 */
#include "platform/soundpipe/sp_wavin.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/AllocationCounter.hpp"

namespace {
// Frame f, channel c holds (f + 1) / 100000 · (c ? -1 : 1).
float value(std::int64_t frame, int channel) { return static_cast<float>(frame + 1) / 100000 * (channel ? -1 : 1); }

class SpWavinTest : public ::testing::Test {
protected:
    void SetUp() override {
        sp_create(&sp_);
        sp_wavin_create(&wav_);
    }
    // The reader goes before its context, and the files are deleted last, once nothing in the
    // fixture uses them.
    void TearDown() override {
        sp_wavin_destroy(&wav_);
        sp_destroy(&sp_);
        for (const auto& p : paths_) std::filesystem::remove(p);
    }
    std::string write(int channels, std::int64_t frames, int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT) {
        // The list's size before the push numbers the file, and the process id keeps test
        // processes running side by side from sharing a name.
        paths_.push_back(std::filesystem::temp_directory_path() / ("wavin-" + std::to_string(paths_.size()) + "-" +
                                                                   std::to_string(::getpid()) + ".wav"));
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = channels;
        info.format = format;
        SNDFILE* f = sf_open(paths_.back().c_str(), SFM_WRITE, &info);
        std::vector<float> data(static_cast<std::size_t>(frames * channels));
        for (std::int64_t i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c) data[static_cast<std::size_t>(i * channels + c)] = value(i, c);
        sf_writef_float(f, data.data(), frames);
        sf_close(f);
        return paths_.back();
    }
    // Reads until the block is cached (the first reads miss and read 0).
    float settled(SPFLOAT index) {
        // Zero can stand for "not loaded yet" because no written sample is 0: frame 0 already
        // holds 0.00001. The 2000 tries sleep at least 0.4 s in total before giving up.
        for (int i = 0; i < 2000; ++i) {
            const float v = sp_wavin_get_sample(sp_, wav_, index);
            if (v != 0) return v;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return 0;
    }
    sp_data* sp_ = nullptr;
    sp_wavin* wav_ = nullptr;
    std::vector<std::string> paths_;
};
}  // namespace

TEST_F(SpWavinTest, RefusesWhatIsNotAReadableWav) {
    EXPECT_EQ(sp_wavin_init(sp_, wav_, "/nonexistent/file.wav"), SP_NOT_OK);
    const std::string aiff = write(1, 100, SF_FORMAT_AIFF | SF_FORMAT_FLOAT);
    EXPECT_EQ(sp_wavin_init(sp_, wav_, aiff.c_str()), SP_NOT_OK);
    // The temporary stream closes at the end of this statement, so the text has replaced the WAV
    // on disk before init opens it.
    std::ofstream(write(1, 1)) << "garbage";
    EXPECT_EQ(sp_wavin_init(sp_, wav_, paths_.back().c_str()), SP_NOT_OK);
    EXPECT_EQ(sp_wavin_channels(wav_), 0u);
    EXPECT_EQ(sp_wavin_get_sample(sp_, wav_, 0), 0.0f);
}

TEST_F(SpWavinTest, ReadsCachedBlocksAroundThePlayHead) {
    const std::int64_t frames = 100000;
    ASSERT_EQ(sp_wavin_init(sp_, wav_, write(2, frames).c_str()), SP_OK);
    EXPECT_EQ(sp_wavin_channels(wav_), 2u);
    EXPECT_EQ(sp_wavin_sample_rate(wav_), 44100);
    EXPECT_EQ(sp_wavin_total_samples(wav_), 200000u);

    // Indices count interleaved samples: frame f is at 2f on the left and 2f + 1 on the right. So
    // 21.5 is the right channel at frame 10.5, expected as -0.000115.
    EXPECT_FLOAT_EQ(settled(0), value(0, 0));
    EXPECT_FLOAT_EQ(sp_wavin_get_sample(sp_, wav_, 1), value(0, 1));
    // Halfway between frames 10 and 11 on the right channel.
    EXPECT_NEAR(sp_wavin_get_sample(sp_, wav_, 21.5f), (value(10, 1) + value(11, 1)) / 2, 1e-7);
    EXPECT_EQ(sp_wavin_get_sample(sp_, wav_, 2 * frames), 0.0f);  // past the end

    // Played forwards from the start, the next blocks are already there: no miss, no allocation.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto missesBefore = sp_wavin_misses(wav_);
    {
        AllocationCounter counter;
        for (std::int64_t f = 0; f < 8000; ++f) EXPECT_FLOAT_EQ(sp_wavin_get_sample(sp_, wav_, 2 * f), value(f, 0));
        EXPECT_EQ(counter.count(), 0u);
    }
    EXPECT_EQ(sp_wavin_misses(wav_), missesBefore);

    // A seek far away misses until the reader has the block, then reads it; beyond the file is held inside.
    sp_wavin_seek(sp_, wav_, 2 * 90000);
    EXPECT_FLOAT_EQ(settled(2 * 90000), value(90000, 0));
    // Index 1000000 lies far beyond the 200000 samples; the last frame, whose left value is 1.0,
    // must still be readable afterwards.
    sp_wavin_seek(sp_, wav_, 10 * frames);
    EXPECT_FLOAT_EQ(settled(2 * (frames - 1)), value(frames - 1, 0));

    // Played backwards, blocks before the head are fetched ahead of it.
    for (std::int64_t f = frames - 1; f > frames - 5000; --f) sp_wavin_get_sample(sp_, wav_, 2 * f);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The count is taken after the first 4999 backward frames, so misses while the direction
    // changes are allowed; the next 7000 frames must add none.
    const auto missesBack = sp_wavin_misses(wav_);
    for (std::int64_t f = frames - 5000; f > frames - 12000; --f) sp_wavin_get_sample(sp_, wav_, 2 * f);
    EXPECT_EQ(sp_wavin_misses(wav_), missesBack);

    sp_wavin_reset_to_start(sp_, wav_);
    EXPECT_FLOAT_EQ(settled(0), value(0, 0));
}
