/*
 * Checks the wave-table player by rendering it through a graph rig and reading frame numbers back
 * out of the sound. The test files hold a ramp, so an output sample names the source frame it came
 * from, and a wrong start, direction or end shows up as a wrong value. Callbacks are counted in
 * local variables. Several checks rest on the state left by the steps before them, so the order
 * inside a test matters.
 */
#include "brindle/samplers/wavetable/BRWaveTable.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>

#include "brindle/samplers/testing/BRSamplerGraphRig.hpp"
#include "platform/foundation/OSLog.hpp"

namespace {

// A file whose channel c holds (c ? −k : k) · 1e-4 at frame k, so a sample tells its frame.
std::shared_ptr<BRAudioFile> rampFile(std::size_t frames, std::size_t channels, const std::string& name) {
    BRAudioFile::FloatChannelData data(channels, std::vector<float>(frames));
    for (std::size_t c = 0; c < channels; ++c)
        for (std::size_t k = 0; k < frames; ++k) data[c][k] = (c ? -1.0f : 1.0f) * static_cast<float>(k) * 1e-4f;
    // Written to disk and opened again, so the player loads from a file as it would in use.
    auto written = BRAudioFile::createFileFromFloats(data, BRAudioFile::BaseDirectory::temp, name);
    return BRAudioFile::forReading(written->url());
}

float frame(std::uint32_t k) { return static_cast<float>(k) * 1e-4f; }

// out[i] is frame first + step·i for i < length, then silence.
void expectFrames(const std::vector<float>& out, std::int64_t first, int step, std::size_t length) {
    // ASSERT_NEAR leaves this helper at the first wrong frame, so a shifted output gives one
    // message, not thousands; the calling test goes on. Neighbouring frames differ by 1e-4, far
    // more than the tolerance.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float expected = i < length ? frame(static_cast<std::uint32_t>(first + step * std::int64_t(i))) : 0.0f;
        ASSERT_NEAR(out[i], expected, 1e-6) << "frame " << i;
    }
}

// Exactly n frames of the left output.
std::vector<float> renderFrames(BRSamplerGraphRig& rig, std::size_t n) {
    // Asks for half a frame more than n, so a product that rounds to just below n cannot lose a
    // frame when cut to a whole number.
    return rig.render((static_cast<double>(n) + 0.5) / 44100.0);
}

bool logged(const OSLogCapture& capture, const std::string& text) {
    const auto messages = capture.messages();
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& m) { return m.find(text) != std::string::npos; });
}

// Owns the temporary files of one test. Declare it before the player, so that the files are
// removed after the player is gone. Names count up from wavetable-0 in each instance, so two
// instances alive together would write to the same names.
struct Files {
    std::vector<std::shared_ptr<BRAudioFile>> made;
    std::shared_ptr<BRAudioFile> ramp(std::size_t frames, std::size_t channels) {
        made.push_back(rampFile(frames, channels, "wavetable-" + std::to_string(made.size())));
        return made.back();
    }
    ~Files() {
        for (const auto& f : made) std::filesystem::remove(f->url().path());
    }
};

}  // namespace

TEST(BRWaveTable, PlaysItsWholeFileThroughTheGraphAndStops) {
    BRSamplerGraphRig rig;
    Files files;
    int completions = 0, loads = 0;
    auto player = std::make_shared<BRWaveTable>(files.ramp(4000, 1), 123, 7, 1.0, 1.0, 0,
                                                [&] { ++completions; }, [&] { ++loads; });
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(player->startPoint(), 0u);
    EXPECT_EQ(player->endPoint(), 4000u);  // the file's length, whatever was passed
    EXPECT_EQ(player->loopEndPoint(), 4000u);
    EXPECT_EQ(player->size(), 4000u);
    // No maximum was passed, so the first file sized the tables.
    EXPECT_EQ(player->maximumSamples(), 4000u);
    EXPECT_EQ(player->originalSampleRate(), 44100.0);
    EXPECT_EQ(player->internalAU()->size(), 4000);

    rig.start(player);
    player->start();
    EXPECT_TRUE(player->isStarted());
    // 4000 frames of sound and 410 of silence, so the end and its completion fall inside this
    // render.
    auto out = renderFrames(rig, 4410);
    expectFrames(out, 0, 1, 4000);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(player->isStarted());

    // Mono plays on both sides; backwards runs from the end point towards the start.
    player->setRate(-1);
    player->start();
    out = renderFrames(rig, 441);
    // Playback starts at the end point 4000, one past the last frame, so out[0] is left unchecked
    // and frame 3999 is expected at out[1]. The 440 frames compared run down to 3560.
    EXPECT_NEAR(out[1], frame(3999), 1e-6);
    expectFrames(std::vector<float>(out.begin() + 1, out.end()), 3999, -1, 440);
    EXPECT_NEAR(rig.buffer->floatChannelData()[1][10], out[10], 1e-7);
    EXPECT_TRUE(player->isStarted());
}

