// The STK kernels: the raw waves they write, one tick a frame on every channel, triggers, the ramp
// duration, pitch, the shaker's MIDI, and the folders they make and remove.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <atomic>
#include <filesystem>
#include <thread>

#include "brindle/kernels/stk/BRClarinetDSP.hpp"
#include "brindle/kernels/stk/BRFluteDSP.hpp"
#include "brindle/kernels/stk/BRRhodesPianoDSP.hpp"
#include "brindle/kernels/stk/BRShakerDSP.hpp"
#include "brindle/kernels/stk/BRTubularBellsDSP.hpp"
#include "brindle/generators/testing/BRGeneratorMeasures.hpp"
#include "brindle/kernels/testing/BRKernelHarness.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/soundpipe/testing/sp_generate.hpp"

namespace {
constexpr double kRate = 44100;

// Copies the samples out, so they stay as they were when the harness renders again.
spm::Signal channel(const BRKernelHarness& h, std::uint32_t c, std::uint32_t n) {
    return spm::Signal(h.output(c), h.output(c) + n);
}

// Makes `parameters` public, so a test can read ramp durations and the values reached mid-ramp.
template <class K>
struct Probe : K {
    using K::parameters;
};

// Joins two bytes, high one first: 0x80, 0x01 gives -32767. The casts to unsigned char keep a byte
// above 0x7F from sign-extending over its neighbour.
std::int16_t sampleAt(const std::string& bytes, std::size_t i) {
    return static_cast<std::int16_t>((static_cast<unsigned char>(bytes[2 * i]) << 8) | static_cast<unsigned char>(bytes[2 * i + 1]));
}
}  // namespace

TEST(BRSTKKernels, RawWavesAreWrittenFromTheirFormulas) {
    BRKernelHarness h(createRhodesPianoDSP(2, kRate));
    const std::string folder = static_cast<BRRhodesPianoDSP&>(*h.kernel).rawWavePath();
    auto& fm = FileManager::defaultManager();
    const std::string sine = fm.contentsOfFile(folder + "/sinewave.raw");
    const std::string blank = fm.contentsOfFile(folder + "/fwavblnk.raw");
    // Two bytes a sample: 1024 samples make 2048 bytes and 256 make 512. These stop the test on a
    // short file, before `sampleAt` could index past its end.
    ASSERT_EQ(sine.size(), 2048u);
    ASSERT_EQ(blank.size(), 512u);
    for (std::size_t i = 0; i < 1024; ++i)
        ASSERT_EQ(sampleAt(sine, i), static_cast<std::int16_t>(std::trunc(32767 * std::sin(2 * M_PI * double(i) / 1024)))) << i;
    for (std::size_t i = 0; i < 256; ++i)
        ASSERT_EQ(sampleAt(blank, i),
                  i < 128 ? static_cast<std::int16_t>(std::trunc(32767 * std::fabs(std::sin(2 * M_PI * double(i) / 128)))) : 0)
            << i;
    // A quarter and three quarters of the way round, the sine is 1 and -1, so these fixed numbers
    // check sign, scale and byte order without repeating the formula.
    EXPECT_EQ(sampleAt(sine, 256), 32767);
    EXPECT_EQ(sampleAt(sine, 768), -32767);
}

// One tick a frame whatever the channel count: stereo carries the mono samples on both channels.
TEST(BRSTKKernels, EveryChannelCarriesTheOneTickOfEachFrame) {
    for (auto* factory : {createRhodesPianoDSP, createTubularBellsDSP, createClarinetDSP, createFluteDSP, createShakerDSP}) {
        BRKernelHarness stereo(factory(2, kRate), 2, 1024), mono(factory(1, kRate), 1, 1024, 1);
        for (auto* h : {&stereo, &mono}) {
            h->kernel->triggerFrequencyAmplitude(220, 0.5f);
            h->kernel->trigger();  // the shaker's
            // Seeded again for each harness, so both draw the same random sequence; otherwise the
            // second would go on where the first left off and the samples would differ.
            std::srand(50);        // the breath and shaker noise
            h->render(512);
            h->render(512);
        }
        for (std::uint32_t i = 0; i < 512; ++i) {
            ASSERT_EQ(stereo.output(0)[i], mono.output(0)[i]) << i;
            ASSERT_EQ(stereo.output(1)[i], mono.output(0)[i]) << i;
        }
        // Two silent kernels would also compare equal, so the sound itself is checked too.
        EXPECT_GT(spm::peak(channel(stereo, 0, 512)), 0.001);
    }
}

