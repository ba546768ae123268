/*
 * Tests the mandolin unit from its parameter tree down to the samples it renders. A small fixture
 * owns a unit with its resources allocated, a buffer list and a running time stamp, and collects
 * both channels. The tests cover the ranges of the tree against the kernel's limits, the raw wave
 * files, silence before the first pluck, a sample-by-sample comparison with plain STK mandolins,
 * and rendering without allocation.
 */
#include "brindle/kernels/stk/BRMandolinAudioUnit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRComponent.hpp"
#include "brindle/testing/BRUnitTestHost.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/soundpipe/testing/sp_generate.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {
constexpr double kRate = 44100;

// A mandolin unit with render resources, rendered in cycles of up to 512 frames.
struct Mandolin {
    std::shared_ptr<BRMandolinAudioUnit> unit = std::make_shared<BRMandolinAudioUnit>(BRComponentDescription::generator("mand"));
    // Room for 512 frames of four-byte floats in each of the two channels.
    AudioBufferListPtr out = AudioBufferListCreate(2, 512 * 4);
    AudioTimeStamp ts{};
    spm::Signal left, right;

    explicit Mandolin(AVAudioChannelCount channels = 2) {
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        // The format has to change before allocation, because that is when the unit reads it to
        // set up the kernel.
        if (channels != 2) (*unit->outputBusses())[0]->setFormat(AVAudioFormat::standard(kRate, channels));
        EXPECT_TRUE(unit->allocateRenderResourcesAndReturnError(nullptr));
    }
    void render(std::size_t n) {
        BRRenderStereo(*unit, ts, out.get(), n, left, right);
    }
};
}  // namespace

TEST(BRMandolinAudioUnit, TreeRangesAreWiderThanTheKernelHolds) {
    Mandolin m;
    auto tree = m.unit->parameterTree();
    const struct {
        const char* identifier;
        const char* name;
        float min, max;
        // treeValue lies inside the tree's range but above the kernel's limit; held is what the
        // kernel should keep, as with detune 50 held at 10.
        float treeValue, held;
    } rows[] = {{"detune", "Detune", 0.0001f, 100, 50, 10}, {"bodySize", "Body size", 0, 10, 7, 3}};
    for (const auto& r : rows) {
        auto p = AUParameterTreeExt::parameterForKey(*tree, r.identifier);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->displayName(), r.name);
        EXPECT_EQ(p->minValue(), r.min);
        EXPECT_EQ(p->maxValue(), r.max);
        EXPECT_FLOAT_EQ(p->value(), 1.0f);
        EXPECT_FLOAT_EQ(m.unit->kernel().getParameter(p->address()), 1.0f);
        // Resources are already allocated, so this change waits for rendering to carry it to the
        // kernel.
        p->setValue(r.treeValue);
    }
    m.render(1024);  // the tree's changes arrive as ramps
    EXPECT_FLOAT_EQ(m.unit->kernel().detune(), 10);
    EXPECT_FLOAT_EQ(m.unit->kernel().bodySize(), 3);
    // The setters hold the kernel's limits too.
    const struct {
        float detune, bodySize, heldDetune, heldBodySize;
        // The body size goes to STK as its reciprocal: 2 is sent as 0.5 and 0.5 as 2, while 0 is
        // raised to a small floor and sent as 100.
        double sent;
    } setters[] = {{20, 2, 10, 2, 0.5}, {-1, 0.5f, 0, 0.5f, 2}, {1, 0, 1, 0, 100}};
    for (const auto& s : setters) {
        m.unit->setDetune(s.detune);
        m.unit->setBodySize(s.bodySize);
        EXPECT_FLOAT_EQ(m.unit->detune(), s.heldDetune);
        EXPECT_FLOAT_EQ(m.unit->bodySize(), s.heldBodySize);
        // The kernel works out its current detune and the body size it sends while processing, so
        // some frames must run before they are read.
        m.render(16);
        EXPECT_FLOAT_EQ(m.unit->kernel().detune(), s.heldDetune);
        EXPECT_NEAR(m.unit->kernel().bodySizeSent(), s.sent, s.sent * 1e-6);
    }
    EXPECT_TRUE(m.unit->isSetUp());
}

TEST(BRMandolinAudioUnit, CarriesSTKsOwnMandolinRawWaves) {
    Mandolin m;
    auto& fm = FileManager::defaultManager();
    const std::string folder = m.unit->kernel().rawWavePath();
    ASSERT_FALSE(folder.empty());
    for (const char* name : {"mand1", "mand2", "mand3", "mand4", "mand5", "mand6", "mand7", "mand8", "mand9", "mand10",
                             "mand11", "mand12", "mandpluk"}) {
        // The kernel writes these files itself; they must match STK's own copies byte for byte.
        const std::string ours = fm.contentsOfFile(folder + "/" + name + ".raw");
        EXPECT_EQ(ours, fm.contentsOfFile(std::string(BRINDLE_STK_RAWWAVES) + "/" + name + ".raw")) << name;
        EXPECT_EQ(ours.size(), std::string(name) == "mandpluk" ? 8900u : 2048u) << name;
    }
}

