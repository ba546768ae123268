/*
 * Runs small programs the way a host does, with a compile, an init pass and then one pass per
 * sample, and compares what is left on the stack with exact values or with levels, spectra and
 * times measured on the rendered signal. The Interpreter helper keeps the context, the interpreter
 * and its error lines together for each case. Expected sample positions are times multiplied by
 * 44100. The later tests add host functions, with Calls counting them by mode, and replace
 * programs while they run, at the end from a second thread.
 */
#include "platform/sporth/plumber.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/soundpipe/testing/sp_generate.hpp"
#include "platform/soundpipe/testing/sp_measure.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

// Must equal the default rate of spm::Context, because the measurements turn sample counts into
// frequencies with it.
constexpr double kRate = 44100;

// One interpreter on a kit context, with its error lines kept.
struct Interpreter {
    // Declared before pd so that it is destroyed after it: the destructor of pd still releases
    // modules made on this context.
    spm::Context sp;
    plumber_data pd;
    std::vector<std::string> errors;

    Interpreter() {
        plumber_register(&pd);
        plumber_init(&pd);
        pd.sp = sp;
        // The callback holds this, so an Interpreter has to stay where it was built.
        pd.log = [this](const std::string& line) { errors.push_back(line); };
    }
    // The init pass runs even when parsing failed; it then meets the empty program and succeeds,
    // so the parse result has to be kept and combined.
    bool compile(const std::string& text) {
        const bool parsed = plumber_parse_string(&pd, text.c_str()) == SPORTH_OK;
        return plumber_compute(&pd, PLUMBER_INIT) == SPORTH_OK && parsed;
    }
    // One sample: every value the program leaves, top first.
    std::vector<float> step(int values = 1) {
        // Asking for more values than the program leaves does not fail here: the extra pops give 0
        // and raise the stack's error count.
        plumber_compute(&pd, PLUMBER_COMPUTE);
        std::vector<float> out;
        for (int i = 0; i < values; ++i) out.push_back(sporth_stack_pop_float(plumber_stack(&pd)));
        return out;
    }
    // `n` samples of the value `index` places below the top.
    spm::Signal render(std::size_t n, int index = 0) {
        spm::Signal s(n);
        // Pops index + 1 values and keeps the last: index 0 is the top, index 1 the value below
        // it.
        for (std::size_t i = 0; i < n; ++i) s[i] = step(index + 1)[static_cast<std::size_t>(index)];
        return s;
    }
};

// Lists all non-zero samples, so it gives tick positions only for signals whose ticks last a
// single sample.
std::vector<std::size_t> onsets(const spm::Signal& s) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] != 0.0f) at.push_back(i);
    return at;
}