TEST(BRSTKKernels, ATriggerSoundsInTheNextRenderAndAStoppedRenderTakesIt) {
    BRKernelHarness h(createRhodesPianoDSP(2, kRate));
    h.render(512);
    EXPECT_EQ(spm::peak(channel(h, 0, 512)), 0.0) << "idle until triggered";
    // This only marks a strike as pending; the note starts in the render that takes it.
    h.kernel->trigger();
    auto& rhodes = static_cast<BRRhodesPianoDSP&>(*h.kernel);
    EXPECT_TRUE(rhodes.triggerPending());
    h.render(512);
    EXPECT_FALSE(rhodes.triggerPending());
    EXPECT_GT(spm::peak(channel(h, 0, 512)), 0.01);

    BRKernelHarness quiet(createRhodesPianoDSP(2, kRate));
    // Stopped before the trigger: `process` takes the strike before it looks at `isStarted`, so
    // the pending mark clears although only silence is written.
    quiet.kernel->stop();
    quiet.kernel->trigger();
    quiet.render(512);
    EXPECT_FALSE(static_cast<BRRhodesPianoDSP&>(*quiet.kernel).triggerPending());
    quiet.kernel->start();
    // Had the strike been kept, the note would start in this first render after the restart.
    quiet.render(4096);
    EXPECT_EQ(spm::peak(channel(quiet, 0, 4096)), 0.0) << "that note never sounds";
}

TEST(BRSTKKernels, RampDurationIsSamplesOfTheRateAndReadsBackInSeconds) {
    // Constructed directly, since the kernel must be a `Probe` for its `parameters` to be
    // reachable.
    BRKernelHarness h(new Probe<BRClarinetDSP>);
    auto& k = static_cast<Probe<BRClarinetDSP>&>(*h.kernel);
    k.setParameter(2, 0.5f, false);
    // 0.5 s at 44100 Hz is 22050 samples, and the one duration reaches both ramps.
    EXPECT_EQ(k.parameters.ramp(0).durationInSamples.load(), 22050);
    EXPECT_EQ(k.parameters.ramp(1).durationInSamples.load(), 22050);
    EXPECT_FLOAT_EQ(k.getParameter(2), 0.5f);
    // A value set without a ramp jumps; one set with a ramp takes the duration.
    k.setParameter(0, 220, false);
    // 11025 frames are half of the 22050-sample ramp, so the frequency should stand midway between
    // where it began and 220; 330 is the midpoint of 440 and 220.
    h.run(11025, 4096, [](std::uint32_t, std::uint64_t) { return 0.0f; });
    EXPECT_NEAR(k.parameters.value(0), 330, 1.0);
    // A trigger with values sets both at once, cutting short the ramp still under way, so they
    // read exactly with no render between.
    k.triggerFrequencyAmplitude(500, 0.25f);
    EXPECT_EQ(k.parameters.value(0), 500.0f);
    EXPECT_EQ(k.parameters.value(1), 0.25f);
}