TEST(BRWaveTable, PlaysTemporaryPointsOnceThenTheStoredSpanAgain) {
    BRSamplerGraphRig rig;
    Files files;
    int completions = 0;
    auto player = std::make_shared<BRWaveTable>(files.ramp(4000, 2));
    player->setCompletionHandler([&] { ++completions; });
    rig.start(player);

    player->playFrom(1000, 2000);
    auto out = renderFrames(rig, 500);
    expectFrames(out, 1000, 1, 500);
    // 500 of the span's 1000 frames are done. position() scales that by the whole file, 0.5 · 4000
    // = 2000, and is not the source frame, which is near 1500.
    EXPECT_DOUBLE_EQ(player->normalizedPosition(), 0.5);
    EXPECT_DOUBLE_EQ(player->position(), 2000);
    EXPECT_NEAR(rig.buffer->floatChannelData()[1][499], -frame(1499), 1e-6);  // stereo keeps its sides
    out = renderFrames(rig, 600);
    expectFrames(out, 1500, 1, 500);
    EXPECT_EQ(completions, 1);

    // The temporary points did not replace the stored ones: this plays 0 to 4000 again.
    player->start();
    out = renderFrames(rig, 4410);
    expectFrames(out, 0, 1, 4000);
    EXPECT_EQ(completions, 2);

    // A length that would carry the end past 2^32 − 1 plays to the end of the file.
    player->play(3900, std::numeric_limits<std::uint32_t>::max());
    out = renderFrames(rig, 200);
    // 4000 − 3900 leaves 100 frames of sound. Added in 32 bits, the end would wrap to 3899, before
    // the start.
    expectFrames(out, 3900, 1, 100);
    player->play(2500);
    out = renderFrames(rig, 1764);
    expectFrames(out, 2500, 1, 1500);

    // A note plays the points the unit last received; stopping the note stops it.
    player->internalAU()->setStartPoint(300);
    // The player's own start point is still 0, so hearing frame 300 shows that a note sends no
    // points.
    player->play(60, 100, 440.0, 0);
    out = renderFrames(rig, 10);
    expectFrames(out, 300, 1, 10);
    player->stop(60);
    EXPECT_FALSE(player->isStarted());
}

TEST(BRWaveTable, SendsPointsLimitedToItsSizeAndRateDirectUntilSetUp) {
    BRSamplerGraphRig rig;
    auto player = std::make_shared<BRWaveTable>(nullptr, 0, 0, 1.0, 1.0, 44100);
    auto unit = player->internalAU();
    EXPECT_EQ(player->size(), 44100u);
    EXPECT_EQ(unit->size(), 44100);

    player->setEndPoint(50000);
    EXPECT_EQ(player->endPoint(), 50000u);
    EXPECT_EQ(unit->endPoint(), 44100);
    // Changed behind the player's back as a marker: a 7 that survives the next call proves nothing
    // was sent. The loop flag and ramp duration below use the same trick to prove the opposite.
    unit->setEndPoint(7);
    player->setEndPoint(50000);  // unchanged: nothing is sent
    EXPECT_EQ(unit->endPoint(), 7);
    unit->setLoop(true);
    player->setLoopEnabled(false);  // sent even unchanged
    EXPECT_FALSE(unit->loop());
    unit->setRampDuration(1);
    player->setRampDuration(player->rampDuration());
    EXPECT_EQ(unit->rampDuration(), BRSettings::rampDuration());

    player->setRate(-1);
    player->setVolume(20);
    EXPECT_EQ(unit->rate(), -1);
    EXPECT_EQ(unit->volume(), 10);  // the unit limits it
    EXPECT_EQ(player->volume(), 20);

    // From here the render resources are allocated, so the next rate takes the other path: the
    // unit still reads −1 right after the call, and the kernel has 10 after a render.
    rig.start(player);
    player->setRate(25);  // through the tree now: limited to 10 and ramped
    EXPECT_EQ(unit->rate(), -1);
    renderFrames(rig, 44);
    EXPECT_EQ(unit->kernel().rate(), 10);
}

TEST(BRWaveTable, RefusesFilesItCannotHoldAndChangesNothing) {
    BRSamplerGraphRig rig;
    Files files;
    OSLogCapture capture;
    auto player = std::make_shared<BRWaveTable>(nullptr, 0, 0, 1.0, 1.0, 100);
    // Ten frames would fit in the 100 available, so the channel count alone causes this refusal.
    player->load(files.ramp(10, 3));
    EXPECT_TRUE(logged(capture, "BRWaveTable currently only supports mono or stereo samples"));
    player->load(files.ramp(200, 1));  // longer than the tables
    EXPECT_TRUE(logged(capture, "more frames than the sample tables hold"));
    EXPECT_EQ(player->avAudiofile(), nullptr);
    EXPECT_EQ(player->size(), 100u);
    EXPECT_EQ(player->endPoint(), 0u);

    capture.clear();
    // 0x80000000 is 2147483648, the smallest value refused.
    auto huge = std::make_shared<BRWaveTable>(nullptr, 0, 0, 1.0, 1.0, 0x80000000u);
    EXPECT_TRUE(logged(capture, "maximumSamples must be below 2147483648"));
    EXPECT_EQ(huge->maximumSamples(), 0u);

    // An empty file makes empty tables: it plays nothing and ends.
    int completions = 0;
    auto empty = std::make_shared<BRWaveTable>(files.ramp(0, 1), 0, 0, 1.0, 1.0, 0, [&] { ++completions; });
    EXPECT_EQ(empty->size(), 0u);
    rig.start(empty);
    empty->start();
    // A length of 0 makes the helper expect silence in all 441 frames; the completion must still
    // run once.
    expectFrames(renderFrames(rig, 441), 0, 0, 0);
    EXPECT_EQ(completions, 1);
}