// Expected values are listed in pop order. "1 2 3 rot" turns 1 2 3 into 2 3 1, so the pops give 1,
// 3, 2. In "(1 (2 +)) 0 swap -" the sum 3 is swapped with 0, and 0 - 3 leaves -3. The line from 0
// to 1 over points 0 to 4 reads 0.5 at point 2.
TEST(plumber, WordsOnConstantInputs) {
    const struct {
        const char* text;
        std::vector<float> top;  // the values left, top first
    } cases[] = {
        {"3 2 -", {1}},
        {"6 3 /", {2}},
        {"2 3 +", {5}},
        {"2 3 add", {5}},
        {"2 3 *", {6}},
        {"2 3 mul", {6}},
        {"1 2 3 rot", {1, 3, 2}},
        {"1 2 swap", {1, 2}},
        {"1 2 drop", {1}},
        {"2 dup *", {4}},
        {"(1 (2 +)) 0 swap -", {-3}},
        {"-1.5 abs", {1.5f}},
        {"1.7 floor", {1}},
        {"1.25 frac", {0.25f}},
        {"1 log", {0}},
        {"100 log10", {2}},
        {"1.5 round", {2}},
        {"69 mtof", {440}},
        {"2 3 min", {2}},
        {"2 3 max", {3}},
        {"0 10 0.25 cf", {2.5f}},
        {"0 10 20 biscale", {15}},
        {"120 bpm2rate", {2}},
        {"2 2 eq 2 3 eq", {0, 1}},
        {"1 3 7 branch 0 3 7 branch", {3, 7}},
        {"1e-05 1e3", {1000, 1e-5f}},
        {"5 3 pset 3 p", {5}},
        {"5 16 pset 16 p -1 p", {0, 0}},
        {"\"t\" \"1 2 3\" gen_vals 2 \"t\" tget 0 \"t\" tget", {1, 3}},
        {"\"t\" \"1 2 3\" gen_vals 9 1 \"t\" tset 1 \"t\" tget", {9}},
        // Outside the table: a read gives 0 and a write is dropped.
        {"\"t\" \"1 2\" gen_vals 7 5 \"t\" tset 5 \"t\" tget 0 \"t\" tget", {1, 0}},
        // Declared again larger: the larger size holds.
        {"\"t\" \"4\" gen_vals \"t\" \"0 0 0\" gen_vals 6 2 \"t\" tset 2 \"t\" tget", {6}},
        {"\"l\" 5 \"0 0 4 1\" gen_line 2 \"l\" tget", {0.5f}},
        // A breakpoint past the table ends at its last point.
        {"\"l\" 4096 \"0 -1 2048 1 4096 -1\" gen_line 4095 \"l\" tget 2048 \"l\" tget", {1, -1}},
        {"\"s\" 4 gen_sine 1 \"s\" tget", {1}},
    };
    for (const auto& c : cases) {
        // A new interpreter for each case, so tables and registers of one text cannot help or
        // disturb the next.
        Interpreter in;
        ASSERT_TRUE(in.compile(c.text)) << c.text << ": " << (in.errors.empty() ? "" : in.errors[0]);
        const auto got = in.step(static_cast<int>(c.top.size()));
        for (std::size_t i = 0; i < c.top.size(); ++i) EXPECT_NEAR(got[i], c.top[i], 1e-5) << c.text << " #" << i;
        // Needed beside the values: a missing value pops as 0 and would pass wherever 0 is
        // expected.
        EXPECT_EQ(plumber_stack(&in.pd)->error, 0) << c.text;
    }
}

TEST(plumber, BadTextsNameTheWordAndItsPlace) {
    std::string full;
    // Each "1 " takes two columns, so the 33rd number, the first that does not fit, stands at
    // column 1 + 32 * 2 = 65.
    for (int i = 0; i < 33; ++i) full += "1 ";
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"1 foo", "unknown word \"foo\" at line 1, column 3"},
        {"440\n  0.5 sine bogus", "unknown word \"bogus\" at line 2, column 12"},
        {"1 +", "too few arguments for \"+\" (it takes ff) at line 1, column 3"},
        {"1 \"x\" +", "wrong kind of argument for \"+\""},
        {"0 \"nope\" tget", "\"tget\": unknown table \"nope\" at line 1, column 10"},
        {"1 \"nope\" 0 1 osc", "wrong kind of argument for \"osc\""},
        {"(1 2", "unbalanced parenthesis \"(\" at line 1, column 1"},
        {"1 2) +", "unbalanced parenthesis \")\" at line 1, column 4"},
        {"\"open", "unterminated text at line 1, column 1"},
        {full, "more than 32 values on the stack at line 1, column 65"},
        {"1 _nothing fe", "unknown function \"nothing\""},
        {"1 0 0 delay", "delay time must lie in 0...60 seconds"},
        {"\"t\" 0 gen_sine", "table size out of range"},
    };
    for (const auto& c : cases) {
        Interpreter in;
        EXPECT_FALSE(in.compile(c.text)) << c.text;
        // Exactly one line, although compile calls both the parse and the init pass: whichever
        // fails reports, and the other stays silent.
        ASSERT_EQ(in.errors.size(), 1u) << c.text;
        EXPECT_NE(in.errors[0].find(c.message), std::string::npos) << in.errors[0];
        // What runs then is the empty program: every pop gives 0 and is counted.
        EXPECT_EQ(in.step(2), (std::vector<float>{0, 0})) << c.text;
        // The two pops above are the whole count; the errors of the faulty program went away with
        // its stack.
        EXPECT_EQ(plumber_stack(&in.pd)->error, 2) << c.text;
    }
}