TEST(BRSTKKernels, EachTonalInstrumentSoundsItsFrequencyInMonoAndStereo) {
    const struct {
        const char* name;
        BRDSPBase* (*factory)(int, double);
        float frequency;
        double ratio;  // the partial measured: the bell's lower carrier stands 0.5 % below its note
        double cents;  // STK's flute is sharp of its note
    } cases[] = {{"clarinet", createClarinetDSP, 440, 1, 2},
                 {"flute", createFluteDSP, 440, 1, 27},
                 {"rhodesPiano", createRhodesPianoDSP, 220, 1, 2},
                 {"tubularBells", createTubularBellsDSP, 220, 0.995, 2}};
    for (const auto& c : cases)
        for (const std::uint32_t channels : {1u, 2u}) {
            // Names the instrument and channel count in a failure, as all eight combinations share
            // the same assertions.
            SCOPED_TRACE(testing::Message() << c.name << ", " << channels << " channels");
            BRKernelHarness h(c.factory(static_cast<int>(channels), kRate), channels, 4096, channels);
            h.kernel->triggerFrequencyAmplitude(c.frequency, 0.8f);
            const auto out = h.run(44100, 4096, [](std::uint32_t, std::uint64_t) { return 0.0f; });
            EXPECT_TRUE(spm::finite(out[0]));
            // For the bell this is 220 × 0.995 = 218.9 Hz, about 1.1 Hz under the note it was
            // given, which is why a much tighter figure is passed for it below.
            const double asked = c.frequency * c.ratio;
            const double heard = BRPeakFrequency(out[0], kRate, asked, c.ratio == 1 ? 0.06 : 0.003, 4410);
            EXPECT_NEAR(BRCents(heard, asked), 0, c.cents) << heard << " Hz";
        }
}

TEST(BRSTKKernels, TheShakerReadsZeroAndOnlyANoteOnStrikesIt) {
    BRKernelHarness h(createShakerDSP(2, kRate), 2, 4096);
    auto& shaker = static_cast<BRShakerDSP&>(*h.kernel);
    shaker.setParameter(0, 261.7f, false);
    shaker.setParameter(1, 0.9f, false);
    EXPECT_EQ(shaker.type(), 5);  // 261 keeps its low 8 bits
    for (AUParameterAddress a = 0; a < 3; ++a) EXPECT_EQ(shaker.getParameter(a), 0.0f);
    // In order: a note-off, a note-on with velocity 0 (which MIDI treats as a note-off), a control
    // change, and a real note-on on the fourth channel. Only the last may strike.
    const struct {
        std::uint8_t status, note, velocity;
        bool strikes;
    } events[] = {{0x80, 60, 100, false}, {0x90, 60, 0, false}, {0xB0, 7, 100, false}, {0x93, 1, 127, true}};
    for (const auto& e : events) {
        // A fresh kernel for each event, so an ignored one must leave the starting type 0 and
        // amplitude 0.5 in place.
        BRKernelHarness fresh(createShakerDSP(2, kRate), 2, 4096);
        AURenderEvent event{};
        event.MIDI.eventType = AURenderEventType::MIDI;
        event.MIDI.length = 3;
        event.MIDI.data[0] = e.status;
        event.MIDI.data[1] = e.note;
        event.MIDI.data[2] = e.velocity;
        fresh.render(4096, &event);
        EXPECT_EQ(spm::peak(channel(fresh, 0, 4096)) > 1e-4, e.strikes) << int(e.status) << " " << int(e.velocity);
        auto& s = static_cast<BRShakerDSP&>(*fresh.kernel);
        // The striking event carries note 1 and velocity 127, giving type 1 and amplitude 127 /
        // 127 = 1.
        EXPECT_EQ(s.type(), e.strikes ? 1 : 0);
        EXPECT_FLOAT_EQ(s.amplitude(), e.strikes ? 1.0f : 0.5f);
    }
    // 40 mod 32 is 8, a valid instrument; 30 stays 30, past the last one (22), and falls back to
    // 0.
    EXPECT_EQ(BRShakerDSP::instrumentFor(40), 8);
    EXPECT_EQ(BRShakerDSP::instrumentFor(30), 0);
}