TEST(BRMandolinAudioUnit, SilentAndStillUntilTheFirstPluckThenSoundsItsCourse) {
    // One unit renders 4096 frames before its pluck and the other none, so equal output afterwards
    // shows that idle courses are not stepped.
    Mandolin waited, fresh;
    waited.render(4096);
    EXPECT_EQ(spm::peak(waited.left), 0.0);
    EXPECT_FALSE(waited.unit->isPlaying());
    for (Mandolin* m : {&waited, &fresh}) {
        m->unit->setFrequency(220, 1);
        m->unit->pluckCourse(1, 0.4f, 127);
        m->unit->pluckCourse(9, 0.4f, 127);   // no such course
        // Course -1 does not exist, so this must leave the 220 Hz of course 1 alone.
        m->unit->setFrequency(500, -1);
        m->render(22050);
    }
    EXPECT_TRUE(fresh.unit->isPlaying());
    EXPECT_EQ(waited.left, fresh.left) << "the courses did not move before the pluck";
    // Stereo hears the course at its own pitch, the same on both channels.
    EXPECT_NEAR(spm::fundamental(fresh.left, kRate, 2048, 8192, 100, 1000), 220, 220 * 0.02);
    // Exact equality holds because the kernel writes one summed sample to every channel.
    EXPECT_EQ(fresh.left, fresh.right);
    // The courses not plucked stay silent, so a course away from STK's starting 220 Hz is heard alone.
    for (const float hertz : {220.0f, 330.0f, 587.33f}) {
        Mandolin mono(1);
        mono.unit->setFrequency(hertz, 2);
        mono.unit->pluckCourse(2, 0.4f, 127);
        mono.render(22050);
        EXPECT_NEAR(spm::fundamental(mono.left, kRate, 2048, 8192, 100, 1000), hertz, hertz * 0.02);
    }
    EXPECT_TRUE(spm::finite(fresh.left));
    EXPECT_GT(spm::peak(fresh.left), 0.01);

    Mandolin stray;
    // Courses run from 0 to 3, so 4 is the first index past the end; the pluck must neither sound
    // nor mark the unit as playing.
    stray.unit->pluckCourse(4, 0.4f, 127);
    stray.render(1024);
    EXPECT_FALSE(stray.unit->isPlaying());
    EXPECT_EQ(spm::peak(stray.left), 0.0);
}

TEST(BRMandolinAudioUnit, VelocityBecomesThePluckAmplitudeAndMutingChangesNothing) {
    // 127 gives a pluck amplitude of 1 and 64 gives about 0.504.
    for (std::int32_t velocity : {127, 64}) {
        Mandolin m(1), muted(1);
        for (Mandolin* u : {&m, &muted}) {
            u->unit->setFrequency(330, 0);
            u->unit->pluckCourse(0, 0.3f, velocity);
        }
        // One mute names the plucked course and the other a course that does not exist; neither
        // may alter a sample.
        muted.unit->muteCourse(0);
        muted.unit->muteCourse(7);
        m.render(4096);
        muted.render(4096);
        EXPECT_EQ(muted.left, m.left);
        // The same pluck on four STK mandolins of our own, stepped as the kernel steps its courses.
        spm::Signal expected(4096);
        {
            // STK keeps its raw wave path and sample rate in globals shared with the kernels, so
            // the lock is held for the whole comparison.
            std::lock_guard lock(BRSTKLock());
            // The path must be set before the mandolins are built, as their constructors load the
            // waves from it.
            stk::Stk::setRawwavePath(m.unit->kernel().rawWavePath());
            std::vector<std::unique_ptr<stk::Mandolin>> courses;
            for (int c = 0; c < 4; ++c) {
                courses.push_back(std::make_unique<stk::Mandolin>(100));
                // A new STK mandolin already rings, so each is hushed here just as the kernel does
                // it.
                courses.back()->pluck(0);
            }
            // 330 Hz becomes about 332.49 Hz, which shortens the period from 133.64 to 132.64
            // samples.
            courses[0]->setFrequency(330.0 * kRate / (kRate - 330));  // tuned for STK's one sample of loop
            courses[0]->pluck(velocity / 127.0, 0.3);
            for (auto& x : expected) {
                stk::StkFloat sum = 0;
                // Detune and body size are set on all courses before any of them ticks, in every
                // frame, matching the order in the kernel's process.
                for (auto& c : courses) {
                    c->setDetune(1);
                    c->setBodySize(1);
                }
                for (auto& c : courses) sum += c->tick(0);
                x = static_cast<float>(sum);
            }
        }
        // The kernel should match its STK model to within one millionth, so a change in the order
        // of its steps is likely to show up here.
        for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_NEAR(m.left[i], expected[i], 1e-6) << velocity << " " << i;
    }
}

TEST(BRMandolinAudioUnit, RendersWithoutAllocatingAndStaysFiniteAtItsLimits) {
    Mandolin m;
    m.render(512);  // the collected samples' capacity is made here
    m.unit->setDetune(10);
    // Body size 0 is the hardest case, as it yields the largest reciprocal sent to STK.
    m.unit->setBodySize(0);
    // Counting starts after the first render, so set-up allocations are left out.
    AllocationCounter counter;
    for (int n = 0; n < 20; ++n) {
        for (std::int32_t c = 0; c < 4; ++c) {
            // Retuning and plucking fall inside the counted stretch too. The frequencies run from
            // 100 Hz (course 0, first pass) to 269 Hz (course 3, last pass).
            m.unit->setFrequency(100.0f + 50.0f * c + n, c);
            m.unit->pluckCourse(c, 0.5f, 100);
        }
        AudioUnitRenderActionFlags flags = 0;
        ASSERT_EQ(m.unit->renderBlock()(&flags, &m.ts, 512, 0, m.out.get(), {}), noErr);
        // The time stamp moves on by one cycle so that the next render follows without a gap.
        m.ts.mSampleTime += 512;
        for (std::uint32_t i = 0; i < 512; ++i) ASSERT_TRUE(std::isfinite(AudioBufferListChannel(m.out.get(), 0)[i]));
    }
    EXPECT_EQ(counter.count(), 0u);
}