TEST(plumber, StackRefusesOverflowAndAnswersZeroWhenEmpty) {
    sporth_stack s;
    // Fills the 32 places with 0 to 31, so the next push is the first to be refused.
    for (int i = 0; i < SPORTH_STACK_SIZE; ++i) EXPECT_EQ(sporth_stack_push_float(&s, float(i)), SPORTH_OK);
    EXPECT_EQ(sporth_stack_push_float(&s, 99), SPORTH_NOTOK);
    EXPECT_EQ(s.pos, SPORTH_STACK_SIZE);
    // The refused 99 left nothing behind, so the top is still 31. This pop also frees the place
    // for the text pushed below.
    EXPECT_EQ(sporth_stack_pop_float(&s), 31);
    EXPECT_EQ(s.error, 1);
    char text[] = "name";
    char* p = text;
    sporth_stack_push_string(&s, &p);
    // The last letter describes the top of the stack: here a number lies below a text.
    EXPECT_EQ(sporth_check_args(&s, "fs"), SPORTH_OK);
    EXPECT_EQ(sporth_check_args(&s, "sf"), SPORTH_NOTOK);
    EXPECT_EQ(sporth_stack_pop_float(&s), 0.0f) << "a text popped as a number";
    EXPECT_EQ(s.error, 2);
    // Empties the stack by hand and leaves the count at 2, so the two pops that follow bring it to
    // 4.
    s.pos = 0;
    EXPECT_EQ(sporth_stack_pop_float(&s), 0.0f);
    EXPECT_STREQ(sporth_stack_pop_string(&s), "");
    EXPECT_EQ(s.error, 4);
}

TEST(plumber, SineHasItsLevelAndPitch) {
    Interpreter in;
    ASSERT_TRUE(in.compile("440 0.5 sine"));
    const auto s = in.render(44100);
    // One second holds 440 whole cycles, so the RMS is the amplitude divided by the square root of
    // 2, about 0.354.
    EXPECT_NEAR(spm::rms(s), 0.5 / std::sqrt(2.0), 0.002);
    EXPECT_NEAR(spm::peakFrequency(s, kRate), 440, 2);
}

// The ratios are those of the ideal waves: partial n of a saw has 1/n of the first, a square has
// the same for odd n only, and a triangle has 1/n² for odd n.
TEST(plumber, BandLimitedOscillatorsHaveTheirPartials) {
    const struct {
        const char* text;
        double second, third;  // relative to the first partial
    } cases[] = {
        {"100 1 blsaw", 0.5, 1.0 / 3},
        {"100 1 0.5 blsquare", 0, 1.0 / 3},
        {"100 1 bltriangle", 0, 1.0 / 9},
    };
    for (const auto& c : cases) {
        Interpreter in;
        ASSERT_TRUE(in.compile(c.text));
        const auto s = in.render(44100 * 2);
        // The second from 44100 to 88200 holds whole periods of 100, 200 and 300 Hz, so the
        // single-bin measurements do not leak into each other.
        const double first = spm::amplitudeAt(s, 100, kRate, 44100, 88200);
        EXPECT_GT(first, 0.5) << c.text;
        EXPECT_NEAR(spm::amplitudeAt(s, 200, kRate, 44100, 88200) / first, c.second, 0.01) << c.text;
        EXPECT_NEAR(spm::amplitudeAt(s, 300, kRate, 44100, 88200) / first, c.third, 0.01) << c.text;
        // Leaves room above 1 because a band-limited wave overshoots at its jumps.
        EXPECT_LT(spm::peak(s), 1.3) << c.text;
    }
    // Nothing is folded back from above half the rate: a 5 kHz saw has only 5, 10, 15 and 20 kHz.
    Interpreter in;
    ASSERT_TRUE(in.compile("5000 1 blsaw"));
    const auto s = in.render(44100);
    const double total = spm::bandPower(s, kRate, 0, 22050);
    double partials = 0;
    // Folded partials would miss these 60 Hz wide bands: 25 kHz would come back at 44100 - 25000 =
    // 19100 Hz and 30 kHz at 14100 Hz, and so lower the share.
    for (double f : {5000.0, 10000.0, 15000.0, 20000.0}) partials += spm::bandPower(s, kRate, f - 30, f + 30);
    EXPECT_GT(partials / total, 0.99);
}