TEST(BRSTKKernels, EachKernelKeepsItsOwnFolderAndRemovesIt) {
    std::string first, second;
    {
        BRKernelHarness a(createRhodesPianoDSP(2, kRate)), b(createRhodesPianoDSP(2, kRate));
        first = static_cast<BRRhodesPianoDSP&>(*a.kernel).rawWavePath();
        second = static_cast<BRRhodesPianoDSP&>(*b.kernel).rawWavePath();
        EXPECT_NE(first, second);
        EXPECT_TRUE(std::filesystem::is_directory(first));
        EXPECT_TRUE(std::filesystem::is_directory(second));
        // The raw-wave path is shared by the process, and `b` was initialised last, so it points
        // at the second folder. Only the start is compared, which allows for a separator added at
        // the end.
        EXPECT_EQ(stk::Stk::rawwavePath().rfind(second, 0), 0u) << stk::Stk::rawwavePath();
        // A second init makes a fresh folder and removes the first.
        a.kernel->init(2, kRate);
        EXPECT_FALSE(std::filesystem::exists(first));
        // Read again, because the name held so far belongs to the folder just removed.
        first = static_cast<BRRhodesPianoDSP&>(*a.kernel).rawWavePath();
        EXPECT_TRUE(std::filesystem::is_directory(first));
    }
    // Both kernels are destroyed by now, and `first` names the folder from the second init.
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second));
}

TEST(BRSTKKernels, AFolderThatCannotBeMadeLogsOnceAndLeavesTheKernelSilent) {
    // The process's temporary folder replaced by a file: nothing can be made inside it.
    const std::string temporary = NSTemporaryDirectory();
    // Drops the trailing separator, so the path can name a plain file.
    const std::string folder = temporary.substr(0, temporary.size() - 1);
    std::filesystem::remove_all(folder);
    FILE* blocker = std::fopen(folder.c_str(), "w");
    ASSERT_NE(blocker, nullptr);
    std::fclose(blocker);
    {
        OSLogCapture log;
        // The factory's init and the allocation's: one line each.
        BRKernelHarness h(createRhodesPianoDSP(2, kRate));
        const auto messages = log.messages();
        // Exactly two also means that a failed folder is not followed by a further line about the
        // instrument.
        ASSERT_EQ(messages.size(), 2u);
        for (const auto& m : messages)
            EXPECT_EQ(m.rfind("Failed to create temporary directory at path file://" + folder + "/", 0), 0u) << m;
        // A trigger must do no harm with no instrument built: the render gives zeros.
        h.kernel->trigger();
        h.render(1024);
        EXPECT_EQ(spm::peak(channel(h, 0, 1024)), 0.0);
        EXPECT_FALSE(static_cast<BRRhodesPianoDSP&>(*h.kernel).hasInstrument());
    }
    // Takes the blocking file away from the place of the temporary folder, which the whole process
    // shares.
    std::filesystem::remove(folder);
}

TEST(BRSTKKernels, BuildingKernelsWhileAnotherRendersLeavesItUndisturbed) {
    // Renders the same note for 40 × 512 = 20480 frames, with or without another thread building
    // kernels, so any difference in the result comes from the builds.
    const auto play = [](bool disturbed) {
        BRKernelHarness h(createRhodesPianoDSP(2, kRate), 2, 512);
        h.kernel->triggerFrequencyAmplitude(330, 0.7f);
        std::atomic<bool> done{false};
        std::atomic<int> built{0};
        std::thread builder([&] {
            // When undisturbed, the loop ends at once and the thread has nothing to do.
            while (disturbed && !done.load()) {
                // Both kernels are freed at the end of each pass, so the render runs against
                // destruction as well as construction.
                std::unique_ptr<BRDSPBase> other(createClarinetDSP(2, kRate));
                std::unique_ptr<BRDSPBase> bell(createTubularBellsDSP(2, kRate));
                ++built;
            }
        });
        spm::Signal out;
        // The wait asks for n / 4 finished passes: one by render 4, nine by render 36. This
        // spreads the builds through the renders even when the builder is slow.
        for (int n = 0; n < 40; ++n) {
            while (disturbed && built.load() < n / 4) std::this_thread::yield();  // builds between the renders
            h.render(512);
            out.insert(out.end(), h.output(0), h.output(0) + 512);
        }
        // Must come before the join, or the builder would loop for ever.
        done = true;
        builder.join();
        return out;
    };
    // Compared sample for sample with no tolerance: the builds use the same rate, so even a tiny
    // change means that shared state was touched.
    EXPECT_EQ(play(true), play(false));
}
