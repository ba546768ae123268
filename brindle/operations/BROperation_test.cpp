/*
 * Checks, character by character, the Sporth text that operation builders produce, and runs the
 * whole programs among them through the real interpreter. Operations form a tree of shared
 * pointers. expressionText writes that tree inline, while programText puts table set-up first,
 * stores inputs in numbered slots of a table named "br" and lets the final expression read them
 * back. Later tests cover how slots are shared, that a build leaves no slot behind in its
 * operations, and the replaceable static operands.
 */
#include "brindle/operations/BROperation.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "brindle/operations/BRStereoOperation.hpp"
#include "platform/soundpipe/sp_base.hpp"
#include "platform/sporth/plumber.hpp"

namespace {

using Op = std::shared_ptr<BROperation>;
using Stereo = std::shared_ptr<BRStereoOperation>;

// Makes a new object at each call, which matters below: two calls give equal texts but not the
// same operation.
Op sine() { return BROperation::sineWave(440, 1); }
Stereo in() { return BRStereoOperation::input(); }
// Left is pushed first, so right lies on top. The closing blank is part of the text, because
// operands are joined without adding one.
const std::string kIn = "((14 p) (15 p)) ";

// Whether the interpreter takes a program text, with the two registers' worth of values it leaves.
bool compiles(const std::string& text) {
    sp_data* sp = nullptr;
    sp_create(&sp);
    plumber_data pd;
    plumber_init(&pd);
    // The INIT pass creates the program's units from this context, so it has to be set before
    // compute.
    pd.sp = sp;
    std::string error;
    pd.log = [&](const std::string& line) { error = line; };
    // The INIT pass is skipped when parsing fails, so the message shown then is the parser's own.
    const bool ok = plumber_parse_string(&pd, text.c_str()) == SPORTH_OK && plumber_compute(&pd, PLUMBER_INIT) == SPORTH_OK;
    // Fails the calling test by itself and prints the text with the last line logged, so a caller
    // may ignore the result.
    EXPECT_TRUE(ok) << text << "\n" << error;
    // The program is released first, as its units were made from the context destroyed after it.
    plumber_clean(&pd);
    sp_destroy(&sp);
    return ok;
}

// Blanks and line ends count, doubled blanks included. Integers print bare and doubles keep a
// decimal point, so 440 and 440.0 give different texts. The order of a word's arguments can differ
// from its builder's: lineSegment takes start, end and duration, but line reads start, duration
// and end, so (1, 0, 0.3) becomes "1 0.3 0 line". count takes a looping flag and writes its
// opposite, so false becomes 1.
TEST(BROperationTest, BuildersRenderTheirExactText) {
    // Stereo rows shuffle two values with rot, which lifts the third value to the top. For input
    // times 0.5 the stack goes from L R 0.5 0.5 to L 0.5 0.5 R, and mul leaves L 0.5 R/2. Two more
    // rots give R/2 L 0.5, mul gives R/2 L/2, and swap puts right back on top.
    const struct {
        const char* name;
        // A closure, so the operations of a row are built inside the loop, just before they are
        // compared.
        std::function<std::string()> text;
        std::string expected;
    } cases[] = {
        {"numbers", [] { return BROperation::sineWave(440.0, 0.03)->expressionText() + BROperation(1e-05).expressionText(); },
         "440.0 0.03 sine 1e-05"},
        {"mono program", [] { return BROperation::sineWave(440.0, 0.5)->programText(); }, " \n440.0 0.5 sine  \n"},
        {"integers", [] { return sine()->expressionText(); }, "440 1 sine "},
        {"filtered", [] { return sine()->moogLadderFilter(1000, 0.5)->programText(); },
         "\"br\" \"0 \" gen_vals \n \n440 1 sine  0 \"br\" tset\n \n0 \"br\" tget 1000 0.5 moogladder  \n"},
        {"table oscillator", [] { return BROperation::square(220.0, 0.5, 0.0)->programText(); },
         "\"square\" 4096 \"0 -1 2047 -1 2048 1 4095 1\" gen_line \n220.0 0.5 0.0 \"square\" osc  \n"},
        {"double operand", [] { return std::make_shared<BROperation>(440.0)->plus(1)->programText(); },
         "\"br\" \"0 \" gen_vals \n \n440.0 0 \"br\" tset\n \n0 \"br\" tget 1 +  \n"},
        {"infix numbers", [] { return (BROperand(2.0) * BROperand(3.0))->expressionText(); }, "2.0 3.0 * "},
        {"prefix minus", [] { return (-sine())->expressionText(); }, "440 1 sine 0 swap - "},
        {"line alone", [] { return BROperation::lineSegment(BROperation::trigger(), 1, 0, 0.3)->expressionText(); },
         "(0 p) 1 0.3 0 line "},
        {"line program", [] { return BROperation::lineSegment(BROperation::trigger(), 1, 0, 0.3)->programText(); },
         "\"br\" \"0 \" gen_vals \n \n(0 p)  0 \"br\" tset\n \n0 \"br\" tget 1 0.3 0 line  \n"},
        {"count", [] { return sine()->count(4, false)->expressionText(); }, "440 1 sine 4 1 count "},
        {"count looping", [] { return sine()->count(4, true)->expressionText(); }, "440 1 sine 4 0 count "},
        {"save", [] { return sine()->save(13)->expressionText(); }, "440 1 sine dup 13 pset "},
        {"lpf18", [] { return sine()->threePoleLowPassFilter(0.25, 1500.0, 0.5)->expressionText(); },
         "440 1 sine 1500.0 0.5 0.25 lpf18 "},
        {"effect input", [] { return BROperation::leftInput()->scaledBy(0.5)->programText(); },
         "\"br\" \"0 \" gen_vals \n \n(14 p)  0 \"br\" tset\n \n0 \"br\" tget 0.5 *  \n"},
        {"stereo input", [] { return in()->programText(); }, "\"br\" \"\" gen_vals \n \n((14 p) (15 p)) \n"},
        {"stereo sum", [] { return (in() + in())->expressionText(); },
         kIn + "drop " + kIn + "swap drop " + kIn + "drop " + kIn + "swap drop rot + rot rot + swap "},
        {"stereo difference", [] { return (in() - in())->expressionText(); },
         kIn + "drop " + kIn + "swap drop " + kIn + "drop " + kIn + "swap drop rot swap - rot rot - swap "},
        {"stereo negation", [] { return (-in())->expressionText(); },
         kIn + "drop " + kIn + "swap drop 0 swap - swap 0 swap - swap "},
        {"stereo times", [] { return (in() * 0.5)->expressionText(); }, kIn + "0.5 dup rot mul rot rot mul swap "},
        {"times stereo", [] { return (0.5 * in())->expressionText(); }, "0.5 " + kIn + "rot dup rot mul rot rot mul swap "},
        {"stereo over", [] { return (in() / 2)->expressionText(); }, kIn + "2 dup rot swap / rot rot / swap "},
        {"stereo into mono builder", [] { return in()->lowPassFilter(1000)->expressionText(); }, kIn + "add 1000 tone "},
        {"left and right", [] { return (in()->left() - in()->right())->expressionText(); },
         kIn + "drop " + kIn + "swap drop - "},
        {"fm", [] { return BROperation::fmOscillator(440, 1, 2, 3, 0.5)->expressionText(); }, "440 0.5 1 2 3 fm "},
        {"brown", [] { return BROperation::brownianNoise(0.5)->expressionText(); }, "0.5 brown * "},
        {"pluck", [] { return BROperation::pluckedString(BROperation::trigger(), 220, 0.5, 110.0)->programText(); },
         "\"br\" \"0 \" gen_vals \n \n(0 p)  0 \"br\" tset\n \n0 \"br\" tget 220 0.5 110.0 pluck  \n"},
        {"morph", [] { return BROperation::morphingOscillator(440, 1, 1)->programText(); },
         "\"sine\"     4096  gen_sine \n \"square\"   4096 \"0 1 2047 1 2048 -1 4095 -1\" gen_line \n \"sawtooth\" 4096 "
         "\"0 -1 4095 1\" gen_line \n \"revsaw\"   4096 \"0 1 4095 -1\" gen_line \n \n440 1 1 3 / 0 \"sine\" \"square\" "
         "\"sawtooth\" \"revsaw\" oscmorph4  \n"},
        {"triangle table", [] { return BROperation::triangle(110, 1, 0)->setupSporth(); },
         "\"triangle\" 4096 \"0 -1 2048 1 4096 -1\" gen_line"},
        {"envelopes", [] { return sine()->triggeredWithEnvelope(BROperation::trigger(), 0.1, 0.2, 0.3)->expressionText(); },
         "440 1 sine (0 p) 0.1 0.2 0.3 tenv * "},
        {"adsr", [] { return sine()->gatedADSREnvelope(1, 0.1, 0.2, 0.5, 0.3)->expressionText(); },
         "440 1 sine 1 0.1 0.2 0.5 0.3 adsr * "},
        {"increment", [] { return BROperation::parameters()[1]->increment(BROperation::trigger(), 1, 0, 10)->expressionText(); },
         "(0 p) 1 0 10 (1 p) incr "},
        {"segments", [] { return BROperation::exponentialSegment(BROperation::metronome(2), 1, 0.01, 0.5)->expressionText(); },
         "2 metro 1 0.5 0.01 expon "},
        {"random", [] { return BROperation::randomNumberPulse(0, 1, 10)->plus(BROperation::jitter(1, 2, 3))->expressionText(); },
         "0 1 10 randh 1 2 3 jitter + "},
        {"delays", [] { return sine()->delay(0.5, 0.1)->expressionText(); }, "440 1 sine 0.1 0.5 delay "},
        {"smooth delay", [] { return sine()->smoothDelay(0.2, 0.1, 512, 1.0)->expressionText(); },
         "440 1 sine 0.1 0.2 1.0 512 smoothdelay "},
        {"auto-wah", [] { return sine()->autoWah(0.2, 0.8)->expressionText(); }, "440 1 sine 0.8 0.2 100 autowah "},
        {"pitch shift", [] { return sine()->pitchShift(7)->expressionText(); }, "440 1 sine 7 1000 100 pshift "},
        {"pan", [] { return sine()->pan(0)->programText(); },
         "\"br\" \"0 \" gen_vals \n \n440 1 sine  0 \"br\" tset\n \n0 \"br\" tget 0 pan  \n"},
        {"stereo pan of stereo", [] { return in()->stereoPan(-1)->expressionText(); }, kIn + "-1 panst "},
        {"costello", [] { return sine()->reverberateWithCostello(0.6, 10000)->expressionText(); },
         "440 1 sine  440 1 sine   0.6 10000 revsc "},  // a stereo input: its text and a blank
        {"mixer", [] { return mixer(sine(), BROperation::whiteNoise(1), 0.25)->expressionText(); },
         "440 1 sine 1 noise 0.25 1 swap - cf "},
        {"scale and portamento", [] { return sine()->scale(100, 200)->portamento(0.1)->expressionText(); },
         "440 1 sine 100 200 biscale 0.1 port "},
        {"min of number and op", [] { return min(3, sine())->expressionText(); }, "440 1 sine 3 min "},
        {"max of stereo", [] { return max(in(), sine())->expressionText(); }, kIn + "440 1 sine max "},
        {"min of stereo", [] { return min(in(), sine())->expressionText(); }, kIn + "add 440 1 sine min "},
        {"math words", [] { return round(log10(abs(sine())))->fract()->midiNoteToFrequency()->expressionText(); },
         "440 1 sine abs log10 round frac mtof "},
    };
    // In program rows, the quoted zeros ahead of gen_vals give the table one entry per slot. "0
    // "br" tset" stores the value before it in slot 0 and "0 "br" tget" pushes it again. Rows
    // without stored inputs have either an empty table or none.
    for (const auto& c : cases) {
        // A row counts as a whole program when its last blank and line end close the text.
        // Expression rows and the bare table set-up contain no line end, so they are compared but
        // not compiled.
        EXPECT_EQ(c.text(), c.expected) << c.name;
        // Every whole program the builders make is one the interpreter takes.
        if (c.expected.find(" \n") != std::string::npos && c.expected.rfind(" \n") == c.expected.size() - 2)
            compiles(c.expected + " 0 0");
    }
}

TEST(BROperationTest, SharedInputsTakeOneSlotPerText) {
    const auto s = sine();
    // Both operands are the same object, so the sine is computed once, stored in slot 0 and read
    // twice.
    EXPECT_EQ((s + s)->programText(), "\"br\" \"0 \" gen_vals \n \n440 1 sine  0 \"br\" tset\n \n0 \"br\" tget 0 \"br\" tget +  \n");
    // Another object of the same text reuses nothing: it is rendered in full.
    EXPECT_EQ((s + sine())->programText(), "\"br\" \"0 \" gen_vals \n \n440 1 sine  0 \"br\" tset\n \n0 \"br\" tget 440 1 sine +  \n");
    // The trigger and parameter 0 are two objects with the text "(0 p) ", so one slot is made: the
    // trigger reads it and the parameter is written out in full.
    EXPECT_EQ((BROperation::trigger() + BROperation::parameters()[0])->programText(),
              "\"br\" \"0 \" gen_vals \n \n(0 p)  0 \"br\" tset\n \n0 \"br\" tget (0 p) +  \n");
    // Inner inputs come first and are read back by their users.
    const auto f = s->lowPassFilter(500);
    // The sine must be stored in slot 0 first, because the line that fills slot 1 filters it. The
    // product then reads slot 1 for f and slot 0 for s.
    EXPECT_EQ((f * s)->programText(),
              "\"br\" \"0 0 \" gen_vals \n \n440 1 sine  0 \"br\" tset\n \n0 \"br\" tget 500 tone  1 \"br\" tset\n"
              " \n1 \"br\" tget 0 \"br\" tget *  \n");
    // A stereo input is no slot: its text is inlined at each use.
    EXPECT_EQ(in()->toMono()->plus(1)->programText(),
              "\"br\" \"0 \" gen_vals \n \n((14 p) (15 p)) add  0 \"br\" tset\n \n0 \"br\" tget 1 +  \n");
    // expressionText uses no slots, so the sine stands inline. A stereo input adds a blank after
    // its own text, hence the two blanks before add.
    EXPECT_EQ(s->pan(0)->toMono()->expressionText(), "440 1 sine 0 pan  add ");
}

TEST(BROperationTest, ALaterBuildReadsNoEarlierSlot) {
    const auto s = sine();
    const auto filtered = s->moogLadderFilter(1000, 0.5);
    // Called for its effect on the operations: while it builds, s is given a slot, and the checks
    // below show that nothing of it remains.
    filtered->programText();
    // -1 means no slot. A location left over here would make the next text read a slot that its
    // own table may not have.
    EXPECT_EQ(s->savedLocation(), -1);
    EXPECT_EQ(filtered->description(), "440 1 sine 1000 0.5 moogladder ");
    // A mono operation fed to a stereo input is written out twice, once per side. It takes no
    // slot, so the table is empty.
    EXPECT_EQ(s->stereoPan(0)->programText(), "\"br\" \"\" gen_vals \n \n440 1 sine  440 1 sine   0 panst  \n");
    // The same s gets slot 0 afresh in this program, whatever it had in the earlier ones.
    EXPECT_EQ(s->plus(2)->programText(), "\"br\" \"0 \" gen_vals \n \n440 1 sine  0 \"br\" tset\n \n0 \"br\" tget 2 +  \n");
}

TEST(BROperationTest, StaticOperandsReadTheirRegistersAndCanBeReplaced) {
    EXPECT_EQ(BROperation::leftInput()->description(), "(14 p) ");
    EXPECT_EQ(BROperation::rightInput()->description(), "(15 p) ");
    EXPECT_EQ(BROperation::parameters()[13]->description(), "(13 p) ");
    // The trigger is simply register 0, so it shares its place with the first parameter.
    EXPECT_EQ(BROperation::parameters()[0]->description(), BROperation::trigger()->description());
    const auto old = BROperation::trigger();
    // The string is taken as ready Sporth text, so it needs its closing blank to stay apart from
    // the operand that follows.
    BROperation::setTrigger(std::make_shared<BROperation>(std::string("(3 p) ")));
    EXPECT_EQ(BROperation::lineSegment(BROperation::trigger(), 1, 0, 1)->expressionText(), "(3 p) 1 1 0 line ");
    // The trigger is static and outlives the test, so the old one goes back in before other tests
    // build with it.
    BROperation::setTrigger(old);
    EXPECT_EQ(BROperation::trigger(), old);
}

}  // namespace
