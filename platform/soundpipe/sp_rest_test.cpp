// The reverb, the phaser and the DC blocker skip silent frames once at rest: what they give must
// be the samples the full computation gives, through the tail, the rest and the next sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "platform/soundpipe/sp_dcblock.hpp"
#include "platform/soundpipe/sp_dsp_util.hpp"
#include "platform/soundpipe/sp_phaser.hpp"
#include "platform/soundpipe/sp_revsc.hpp"
#include "platform/soundpipe/testing/sp_measure.hpp"

namespace {
constexpr int kRate = 44100;

// Noise, `silence` seconds of zeros, noise again and half a second of its tail, interleaved.
std::vector<float> input(double silence) {
    // Counts are in frames, while x holds two floats per frame. input(6.0) gives 3000 + 264600 +
    // 3000 + 22050 = 292650 frames.
    const std::size_t burst = 3000, quiet = static_cast<std::size_t>(silence * kRate), tail = kRate / 2;
    std::vector<float> x(2 * (2 * burst + quiet + tail), 0.0f);
    // The fixed seed gives the same noise on each call.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    for (std::size_t i = 0; i < 2 * burst; ++i) x[i] = d(rng);
    for (std::size_t i = 2 * (burst + quiet); i < 2 * (2 * burst + quiet); ++i) x[i] = d(rng);
    return x;
}

// Runs one module over interleaved input and returns the whole left output followed by the whole
// right one. Ops supplies the module's type, lifecycle calls and rest test; init changes settings
// after the module's own init.
template <class Ops, class Init, class Compute>
std::vector<float> render(const std::vector<float>& x, bool skip, Init init, Compute compute, bool& reachedRest) {
    // This switch outlives the call, so it is set before any processing and put back to true at
    // the end for the tests that follow.
    sp_skip_at_rest = skip;
    spm::Context sp(kRate);
    typename Ops::Module* m = nullptr;
    Ops::create(&m);
    Ops::init(sp, m);
    init(*m);
    const std::size_t frames = x.size() / 2;
    std::vector<float> l(frames), r(frames), y;
    for (std::size_t i = 0; i < frames; ++i) l[i] = x[2 * i], r[i] = x[2 * i + 1];
    std::vector<float> outL(frames), outR(frames);
    // Uneven cycles, 1598 frames per round, let sound and silence begin at varied places within a
    // block, including blocks of a single frame.
    static constexpr std::size_t kCycles[] = {256, 17, 1024, 1, 300};
    reachedRest = false;
    for (std::size_t at = 0, k = 0; at < frames; ++k) {
        const std::size_t n = std::min(kCycles[k % 5], frames - at);
        compute(sp, m, l.data() + at, r.data() + at, outL.data() + at, outR.data() + at, n);
        // Sampled after each cycle, so one cycle that ends at rest is enough to set it.
        reachedRest |= Ops::atRest(*m);
        at += n;
    }
    Ops::destroy(&m);
    sp_skip_at_rest = true;
    y = outL;
    y.insert(y.end(), outR.begin(), outR.end());
    return y;
}

struct Reverb {
    using Module = sp_revsc;
    static void create(sp_revsc** m) { sp_revsc_create(m); }
    static void init(sp_data* sp, sp_revsc* m) { sp_revsc_init(sp, m); }
    static void destroy(sp_revsc** m) { sp_revsc_destroy(m); }
    // The count also equals len straight after init, but the noise in the first cycle resets it,
    // so render sees rest only once the tail has died and zeros have filled the delay memory.
    static bool atRest(const sp_revsc& m) { return m.quietWrites >= m.len; }
};
struct Phaser {
    using Module = sp_phaser;
    static void create(sp_phaser** m) { sp_phaser_create(m); }
    static void init(sp_data* sp, sp_phaser* m) { sp_phaser_init(sp, m); }
    static void destroy(sp_phaser** m) { sp_phaser_destroy(m); }
    // Rest means that both feedback values and each z1 and z2 entry compare equal to zero; a value
    // that is merely tiny does not count.
    static bool atRest(const sp_phaser& m) {
        bool rest = m.fbState[0] == 0 && m.fbState[1] == 0;
        for (int k = 0; k < 4; ++k)
            for (int c = 0; c < 2; ++c) rest &= m.z1[k][c] == 0 && m.z2[k][c] == 0;
        return rest;
    }
};
}  // namespace