TEST(plumber, ClocksTickAtTheirSpacing) {
    for (const char* text : {"4 metro", "0.25 dmetro"}) {
        Interpreter in;
        ASSERT_TRUE(in.compile(text));
        // Four ticks a second and one tick every 0.25 s are both 11025 samples apart. The first
        // tick falls on sample 0, and the fifth would be sample 44100, just past the render.
        EXPECT_EQ(onsets(in.render(44100)), (std::vector<std::size_t>{0, 11025, 22050, 33075})) << text;
    }
}

TEST(plumber, SegmentsReachTheirEnds) {
    Interpreter line;
    // The trigger stays 0, so this also shows that a segment starts without one. 0.1 s is 4410
    // samples: the middle, 2205, reads 2, and the end value holds from 4410 on.
    ASSERT_TRUE(line.compile("0 1 0.1 3 line"));
    auto s = line.render(8820);
    EXPECT_FLOAT_EQ(s[0], 1);
    EXPECT_NEAR(s[2205], 2, 1e-3);
    EXPECT_FLOAT_EQ(s[4410], 3);
    EXPECT_FLOAT_EQ(s[8819], 3);

    Interpreter expon;
    ASSERT_TRUE(expon.compile("0 1 0.1 0.001 expon"));
    s = expon.render(8820);
    // An exponential segment passes the geometric mean half way: the square root of 1 * 0.001,
    // about 0.032.
    EXPECT_NEAR(s[2205], std::sqrt(0.001), 1e-4);
    EXPECT_FLOAT_EQ(s[8819], 0.001f);

    // A trigger starts a segment over.
    Interpreter again;
    // Ticks come every 4410 samples and the rise takes 441, so sample 4409 still holds the end
    // value and sample 4410 is back at the start.
    ASSERT_TRUE(again.compile("10 metro 0 0.01 1 line"));
    s = again.render(4411);
    EXPECT_FLOAT_EQ(s[4409], 1);
    EXPECT_FLOAT_EQ(s[4410], 0);
}

TEST(plumber, EnvelopesKeepTheirStageTimes) {
    Interpreter linear;
    // Attack, hold and release take 441, 882 and 1323 samples: the top is reached at 441 and held
    // to 1323, the release is half done near 1984, and silence begins at 2646.
    ASSERT_TRUE(linear.compile("1 metro 0.01 0.02 0.03 tenv"));
    auto s = linear.render(4000);
    EXPECT_NEAR(s[220], 0.5, 0.01);
    EXPECT_NEAR(s[441], 1, 0.01);
    EXPECT_FLOAT_EQ(s[1300], 1);
    EXPECT_NEAR(s[1323 + 661], 0.5, 0.01);
    EXPECT_EQ(s[2700], 0);

    Interpreter curved;
    ASSERT_TRUE(curved.compile("1 metro 0.01 0.02 0.03 tenvx"));
    s = curved.render(4000);
    EXPECT_GT(s[440], 0.99);
    EXPECT_FLOAT_EQ(s[1300], 1);
    // The exponential release is still at 0.001 where the linear one has reached 0, at the end of
    // its 1323 samples.
    EXPECT_NEAR(s[1323 + 1323], 0.001, 0.0005);

    Interpreter gated;
    // The gate is a constant 1, so the release never begins. Attack and decay end by sample 882,
    // and the rest must stay at the sustain level of 0.5.
    ASSERT_TRUE(gated.compile("1 0.01 0.01 0.5 0.1 adsr"));
    s = gated.render(4410);
    EXPECT_NEAR(s[4409], 0.5, 0.01) << "sustains while the gate is held";
}

// The first tick already counts: count gives 0 there, while incr gives its start value plus one
// step, 0.4 + 0.25 = 0.65. With mode 0 the counter wraps after 2, with mode 1 it stays there. incr
// is held within its bounds, so 0.9 + 0.25 gives 1.
TEST(plumber, CountersStepAtEachTrigger) {
    const struct {
        const char* text;
        std::vector<float> atTicks;
    } cases[] = {
        {"10 metro 3 0 count", {0, 1, 2, 0, 1}},
        {"10 metro 3 1 count", {0, 1, 2, 2, 2}},
        {"10 metro 0.25 0 1 0.4 incr", {0.65f, 0.9f, 1, 1, 1}},
        {"10 metro -0.25 0 1 0.4 incr", {0.15f, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Interpreter in;
        ASSERT_TRUE(in.compile(c.text));
        const auto s = in.render(4410 * 5);
        for (std::size_t k = 0; k < c.atTicks.size(); ++k) EXPECT_NEAR(s[k * 4410], c.atTicks[k], 1e-6) << c.text << " #" << k;
    }
}

TEST(plumber, RandomWordsStayWithinBounds) {
    const struct {
        const char* text;
        float lo, hi;
    } cases[] = {
        {"-2 3 100 randh", -2, 3},
        {"-2 3 100 randi", -2, 3},
        {"0.5 10 40 jitter", -0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        Interpreter in;
        ASSERT_TRUE(in.compile(c.text));
        const auto s = in.render(44100);
        const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
        EXPECT_GE(*lo, c.lo) << c.text;
        EXPECT_LE(*hi, c.hi) << c.text;
        // Staying within bounds alone would also pass for a constant; for -2 to 3 the values must
        // spread over more than 2.5.
        EXPECT_GT(*hi - *lo, 0.5f * (c.hi - c.lo)) << c.text << " moves over its range";
    }
    Interpreter held;
    ASSERT_TRUE(held.compile("0 1 100 randh"));
    const auto s = held.render(44100);
    int changes = 0;
    for (std::size_t i = 1; i < s.size(); ++i) changes += s[i] != s[i - 1];
    // A held value is redrawn 100 times a second, so nearly all neighbouring samples are equal and
    // about 100 differ.
    EXPECT_NEAR(changes, 100, 2);
}

TEST(plumber, DelaysEchoAfterTheirTime) {
    const struct {
        const char* text;
        std::vector<std::size_t> echoes;
    } cases[] = {
        {"1 dmetro 0.5 0.1 delay", {4410, 8820, 13230}},
        {"1 dmetro 0 0.05 0.2 vdelay", {2205}},
        {"1 dmetro 0 0.05 0.2 1024 smoothdelay", {2205}},
    };
    for (const auto& c : cases) {
        Interpreter in;
        ASSERT_TRUE(in.compile(c.text));
        const auto s = in.render(15000);
        std::vector<std::size_t> loud;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (std::fabs(s[i]) > 0.1f) loud.push_back(i);
        ASSERT_GE(loud.size(), c.echoes.size()) << c.text;
        for (std::size_t k = 0; k < c.echoes.size(); ++k) EXPECT_NEAR(double(loud[k]), double(c.echoes[k]), 1) << c.text;
    }
    Interpreter fed;
    ASSERT_TRUE(fed.compile("1 dmetro 0.5 0.1 delay"));
    const auto s = fed.render(9000);
    EXPECT_NEAR(s[4410], 1, 1e-6);
    EXPECT_NEAR(s[8820], 0.5, 1e-6);
}

TEST(plumber, StereoWordsLeaveLeftBelowRight) {
    const struct {
        const char* text;
        float left, right;
    } cases[] = {
        {"1 -1 pan", 1, 0},
        {"1 1 pan", 0, 1},
        {"1 0 pan", float(M_SQRT1_2), float(M_SQRT1_2)},
        {"1 0.5 1 panst", 0, 1.5f},
        {"1 0.5 0 panst", 1, 0.5f},
    };
    for (const auto& c : cases) {
        Interpreter in;
        ASSERT_TRUE(in.compile(c.text));
        const auto v = in.step(2);
        EXPECT_NEAR(v[1], c.left, 1e-5) << c.text;
        EXPECT_NEAR(v[0], c.right, 1e-5) << c.text;
    }
    // A click into the reverb's left input comes out of both sides, and dies away.
    Interpreter rev;
    ASSERT_TRUE(rev.compile("1 dmetro 0 0.5 10000 revsc"));
    spm::Signal l(88200), r(88200);
    for (std::size_t i = 0; i < l.size(); ++i) {
        const auto v = rev.step(2);
        r[i] = v[0];
        l[i] = v[1];
    }
    EXPECT_GT(spm::rms(r, 0, 22050), 1e-4);
    EXPECT_GT(spm::rms(l, 0, 22050), 1e-4);
    // The clock clicks again at sample 44100, so the late window lies between 0.5 and 1 second
    // after the second click. It must be at least 20 dB below the first half second.
    EXPECT_LT(spm::rms(l, 66150, 88200), spm::rms(l, 0, 22050) / 10);
}

// The input sine has an RMS of 0.5 / √2, about 0.354, so words that should let it through are held
// close to that value, while buthp at 10000 must nearly silence it. Wide ranges such as 0.01 to 10
// only ask that the word sounds and stays bounded.
TEST(plumber, EveryModuleWordSoundsWithItsArgumentsInPlace) {
    const std::string in = "440 0.5 sine ";
    const struct {
        std::string text;
        double lo, hi;  // RMS over the second half second
    } cases[] = {
        {"440 0.5 1 2 1 fm", 0.2, 0.4},  // harmonic FM: sin² need not average to a half
        {"2 0 phasor", 0.5, 0.65},  // a ramp 0..1: RMS 1/sqrt 3
        {"0.5 noise", 0.25, 0.32},
        {"0.5 pinknoise", 0.01, 0.5},
        {"brown", 0.01, 1},
        {"2 metro 220 0.5 110 pluck", 0.005, 0.5},
        {"160 0.5 1 0.6 0 voc", 0.001, 1},
        {"\"t\" 4096 gen_sine 440 0.5 0 \"t\" osc", 0.34, 0.37},
        {"\"a\" 4096 gen_sine \"b\" 4096 \"0 -1 4095 1\" gen_line 440 0.5 0 0 \"a\" \"b\" \"a\" \"b\" oscmorph4", 0.34, 0.37},
        {in + "1000 tone", 0.25, 0.36},
        {in + "100 atone", 0.3, 0.36},
        {in + "2000 butlp", 0.33, 0.37},
        {in + "10000 buthp", 0, 0.01},
        {in + "440 100 reson", 0.01, 10},
        {in + "440 20 mode", 0.01, 10},
        {in + "5000 0.1 moogladder", 0.25, 0.4},
        {in + "5000 0.5 0 wpkorg35", 0.1, 0.5},
        {in + "5000 0.1 0 lpf18", 0.05, 1},
        {in + "440 0.9 streson", 0.01, 10},
        {in + "dcblock", 0.33, 0.37},
        {in + "rms", 0.3, 0.4},
        {in + "0.1 clip", 0.06, 0.1},
        {in + "2 1 0 0 dist", 0.2, 1},
        {in + "4 8000 bitcrush", 0.2, 0.5},
        {in + "0.5 0.5 100 autowah", 0.001, 1},
        {in + "12 1000 100 pshift", 0.2, 0.5},
        {in + "jcrev", 0.05, 1},
        {in + "1 0.05 comb", 0.1, 10},
        {in + "1 0.05 allpass", 0.1, 10},
        {in + "0.3 0.01 0.1 vdelay", 0.2, 0.6},
        {"0 0 0.00002 1 line 0.5 port", 0.2, 0.8},
    };
    for (const auto& c : cases) {
        Interpreter in;
        ASSERT_TRUE(in.compile(c.text)) << c.text << ": " << (in.errors.empty() ? "" : in.errors[0]);
        const auto s = in.render(44100);
        ASSERT_TRUE(spm::finite(s)) << c.text;
        // Measured from 0.5 s on, which leaves the start of filters, delays and envelopes out of
        // the level.
        const double level = spm::rms(s, 22050, 44100);
        EXPECT_GE(level, c.lo) << c.text;
        EXPECT_LE(level, c.hi) << c.text;
    }
    // Portamento: half way in its half-time.
    Interpreter glide;
    // 0.00002 s is less than one sample, so the line acts as a step from 0 to 1. The half-time of
    // 0.01 s is 441 samples, where the output must be near 0.5.
    ASSERT_TRUE(glide.compile("0 0 0.00002 1 line 0.01 port"));
    const auto s = glide.render(442);
    EXPECT_NEAR(s[441], 0.5, 0.01);
}

// A host function that passes its value on and counts its calls by mode.
struct Calls {
    // Indexed by the PLUMBER_ modes 0 to 3; sites rises once for each init call.
    int modes[4] = {};
    int sites = 0;
};
int passThrough(plumber_data* pd, sporth_stack* stack, void** ud) {
    // Each call site's slot starts as the registered user data and is never rewritten here, so all
    // sites count into the same Calls.
    auto* calls = static_cast<Calls*>(*ud);
    if (pd->mode >= 0 && pd->mode < 4) ++calls->modes[pd->mode];
    if (pd->mode == PLUMBER_INIT) {
        ++calls->sites;
        // Refuses before touching the stack. The answer makes "fe" fail, which turns the whole
        // program faulty.
        if (sporth_check_args(stack, "f") != SPORTH_OK) return SPORTH_NOTOK;
    }
    // Popping and pushing the same value leaves the stack as deep as before. In the create and
    // destroy modes the stack is left alone.
    if (pd->mode == PLUMBER_INIT || pd->mode == PLUMBER_COMPUTE) sporth_stack_push_float(stack, sporth_stack_pop_float(stack));
    return SPORTH_OK;
}

TEST(plumber, TheMetronomeProgramRuns) {
    Interpreter in;
    Calls calls;
    plumber_ftmap_add_function(&in.pd, "triggerFunction", passThrough, &calls);
    // Set after the constructor, whose plumber_init zeroes the registers; compiling leaves them as
    // they are. Register 0 is the tempo, 1 the beats in a bar, 3 and 4 the pitches of the first
    // and the other beats.
    in.pd.p[0] = 120;
    in.pd.p[1] = 4;
    in.pd.p[3] = 1000;
    in.pd.p[4] = 500;
    // 120 beats a minute is 2 ticks a second, one every 22050 samples. On beat 0 "eq" gives 1 and
    // branch takes its second choice, register 3; on the other beats it takes register 4. The beat
    // number is stored in register 2, and the last dup makes two equal channels.
    ASSERT_TRUE(in.compile("(0 p) bpm2rate metro (_triggerFunction fe) dup 0.001 0.01 0.001 tenvx swap (1 p) 0 count "
                           "dup 2 pset 0 eq (4 p) (3 p) branch 0.4 sine * dup"));
    std::vector<float> beats;
    spm::Signal left(44100 * 2);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = in.step(2)[0];
        // Read after the step, so the register already holds the number of the beat that starts at
        // this sample.
        if (i % 22050 == 0) beats.push_back(in.pd.p[2]);
    }
    EXPECT_EQ(beats, (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(calls.modes[PLUMBER_INIT], 1);
    // One call site and 2 * 44100 samples.
    EXPECT_EQ(calls.modes[PLUMBER_COMPUTE], 88200);
    // A click at each beat, the first one higher.
    EXPECT_GT(spm::peak(left, 0, 600), 0.3);
    // The envelope lasts 0.012 s, about 529 samples, so the sound is over well before sample 1000
    // and must stay away until the next beat.
    EXPECT_LT(spm::peak(left, 1000, 22050), 1e-3);
    EXPECT_GT(spm::peak(left, 22050, 22650), 0.3);
    EXPECT_EQ(plumber_stack(&in.pd)->error, 0);
}

TEST(plumber, EachCallSiteHasItsOwnSlotAndIsDestroyedWithItsProgram) {
    Interpreter in;
    Calls calls;
    plumber_ftmap_add_function(&in.pd, "f", passThrough, &calls);
    ASSERT_TRUE(in.compile("1 _f fe 2 _f fe +"));
    EXPECT_EQ(calls.sites, 2);
    EXPECT_EQ(in.step(), std::vector<float>{3});
    // One sample runs both call sites once.
    EXPECT_EQ(calls.modes[PLUMBER_COMPUTE], 2);
    plumber_clean(&in.pd);
    // One destroy call for each site, not one for each registered function.
    EXPECT_EQ(calls.modes[PLUMBER_DESTROY], 2);

    // A function refusing its arguments makes the program faulty.
    Interpreter bad;
    Calls refused;
    plumber_ftmap_add_function(&bad.pd, "f", passThrough, &refused);
    // The site is already marked as created when the function refuses the text, so dropping the
    // program calls it in mode 3.
    EXPECT_FALSE(bad.compile("\"text\" _f fe"));
    EXPECT_EQ(refused.modes[PLUMBER_DESTROY], 1) << "its slot is still released";
}

int registerPassThrough(plumber_data* pd, void* ud) {
    plumber_ftmap_add_function(pd, "f", passThrough, ud);
    return SPORTH_OK;
}

TEST(plumber, RecompilingSwapsAtTheNextSegmentAndABadTextKeepsThePlayingOne) {
    Interpreter in;
    ASSERT_TRUE(in.compile("1"));
    ASSERT_EQ(plumber_recompile_string_v2(&in.pd, "2", nullptr, nullptr), SPORTH_OK);
    // The recompiled program only waits in the pending slot; sample passes go on with the old one
    // until plumber_swap.
    EXPECT_EQ(in.step(), std::vector<float>{1}) << "not before the segment boundary";
    plumber_swap(&in.pd);
    EXPECT_EQ(in.step(), std::vector<float>{2});

    testing::internal::CaptureStderr();
    EXPECT_EQ(plumber_recompile_string_v2(&in.pd, "2 nonsense", nullptr, nullptr), SPORTH_NOTOK);
    // This line goes to standard error even though a log callback is set; the detailed message
    // goes to the callback and to lastError.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Did not recompile..."), std::string::npos);
    EXPECT_NE(in.pd.lastError.find("\"nonsense\""), std::string::npos);
    // Nothing waits after the failure, so this swap must change nothing.
    plumber_swap(&in.pd);
    EXPECT_EQ(in.step(), std::vector<float>{2});

    // The registering callback runs before the text is read; old call sites go with their program.
    Calls calls;
    // The user data reaches the callback, which registers f with it, so the new call site counts
    // into calls.
    ASSERT_EQ(plumber_recompile_string_v2(&in.pd, "3 _f fe", &calls, registerPassThrough), SPORTH_OK);
    plumber_swap(&in.pd);
    EXPECT_EQ(in.step(), std::vector<float>{3});
    ASSERT_EQ(plumber_recompile_string_v2(&in.pd, "4", nullptr, nullptr), SPORTH_OK);
    // This swap only parks the program with the call site; no custom function is called on the
    // render side.
    plumber_swap(&in.pd);
    ASSERT_EQ(plumber_recompile_string_v2(&in.pd, "5", nullptr, nullptr), SPORTH_OK);
    // The recompile of "5" collected the parked program, and its single call site was told once.
    EXPECT_EQ(calls.modes[PLUMBER_DESTROY], 1);
}

TEST(plumber, SamplesNeitherAllocateNorWaitWhileAnotherThreadRecompiles) {
    Interpreter in;
    // The texts create filters, tables, delay lines and a reverb, so the compiling thread keeps
    // making and destroying memory while samples run.
    const char* texts[] = {"440 0.5 sine 1000 0.5 moogladder dup", "\"t\" \"1 2 3\" gen_vals 2 \"t\" tget 0.1 0.5 delay",
                           "1 dmetro 0 0.8 10000 revsc", "\"s\" 4096 gen_sine 220 1 0 \"s\" osc (0 p) 0.01 0.02 0.03 tenv *"};
    ASSERT_TRUE(in.compile(texts[0]));
    std::atomic<bool> done{false};
    std::thread compiler([&] {
        for (int i = 0; i < 200 && !done; ++i) plumber_recompile_string_v2(&in.pd, texts[i % 4], nullptr, nullptr);
        done = true;
    });
    std::size_t allocations = 0;
    // Runs until the other thread is finished, but for at least 20 rounds, so samples are also
    // checked if it ends early. A round is 8 segments of 256 samples, 2048 in all.
    for (int round = 0; !done || round < 20; ++round) {
        AllocationCounter counter;
        for (int seg = 0; seg < 8; ++seg) {
            // Swapping counts as render work, so it lies within the span of the allocation
            // counter.
            plumber_swap(&in.pd);
            for (int i = 0; i < 256; ++i) {
                plumber_compute(&in.pd, PLUMBER_COMPUTE);
                sporth_stack_pop_float(plumber_stack(&in.pd));
            }
        }
        allocations += counter.count();
    }
    // The other thread uses in, so it must have ended before in is destroyed.
    compiler.join();
    EXPECT_EQ(allocations, 0u);
}

}  // namespace