TEST(ModulesAtRest, ReverbGivesTheFullComputationsSamples) {
    const auto x = input(6.0);
    bool restSkipped = false, restFull = false;
    // Feedback 0.5 loses about 6 dB per pass, so a tail needs roughly 66 passes of 43 to 93 ms to
    // fall 400 dB to the reverb's flush level, which fits in six seconds. The default 0.97 loses
    // about 0.26 dB per pass and would need some 1500 passes.
    const auto setUp = [](sp_revsc& m) { m.feedback = 0.5f, m.lpfreq = 8000.0f; };
    const auto a = render<Reverb>(x, true, setUp, sp_revsc_compute_block, restSkipped);
    const auto b = render<Reverb>(x, false, setUp, sp_revsc_compute_block, restFull);
    EXPECT_TRUE(restSkipped);  // the silence was long enough to reach rest
    ASSERT_EQ(a.size(), b.size());
    // Compares bit patterns, so even a zero of the other sign would fail.
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float)));
}

TEST(ModulesAtRest, PhaserGivesTheFullComputationsSamples) {
    const auto x = input(1.0);
    for (float feedback : {0.0f, 0.7f}) {
        SCOPED_TRACE(feedback);
        bool restSkipped = false, restFull = false;
        const auto setUp = [feedback](sp_phaser& m) { m.feedback_gain = feedback; };
        const auto a = render<Phaser>(x, true, setUp, sp_phaser_compute_block, restSkipped);
        const auto b = render<Phaser>(x, false, setUp, sp_phaser_compute_block, restFull);
        EXPECT_TRUE(restSkipped);
        ASSERT_EQ(a.size(), b.size());
        EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float)));
    }
}

// At rest the notches wait for a frame that needs them; they must then stand where the refresh
// before that frame put them (the second refresh, at frame 16, for sound from frame 20).
TEST(ModulesAtRest, PhaserPlacesTheWaitingNotchesAtTheirRefreshesPhase) {
    for (const std::size_t soundAt : {0, 20}) {
        SCOPED_TRACE(soundAt);
        spm::Context sp(kRate);
        sp_phaser* p = nullptr;
        sp_phaser_create(&p);
        sp_phaser_init(sp, p);
        std::vector<float> l(24, 0.0f), r(24, 0.0f), outL(24), outR(24);
        l[soundAt] = 0.5f;
        // Stops right after the frame that carries the sound, so the coefficient read below is the
        // one that frame used.
        sp_phaser_compute_block(sp, p, l.data(), r.data(), outL.data(), outR.data(), soundAt + 1);
        // For frame 20 the phase is that of frame 16: 16 * 0.5 / 44100, about 0.00018 of a cycle.
        const double phase = soundAt < 16 ? 0.0 : 16 * 30.0 / 60.0 / kRate;  // lfobpm 30
        const double radius = std::exp(-SP_PI * 1000.0 / kRate);
        // The sweep is exponential from 100 to 800 Hz; at phase 0 it stands at 100 * sqrt(8),
        // about 283 Hz.
        const double f = 100.0 * std::exp(std::log(8.0) * 0.5 * (1.0 + std::sin(static_cast<float>(SP_TWOPI * phase))));
        // The comparison is exact, so the float casts and the order of operations in the expected
        // value matter.
        EXPECT_EQ(p->a1[0][0], -2.0 * radius * std::cos(static_cast<float>(SP_TWOPI * f / kRate)));
        sp_phaser_destroy(&p);
    }
}

// Through sound, a silence with a negative zero in it, and sound again, in cycles of any length.
TEST(ModulesAtRest, DCBlockerGivesTheFullComputationsSamples) {
    const auto x = input(3.0);
    std::vector<float> in(x.size() / 2), out[2];
    // The blocker is run on one channel, so only the left samples are taken.
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = x[2 * i];
    // Two seconds into the three-second silence. It compares equal to 0 but has different bits,
    // which the final memcmp would notice if they reached the output.
    in[3000 + 2 * kRate] = -0.0f;
    bool reachedRest = false;
    for (bool skip : {true, false}) {
        sp_skip_at_rest = skip;
        spm::Context sp(kRate);
        sp_dcblock* d = nullptr;
        sp_dcblock_create(&d);
        sp_dcblock_init(sp, d);
        // The bool serves as the index: out[1] holds the skipping run, out[0] the full one.
        out[skip].resize(in.size());
        static constexpr std::size_t kCycles[] = {256, 17, 1024, 1, 300};
        for (std::size_t at = 0, k = 0; at < in.size(); ++k) {
            const std::size_t n = std::min(kCycles[k % 5], in.size() - at);
            sp_dcblock_compute_block(sp, d, in.data() + at, out[skip].data() + at, n);
            reachedRest |= d->bq.x1 == 0.0 && d->bq.y1 == 0.0;
            at += n;
        }
        sp_dcblock_destroy(&d);
    }
    // The loop's last pass left the switch off.
    sp_skip_at_rest = true;
    EXPECT_TRUE(reachedRest);
    EXPECT_EQ(0, std::memcmp(out[0].data(), out[1].data(), in.size() * sizeof(float)));
}
