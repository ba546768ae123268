// The interpreter's words: arithmetic, stack, registers, tables, host functions and the kit's
// modules. Arguments are pushed in order, so the last one is popped first.
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "platform/soundpipe/sp_adsr.hpp"
#include "platform/soundpipe/sp_allpass.hpp"
#include "platform/soundpipe/sp_atone.hpp"
#include "platform/soundpipe/sp_autowah.hpp"
#include "platform/soundpipe/sp_bitcrush.hpp"
#include "platform/soundpipe/sp_blsaw.hpp"
#include "platform/soundpipe/sp_blsquare.hpp"
#include "platform/soundpipe/sp_bltriangle.hpp"
#include "platform/soundpipe/sp_brown.hpp"
#include "platform/soundpipe/sp_buthp.hpp"
#include "platform/soundpipe/sp_butlp.hpp"
#include "platform/soundpipe/sp_clip.hpp"
#include "platform/soundpipe/sp_comb.hpp"
#include "platform/soundpipe/sp_count.hpp"
#include "platform/soundpipe/sp_dcblock.hpp"
#include "platform/soundpipe/sp_delay.hpp"
#include "platform/soundpipe/sp_dist.hpp"
#include "platform/soundpipe/sp_dmetro.hpp"
#include "platform/soundpipe/sp_expon.hpp"
#include "platform/soundpipe/sp_fosc.hpp"
#include "platform/soundpipe/sp_incr.hpp"
#include "platform/soundpipe/sp_jcrev.hpp"
#include "platform/soundpipe/sp_jitter.hpp"
#include "platform/soundpipe/sp_line.hpp"
#include "platform/soundpipe/sp_lpf18.hpp"
#include "platform/soundpipe/sp_metro.hpp"
#include "platform/soundpipe/sp_mode.hpp"
#include "platform/soundpipe/sp_moogladder.hpp"
#include "platform/soundpipe/sp_noise.hpp"
#include "platform/soundpipe/sp_osc.hpp"
#include "platform/soundpipe/sp_oscmorph.hpp"
#include "platform/soundpipe/sp_pan.hpp"
#include "platform/soundpipe/sp_panst.hpp"
#include "platform/soundpipe/sp_phasor.hpp"
#include "platform/soundpipe/sp_pinknoise.hpp"
#include "platform/soundpipe/sp_pluck.hpp"
#include "platform/soundpipe/sp_port.hpp"
#include "platform/soundpipe/sp_pshift.hpp"
#include "platform/soundpipe/sp_randh.hpp"
#include "platform/soundpipe/sp_randi.hpp"
#include "platform/soundpipe/sp_reson.hpp"
#include "platform/soundpipe/sp_revsc.hpp"
#include "platform/soundpipe/sp_rms.hpp"
#include "platform/soundpipe/sp_smoothdelay.hpp"
#include "platform/soundpipe/sp_streson.hpp"
#include "platform/soundpipe/sp_tenv.hpp"
#include "platform/soundpipe/sp_tenvx.hpp"
#include "platform/soundpipe/sp_tone.hpp"
#include "platform/soundpipe/sp_vdelay.hpp"
#include "platform/soundpipe/sp_vocwrapper.hpp"
#include "platform/soundpipe/sp_wpkorg35.hpp"
#include "platform/sporth/sporth_program.hpp"

namespace {

// The entry comes off the stack even when it is a text; the caller then gets 0 and the stack's
// error count goes up. Since pops run top first, a word reads its arguments in the reverse of the
// order they were pushed.
inline SPFLOAT pop(sporth_ctx& c) { return sporth_stack_pop_float(c.stack); }
// A push onto a full stack is dropped and shows only in the stack's error count, as the status is
// not passed on to the word.
inline void push(sporth_ctx& c, SPFLOAT v) { sporth_stack_push_float(c.stack, v); }
// Used where a name or literal was resolved at creation: the sample pass must still take the entry
// off, or the words after it would find it in place of their own arguments.
inline void dropText(sporth_ctx& c) { sporth_stack_pop_string(c.stack); }
// The argument `k` places below the top, read without popping (create only; checked before).
inline SPFLOAT peek(sporth_ctx& c, int k) { return c.stack->stack[c.stack->pos - 1 - k].fval; }
// The pointer is the one held by the stack entry, not a copy, and k counts texts and floats alike:
// for "sfs", 0 is the last text, 1 the number and 2 the first text.
inline const char* peekText(sporth_ctx& c, int k) { return c.stack->stack[c.stack->pos - 1 - k].sval; }
inline sp_data* kit(sporth_ctx& c) { return c.pd->sp; }

// The cast is unchecked, so M must be the very type that this word's create stored in the step's
// state. A word paired with the wrong compute or destroy would compile and then read foreign
// memory.
template <class M>
M* of(plumber_step& s) {
    return static_cast<M*>(s.state);
}

// Modules: made and initialised in create, destroyed with the program.
template <class M, int (*Create)(M**), int (*Init)(sp_data*, M*)>
bool make(sporth_ctx& c, plumber_step& s) {
    // Create receives the address of the pointer and fills it in; Init then sets the module up
    // from the kit's shared data. The order matters, since Init works on the object Create made.
    M* m = nullptr;
    Create(&m);
    Init(kit(c), m);
    s.state = m;
    return true;
}
// Destroy takes the address of a local copy of the pointer, so whatever it does to that copy does
// not reach the step. The state is therefore cleared by hand, leaving no dangling pointer behind.
template <class M, int (*Destroy)(M**)>
void destroyModule(plumber_data*, plumber_step& s) {
    M* m = of<M>(s);
    Destroy(&m);
    s.state = nullptr;
}
// Expands to three neighbouring fields of a word's row, create, compute and destroy, all for the
// same sp_ type, which keeps the casts of the state consistent. It fits modules whose init needs
// nothing beyond the kit data and the module.
#define MODULE(T, compute) make<sp_##T, sp_##T##_create, sp_##T##_init>, compute, destroyModule<sp_##T, sp_##T##_destroy>
// The variant for modules that take a start value or must check an argument first: the row
// supplies its own create, while destroy still comes from the type name.
#define MODULE_WITH(T, create, compute) create, compute, destroyModule<sp_##T, sp_##T##_destroy>

// One sine cycle for the sine and FM words, made once, shared and never written.
sp_ftbl* sineTable() {
    // The first call fills the table; it comes from a create function, so the sample pass does not
    // pay for the 8192 sines. Both the points and the table are static, so pointers kept by
    // modules stay valid when programs are replaced.
    static sp_ftbl table = [] {
        constexpr std::size_t n = 8192;
        static SPFLOAT points[n];
        // One whole cycle without a repeated end point: index 2048 holds 1, index 4096 about 0 and
        // index 6144 holds -1.
        for (std::size_t i = 0; i < n; ++i) points[i] = static_cast<SPFLOAT>(std::sin(2.0 * M_PI * double(i) / n));
        sp_ftbl t;
        t.size = n;
        t.tbl = points;
        // The points live in static storage and not on the heap, so the table must not claim them
        // as its own.
        t.owns = false;
        return t;
    }();
    return &table;
}

// Returns false so that a create function can report and leave in one statement. It writes through
// the error pointer, which is null in the sample pass, so compute functions must not call it.
bool fail(sporth_ctx& c, const std::string& why) {
    *c.error = why;
    return false;
}

// Looks only among the tables of the program being built, so a table has to be declared before the
// create of a word that names it runs. A null name counts as not found.
sp_ftbl* findTable(sporth_ctx& c, const char* name) { return name ? c.prog->table(name) : nullptr; }

// Table generators run in the init pass only; the sample pass just drops their arguments.
bool parseSize(sporth_ctx& c, SPFLOAT v, std::size_t& size) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    // The upper bound is 16777216, and the check comes before the cast because converting an
    // out-of-range float to an integer is undefined.
    if (!(v >= 1.0f && v <= float(1u << 24))) return fail(c, "table size out of range");
    // A fraction is cut off: 100.7 gives a table of 100 points.
    size = static_cast<std::size_t>(v);
    return true;
}

// Reads numbers separated by white space and stops at the first thing that is not one, without an
// error: "1 2 x 3" yields 1 and 2, and an empty text yields an empty list.
std::vector<double> numbersIn(const char* text) {
    std::vector<double> out;
    const char* p = text;
    char* end = nullptr;
    for (;;) {
        const double v = std::strtod(p, &end);
        // When strtod converts nothing it leaves end at the start position. This is the loop's
        // only way out, at the end of the text as well as at a stray word.
        if (end == p) break;
        out.push_back(v);
        p = end;
    }
    return out;
}

// The name lies below the list, so it is at depth 1. The work is done at creation, before any
// sample is computed, and the word's compute only removes the two texts.
bool genVals(sporth_ctx& c, plumber_step&) {
    const auto values = numbersIn(peekText(c, 0));
    // The size follows from the list: "0 1 0.5" asks for three points. A list without numbers
    // still asks for one point, because a size of 0 is not a usable request, and then no value is
    // written.
    sp_ftbl* ft = c.prog->declareTable(kit(c), peekText(c, 1), values.empty() ? 1 : values.size());
    if (!ft) return fail(c, "table size out of range");
    for (std::size_t i = 0; i < values.size(); ++i) ft->tbl[i] = static_cast<SPFLOAT>(values[i]);
    return true;
}

// Straight segments through index-value pairs; breakpoints past the table are held to its last
// point, and the ends are held flat.
bool genLine(sporth_ctx& c, plumber_step&) {
    // The stack holds name, size and pairs, with the pairs on top, hence the depths 2, 1 and 0
    // used below.
    std::size_t size = 0;
    if (!parseSize(c, peek(c, 1), size)) return false;
    const auto v = numbersIn(peekText(c, 0));
    sp_ftbl* ft = c.prog->declareTable(kit(c), peekText(c, 2), size);
    if (!ft || v.size() < 2) return v.size() < 2 ? fail(c, "needs index-value pairs") : false;
    // The size is at least 1 after parseSize, so the unsigned subtraction cannot wrap.
    const double last = double(size - 1);
    // Even entries of v are positions and odd ones are values. Clamping the position moves the
    // breakpoint but keeps its value: in a table of 5 points, "0 0 8 1" reaches 1 at point 4
    // instead of being cut off halfway.
    auto index = [&](std::size_t k) { return std::fmin(std::fmax(v[2 * k], 0.0), last); };
    // An odd number at the end has no partner and is ignored: five numbers make two pairs.
    const std::size_t pairs = v.size() / 2;
    for (std::size_t i = 0; i < size; ++i) {
        const double x = double(i);
        // The first value is the default, which holds the start flat for points before the first
        // breakpoint.
        double y = v[1];
        // Points from the last breakpoint on keep its value. Taking this case first also covers a
        // list of a single pair, for which the segment loop would have nothing to run over.
        if (x >= index(pairs - 1)) {
            y = v[2 * (pairs - 1) + 1];
        } else {
            for (std::size_t k = 0; k + 1 < pairs; ++k) {
                const double x0 = index(k), x1 = index(k + 1);
                // Each segment includes its start and excludes its end. Two pairs at the same
                // position thus match no point, which avoids a division by zero and makes a jump:
                // with "0 0 2 0 2 1 4 1", point 1 is 0 and point 2 is 1.
                if (x >= x0 && x < x1) {
                    // Plain interpolation between the two values: for "0 0 4 1", point 1 gets 0 +
                    // (1 - 0) * (1 - 0) / (4 - 0) = 0.25. A segment whose positions run backwards
                    // is never selected.
                    y = v[2 * k + 1] + (v[2 * k + 3] - v[2 * k + 1]) * (x - x0) / (x1 - x0);
                    break;
                }
            }
        }
        ft->tbl[i] = static_cast<SPFLOAT>(y);
    }
    return true;
}

// Here the size is on top and the name below it, unlike the order of depths in genLine.
bool genSine(sporth_ctx& c, plumber_step&) {
    std::size_t size = 0;
    if (!parseSize(c, peek(c, 0), size)) return false;
    sp_ftbl* ft = c.prog->declareTable(kit(c), peekText(c, 1), size);
    if (!ft) return false;
    // Dividing by the size and not by size - 1 leaves out the point that would equal point 0, so
    // the table can be looped without a doubled sample. Four points come out as 0, 1, about 0 and
    // -1.
    for (std::size_t i = 0; i < size; ++i) ft->tbl[i] = static_cast<SPFLOAT>(std::sin(2.0 * M_PI * double(i) / double(size)));
    return true;
}

// Resolves the name once, so that the sample pass needs no search. The step only borrows the
// table: the rows using this have no destroy function, and the program keeps ownership.
bool tableOnTop(sporth_ctx& c, plumber_step& s) {
    s.state = findTable(c, peekText(c, 0));
    if (!s.state) return fail(c, std::string("unknown table \"") + peekText(c, 0) + "\"");
    return true;
}

// Takes index and name. The name is dropped unread, since the table was already stored in the
// step's state when it was created.
void tget(sporth_ctx& c, plumber_step& s) {
    dropText(c);
    const SPFLOAT i = pop(c);
    const auto* ft = of<sp_ftbl>(s);
    // The index is cut to a whole number without interpolation, so 2.9 reads point 2. Negative,
    // too large and NaN indexes fail the test and give 0, and the cast runs only for values that
    // fit.
    push(c, i >= 0.0f && i < static_cast<SPFLOAT>(ft->size) ? ft->tbl[static_cast<std::size_t>(i)] : 0.0f);
}

// Takes value, index and name, the name on top. A value for an index outside the table is
// discarded without counting an error; a stored one is seen by the other words that use the same
// table.
void tset(sporth_ctx& c, plumber_step& s) {
    dropText(c);
    const SPFLOAT i = pop(c);
    const SPFLOAT v = pop(c);
    auto* ft = of<sp_ftbl>(s);
    if (i >= 0.0f && i < static_cast<SPFLOAT>(ft->size)) ft->tbl[static_cast<std::size_t>(i)] = v;
}

// Must hold before a register number is cast to int. NaN fails the test, and a fraction is
// accepted and cut off later, so 2.9 means register 2.
inline bool isRegister(SPFLOAT n) { return n >= 0.0f && n < float(PLUMBER_REGISTERS); }

// Host functions: the name on top, found in the function table when the program is made; each
// call site keeps its own slot.
bool feCreate(sporth_ctx& c, plumber_step& s) {
    const char* name = peekText(c, 0);
    const auto& fns = c.pd->functions;
    // The first entry with a matching name wins. The function pointer and its user data are copied
    // into the step, so the sample pass neither searches the list nor compares texts.
    for (const auto& f : fns) {
        if (f.name == name) {
            s.fun = f.fun;
            s.ud = f.ud;
            return true;
        }
    }
    return fail(c, std::string("unknown function \"") + name + "\"");
}
void fe(sporth_ctx& c, plumber_step& s) {
    dropText(c);
    // Counted after the name is dropped and before the call, so that the difference shows only
    // errors from the function itself. Comparing with it keeps a failure that was already counted
    // from being counted twice.
    const int errors = c.stack->error;
    // A failing function that did not count its own error makes the init pass fail all the same.
    if (s.fun(c.pd, c.stack, &s.ud) != SPORTH_OK && c.pd->mode == PLUMBER_INIT && c.stack->error == errors)
        ++c.stack->error;
}
// Tells the host function to end this call site by passing a null stack. The function must test
// for that before it uses the stack helpers, which dereference the pointer, and it can release
// what it kept in this site's slot.
void feDestroy(plumber_data* pd, plumber_step& s) { s.fun(pd, nullptr, &s.ud); }

// Shared by the words that read a table, with the table and the starting phase chosen by the
// caller. The caller must have checked the table first, because it goes to Init as it is.
template <class M, int (*Create)(M**), int (*Init)(sp_data*, M*, sp_ftbl*, SPFLOAT)>
bool tableOsc(sporth_ctx& c, plumber_step& s, sp_ftbl* ft, SPFLOAT phase) {
    M* m = nullptr;
    Create(&m);
    Init(kit(c), m, ft, phase);
    s.state = m;
    return true;
}

// The stack holds frequency, amplitude, phase and table name, so the phase is at depth 1. It is
// read only here, and the sample pass drops it.
bool oscCreate(sporth_ctx& c, plumber_step& s) {
    sp_ftbl* ft = findTable(c, peekText(c, 0));
    if (!ft) return fail(c, std::string("unknown table \"") + peekText(c, 0) + "\"");
    return tableOsc<sp_osc, sp_osc_create, sp_osc_init>(c, s, ft, peek(c, 1));
}

// The names occupy depths 3 to 0 and the phase lies beneath them at depth 4.
bool morphCreate(sporth_ctx& c, plumber_step& s) {
    sp_ftbl* ft[4];
    for (int k = 0; k < 4; ++k) {
        // Counting down from depth 3 keeps the order in which the names were written: ft[0] is the
        // first one named. All four are found before the module is made, so an unknown name leaves
        // nothing to release.
        ft[k] = findTable(c, peekText(c, 3 - k));
        if (!ft[k]) return fail(c, std::string("unknown table \"") + peekText(c, 3 - k) + "\"");
    }
    sp_oscmorph* m = nullptr;
    sp_oscmorph_create(&m);
    sp_oscmorph_init(kit(c), m, ft, 4, peek(c, 4));
    s.state = m;
    return true;
}

// The same oscillator as oscCreate makes, but on the shared sine table and always starting at
// phase 0, so there is no name to look up and no way to fail.
bool sineCreate(sporth_ctx& c, plumber_step& s) { return tableOsc<sp_osc, sp_osc_create, sp_osc_init>(c, s, sineTable(), 0.0f); }

// Written out because this Init takes a table but no phase, which does not match the signature
// that tableOsc expects.
bool fmCreate(sporth_ctx& c, plumber_step& s) {
    sp_fosc* m = nullptr;
    sp_fosc_create(&m);
    sp_fosc_init(kit(c), m, sineTable());
    s.state = m;
    return true;
}

// For modules whose Init needs one fixed number, such as a start phase or a buffer length. A
// caller that restricts this number must check it beforehand, since nothing is tested here.
template <class M, int (*Create)(M**), int (*Init)(sp_data*, M*, SPFLOAT)>
bool makeWith(sporth_ctx& c, plumber_step& s, SPFLOAT v) {
    M* m = nullptr;
    Create(&m);
    Init(kit(c), m, v);
    s.state = m;
    return true;
}

// A delay's room is fixed when it is made: bad lengths are refused there, not in the sample pass.
bool delayTime(sporth_ctx& c, SPFLOAT v) {
    // NaN, zero and negative times fail the negated test, as does anything above 60. The callers
    // check before they create a module, so a refusal leaves nothing to free.
    if (!(v > 0.0f && v <= 60.0f)) return fail(c, "delay time must lie in 0...60 seconds");
    return true;
}

// Sample passes of the module words: arguments popped top first into the module's fields.
template <class M, auto... Fields>
void popInto(sporth_ctx& c, M* m) {
    ((m->*Fields = pop(c)), ...);
}
// A word with one input under its arguments and one output.
template <class M, int (*Compute)(sp_data*, M*, SPFLOAT*, SPFLOAT*), auto... Fields>
void filterWord(sporth_ctx& c, plumber_step& s) {
    auto* m = of<M>(s);
    // The comma fold runs from left to right, one pop for each field, so the fields are listed in
    // reverse of the written order. For reson the stack holds input, frequency, bandwidth, and the
    // list reads bw, freq.
    popInto<M, Fields...>(c, m);
    // The input was pushed before the arguments, so it surfaces only once the fields have been
    // filled; popping it earlier would shift every argument by one.
    SPFLOAT in = pop(c);
    SPFLOAT out = 0.0f;
    Compute(kit(c), m, &in, &out);
    push(c, out);
}
// A word that makes a signal from its arguments alone.
template <class M, int (*Compute)(sp_data*, M*, SPFLOAT*, SPFLOAT*), auto... Fields>
void sourceWord(sporth_ctx& c, plumber_step& s) {
    auto* m = of<M>(s);
    popInto<M, Fields...>(c, m);
    SPFLOAT out = 0.0f;
    // There is no input to pop, so the module gets a null input pointer. Only modules whose
    // compute does not read its input may use this form.
    Compute(kit(c), m, nullptr, &out);
    push(c, out);
}
// The constant is an ordinary function pointer picked at compile time. The listed fields must
// agree in number with the row's argument kinds: "fff" is frequency, amplitude and width, the
// width being popped first.
constexpr auto blsquareCompute =
    sourceWord<sp_blsquare, sp_blsquare_compute, &sp_blsquare::width, &sp_blsquare::amp, &sp_blsquare::freq>;
constexpr auto blsawCompute = sourceWord<sp_blsaw, sp_blsaw_compute, &sp_blsaw::amp, &sp_blsaw::freq>;
constexpr auto bltriangleCompute =
    sourceWord<sp_bltriangle, sp_bltriangle_compute, &sp_bltriangle::amp, &sp_bltriangle::freq>;
void phasorCompute(sporth_ctx& c, plumber_step& s) {
    auto* m = of<sp_phasor>(s);
    // The top argument is the start value that the module received at creation. It is pushed again
    // in each pass, so it has to be popped to reach the frequency.
    pop(c);
    m->freq = pop(c);
    SPFLOAT out = 0.0f;
    sp_phasor_compute(kit(c), m, nullptr, &out);
    push(c, out);
}
constexpr auto noiseCompute = sourceWord<sp_noise, sp_noise_compute, &sp_noise::amp>;
constexpr auto pinknoiseCompute = sourceWord<sp_pinknoise, sp_pinknoise_compute, &sp_pinknoise::amp>;
// The empty field list pops nothing, which matches the empty argument string in this word's row.
constexpr auto brownCompute = sourceWord<sp_brown, sp_brown_compute>;
void pluckCompute(sporth_ctx& c, plumber_step& s) {
    auto* m = of<sp_pluck>(s);
    // This value was used by the init call when the module was made and is only removed here.
    // Amplitude, frequency and the input follow beneath it.
    pop(c);
    m->amp = pop(c);
    m->freq = pop(c);
    SPFLOAT in = pop(c);
    SPFLOAT out = 0.0f;
    sp_pluck_compute(kit(c), m, &in, &out);
    push(c, out);
}
// In written order the arguments are freq, pos, diam, tenseness, nasal. As all five are floats, a
// swapped pair in this list would not be caught by the argument check.
constexpr auto vocCompute =
    sourceWord<sp_vocwrapper, sp_vocwrapper_compute, &sp_vocwrapper::nasal, &sp_vocwrapper::tenseness,
               &sp_vocwrapper::diam, &sp_vocwrapper::pos, &sp_vocwrapper::freq>;
constexpr auto metroCompute = sourceWord<sp_metro, sp_metro_compute, &sp_metro::freq>;
constexpr auto dmetroCompute = sourceWord<sp_dmetro, sp_dmetro_compute, &sp_dmetro::time>;
// Uses the form with an input: the signal that drives the segment is pushed first, then a, dur and
// b.
constexpr auto lineCompute = filterWord<sp_line, sp_line_compute, &sp_line::b, &sp_line::dur, &sp_line::a>;
constexpr auto exponCompute = filterWord<sp_expon, sp_expon_compute, &sp_expon::b, &sp_expon::dur, &sp_expon::a>;
// The rate is written last and so popped first; the range is pushed as min, then max.
constexpr auto randhCompute = sourceWord<sp_randh, sp_randh_compute, &sp_randh::freq, &sp_randh::max, &sp_randh::min>;
constexpr auto randiCompute = sourceWord<sp_randi, sp_randi_compute, &sp_randi::freq, &sp_randi::max, &sp_randi::min>;
constexpr auto jitterCompute =
    sourceWord<sp_jitter, sp_jitter_compute, &sp_jitter::cpsMax, &sp_jitter::cpsMin, &sp_jitter::amp>;
// Five floats in all: the input, then attack, decay, sustain and release in the order a user
// writes them.
constexpr auto adsrCompute =
    filterWord<sp_adsr, sp_adsr_compute, &sp_adsr::rel, &sp_adsr::sus, &sp_adsr::dec, &sp_adsr::atk>;
constexpr auto tenvCompute = filterWord<sp_tenv, sp_tenv_compute, &sp_tenv::rel, &sp_tenv::hold, &sp_tenv::atk>;
constexpr auto tenvxCompute = filterWord<sp_tenvx, sp_tenvx_compute, &sp_tenvx::rel, &sp_tenvx::hold, &sp_tenvx::atk>;
constexpr auto countCompute = filterWord<sp_count, sp_count_compute, &sp_count::mode, &sp_count::count>;
void incrCompute(sporth_ctx& c, plumber_step& s) {
    auto* m = of<sp_incr>(s);
    // The starting value, which the module took at creation. Changing it while the program runs
    // has no effect; step, min and max are read afresh for each sample.
    pop(c);
    m->max = pop(c);
    m->min = pop(c);
    m->step = pop(c);
    SPFLOAT in = pop(c);
    SPFLOAT out = 0.0f;
    sp_incr_compute(kit(c), m, &in, &out);
    push(c, out);
}
constexpr auto portCompute = filterWord<sp_port, sp_port_compute, &sp_port::htime>;
constexpr auto toneCompute = filterWord<sp_tone, sp_tone_compute, &sp_tone::hp>;
constexpr auto atoneCompute = filterWord<sp_atone, sp_atone_compute, &sp_atone::hp>;
constexpr auto butlpCompute = filterWord<sp_butlp, sp_butlp_compute, &sp_butlp::freq>;
constexpr auto buthpCompute = filterWord<sp_buthp, sp_buthp_compute, &sp_buthp::freq>;
constexpr auto resonCompute = filterWord<sp_reson, sp_reson_compute, &sp_reson::bw, &sp_reson::freq>;
constexpr auto modeCompute = filterWord<sp_mode, sp_mode_compute, &sp_mode::q, &sp_mode::freq>;
constexpr auto moogladderCompute =
    filterWord<sp_moogladder, sp_moogladder_compute, &sp_moogladder::res, &sp_moogladder::freq>;
constexpr auto wpkorg35Compute =
    filterWord<sp_wpkorg35, sp_wpkorg35_compute, &sp_wpkorg35::saturation, &sp_wpkorg35::res, &sp_wpkorg35::cutoff>;
constexpr auto lpf18Compute =
    filterWord<sp_lpf18, sp_lpf18_compute, &sp_lpf18::dist, &sp_lpf18::res, &sp_lpf18::cutoff>;
constexpr auto stresonCompute = filterWord<sp_streson, sp_streson_compute, &sp_streson::fdbgain, &sp_streson::freq>;
// A filter without settings: the empty field list leaves just the input to pop.
constexpr auto dcblockCompute = filterWord<sp_dcblock, sp_dcblock_compute>;
constexpr auto rmsCompute = filterWord<sp_rms, sp_rms_compute>;
constexpr auto clipCompute = filterWord<sp_clip, sp_clip_compute, &sp_clip::lim>;
constexpr auto distCompute =
    filterWord<sp_dist, sp_dist_compute, &sp_dist::shape2, &sp_dist::shape1, &sp_dist::postgain, &sp_dist::pregain>;
constexpr auto bitcrushCompute =
    filterWord<sp_bitcrush, sp_bitcrush_compute, &sp_bitcrush::srate, &sp_bitcrush::bitdepth>;
constexpr auto autowahCompute =
    filterWord<sp_autowah, sp_autowah_compute, &sp_autowah::mix, &sp_autowah::wah, &sp_autowah::level>;
constexpr auto pshiftCompute =
    filterWord<sp_pshift, sp_pshift_compute, &sp_pshift::xfade, &sp_pshift::window, &sp_pshift::shift>;
void delayCompute(sporth_ctx& c, plumber_step& s) {
    auto* m = of<sp_delay>(s);
    // The delay time, which set the buffer's length at creation and cannot be changed afterwards.
    // Only the feedback follows its argument while running.
    pop(c);
    m->feedback = pop(c);
    SPFLOAT in = pop(c);
    SPFLOAT out = 0.0f;
    sp_delay_compute(kit(c), m, &in, &out);
    push(c, out);
}
void vdelayCompute(sporth_ctx& c, plumber_step& s) {
    auto* m = of<sp_vdelay>(s);
    // The top value is the longest delay, fixed at creation; the one beneath it is the current
    // delay, which may differ from sample to sample.
    pop(c);
    m->del = pop(c);
    m->feedback = pop(c);
    SPFLOAT in = pop(c);
    SPFLOAT out = 0.0f;
    sp_vdelay_compute(kit(c), m, &in, &out);
    push(c, out);
}
void smoothdelayCompute(sporth_ctx& c, plumber_step& s) {
    auto* m = of<sp_smoothdelay>(s);
    // Two creation values lie on top, the crossfade length in samples and under it the longest
    // delay. Both are dropped to reach the current delay.
    pop(c);
    pop(c);
    m->del = pop(c);
    m->feedback = pop(c);
    SPFLOAT in = pop(c);
    SPFLOAT out = 0.0f;
    sp_smoothdelay_compute(kit(c), m, &in, &out);
    push(c, out);
}
constexpr auto jcrevCompute = filterWord<sp_jcrev, sp_jcrev_compute>;
void combCompute(sporth_ctx& c, plumber_step& s) {
    auto* m = of<sp_comb>(s);
    // The loop time was fixed when the module was made; the reverberation time beneath it stays
    // adjustable. The allpass word below has the same layout.
    pop(c);
    m->revtime = pop(c);
    SPFLOAT in = pop(c);
    SPFLOAT out = 0.0f;
    sp_comb_compute(kit(c), m, &in, &out);
    push(c, out);
}
void allpassCompute(sporth_ctx& c, plumber_step& s) {
    auto* m = of<sp_allpass>(s);
    pop(c);
    m->revtime = pop(c);
    SPFLOAT in = pop(c);
    SPFLOAT out = 0.0f;
    sp_allpass_compute(kit(c), m, &in, &out);
    push(c, out);
}
void panCompute(sporth_ctx& c, plumber_step& s) {
    auto* m = of<sp_pan>(s);
    m->pan = pop(c);
    SPFLOAT in = pop(c), l = 0.0f, r = 0.0f;
    sp_pan_compute(kit(c), m, &in, &l, &r);
    // Left goes first and right ends on top, the order in which panst and revsc expect their two
    // inputs, so stereo words can follow one another without a swap.
    push(c, l);
    push(c, r);
}
void panstCompute(sporth_ctx& c, plumber_step& s) {
    auto* m = of<sp_panst>(s);
    m->pan = pop(c);
    // Declarators in one declaration are initialised from left to right, so the right channel,
    // which is nearer the top, has to be named before the left. Reordering them would exchange the
    // channels.
    SPFLOAT inR = pop(c), inL = pop(c), l = 0.0f, r = 0.0f;
    sp_panst_compute(kit(c), m, &inL, &inR, &l, &r);
    push(c, l);
    push(c, r);
}
void revscCompute(sporth_ctx& c, plumber_step& s) {
    auto* m = of<sp_revsc>(s);
    // The cutoff and the feedback lie above the two inputs, so they must be popped first.
    m->lpfreq = pop(c);
    m->feedback = pop(c);
    SPFLOAT inR = pop(c), inL = pop(c), l = 0.0f, r = 0.0f;
    sp_revsc_compute(kit(c), m, &inL, &inR, &l, &r);
    push(c, l);
    push(c, r);
}

// Marks words whose compute also runs in the init pass. The host-function word carries it too,
// which is why its compute tests for the init mode.
constexpr bool P = true;   // pure
// Marks words backed by a kit module, for which the init pass relies on the row's result count
// instead of computing a sample.
constexpr bool M_ = false;  // module

// Each row must agree with its functions: the argument kinds with what compute pops and with the
// depths create peeks at, and the result count with what compute pushes. A mismatch leaves the
// stack shifted for the words that follow. A null create or destroy means that the step has
// nothing to make or release.
const sporth_word kWords[] = {
    // Arithmetic and stack.
    {"+", "ff", 1, nullptr, [](sporth_ctx& c, plumber_step&) { const SPFLOAT b = pop(c); push(c, pop(c) + b); }, nullptr, P},
    {"add", "ff", 1, nullptr, [](sporth_ctx& c, plumber_step&) { const SPFLOAT b = pop(c); push(c, pop(c) + b); }, nullptr, P},
    {"-", "ff", 1, nullptr, [](sporth_ctx& c, plumber_step&) { const SPFLOAT b = pop(c); push(c, pop(c) - b); }, nullptr, P},
    {"sub", "ff", 1, nullptr, [](sporth_ctx& c, plumber_step&) { const SPFLOAT b = pop(c); push(c, pop(c) - b); }, nullptr, P},
    {"*", "ff", 1, nullptr, [](sporth_ctx& c, plumber_step&) { const SPFLOAT b = pop(c); push(c, pop(c) * b); }, nullptr, P},
    {"mul", "ff", 1, nullptr, [](sporth_ctx& c, plumber_step&) { const SPFLOAT b = pop(c); push(c, pop(c) * b); }, nullptr, P},
    {"/", "ff", 1, nullptr, [](sporth_ctx& c, plumber_step&) { const SPFLOAT b = pop(c); push(c, pop(c) / b); }, nullptr, P},
    {"dup", "f", 2, nullptr, [](sporth_ctx& c, plumber_step&) { const SPFLOAT a = pop(c); push(c, a); push(c, a); }, nullptr, P},
    {"swap", "ff", 2, nullptr, [](sporth_ctx& c, plumber_step&) { const SPFLOAT b = pop(c); const SPFLOAT a = pop(c); push(c, b); push(c, a); }, nullptr, P},
    {"drop", "f", 0, nullptr, [](sporth_ctx& c, plumber_step&) { pop(c); }, nullptr, P},
    {"rot", "fff", 3, nullptr, [](sporth_ctx& c, plumber_step&) {
         const SPFLOAT z = pop(c), y = pop(c), x = pop(c);
         // The third entry from the top moves to the top: 1 2 3 becomes 2 3 1.
         push(c, y); push(c, z); push(c, x);
     }, nullptr, P},
    // Math.
    {"abs", "f", 1, nullptr, [](sporth_ctx& c, plumber_step&) { push(c, std::fabs(pop(c))); }, nullptr, P},
    {"floor", "f", 1, nullptr, [](sporth_ctx& c, plumber_step&) { push(c, std::floor(pop(c))); }, nullptr, P},
    {"frac", "f", 1, nullptr, [](sporth_ctx& c, plumber_step&) { const SPFLOAT a = pop(c); push(c, a - std::trunc(a)); }, nullptr, P},
    {"log", "f", 1, nullptr, [](sporth_ctx& c, plumber_step&) { push(c, std::log(pop(c))); }, nullptr, P},
    {"log10", "f", 1, nullptr, [](sporth_ctx& c, plumber_step&) { push(c, std::log10(pop(c))); }, nullptr, P},
    {"round", "f", 1, nullptr, [](sporth_ctx& c, plumber_step&) { push(c, std::round(pop(c))); }, nullptr, P},
    {"mtof", "f", 1, nullptr, [](sporth_ctx& c, plumber_step&) { push(c, 440.0f * std::exp2((pop(c) - 69.0f) / 12.0f)); }, nullptr, P},
    {"min", "ff", 1, nullptr, [](sporth_ctx& c, plumber_step&) { const SPFLOAT b = pop(c); push(c, std::fmin(pop(c), b)); }, nullptr, P},
    {"max", "ff", 1, nullptr, [](sporth_ctx& c, plumber_step&) { const SPFLOAT b = pop(c); push(c, std::fmax(pop(c), b)); }, nullptr, P},
    {"cf", "fff", 1, nullptr, [](sporth_ctx& c, plumber_step&) {
         const SPFLOAT pos = pop(c), b = pop(c), a = pop(c);
         // A crossfade that gives a at position 0 and b at 1; with a = 10, b = 20 and position
         // 0.25 the result is 12.5. Positions outside 0 to 1 are not clamped and extrapolate.
         push(c, a * (1.0f - pos) + b * pos);
     }, nullptr, P},
    {"biscale", "fff", 1, nullptr, [](sporth_ctx& c, plumber_step&) {
         const SPFLOAT hi = pop(c), lo = pop(c), x = pop(c);
         // Maps -1...1 onto lo...hi: x = 0 with lo = 200 and hi = 800 gives 200 + 600 * 1 * 0.5 =
         // 500. An x outside that range lands outside lo...hi.
         push(c, lo + (hi - lo) * (x + 1.0f) * 0.5f);
     }, nullptr, P},
    {"bpm2rate", "f", 1, nullptr, [](sporth_ctx& c, plumber_step&) { push(c, pop(c) / 60.0f); }, nullptr, P},
    {"eq", "ff", 1, nullptr, [](sporth_ctx& c, plumber_step&) { const SPFLOAT b = pop(c); push(c, pop(c) == b ? 1.0f : 0.0f); }, nullptr, P},
    {"branch", "fff", 1, nullptr, [](sporth_ctx& c, plumber_step&) {
         const SPFLOAT b = pop(c), a = pop(c), gate = pop(c);
         // Both values have already been computed, so this selects a result and skips no work.
         // With 1 5 9 the answer is 9 and with 0 5 9 it is 5; any gate other than zero, even a
         // negative one, picks the top value.
         push(c, gate != 0.0f ? b : a);
     }, nullptr, P},
    // Registers and tables.
    {"p", "f", 1, nullptr, [](sporth_ctx& c, plumber_step&) {
         const SPFLOAT n = pop(c);
         // An atomic read, so a value changed from another thread arrives whole. Relaxed order
         // gives no guarantee about how changes to several registers are seen together. A number
         // outside the range reads as 0.
         push(c, isRegister(n) ? c.pd->p[static_cast<int>(n)].load(std::memory_order_relaxed) : 0.0f);
     }, nullptr, P},
    {"pset", "ff", 0, nullptr, [](sporth_ctx& c, plumber_step&) {
         // The register number is on top and the value below it: 5 3 pset stores 5 in register 3.
         // A number outside the range discards the value.
         const SPFLOAT n = pop(c), v = pop(c);
         if (isRegister(n)) c.pd->p[static_cast<int>(n)].store(v, std::memory_order_relaxed);
     }, nullptr, P},
    {"gen_vals", "ss", 0, genVals, [](sporth_ctx& c, plumber_step&) { dropText(c); dropText(c); }, nullptr, P},
    {"gen_line", "sfs", 0, genLine, [](sporth_ctx& c, plumber_step&) { dropText(c); pop(c); dropText(c); }, nullptr, P},
    {"gen_sine", "sf", 0, genSine, [](sporth_ctx& c, plumber_step&) { pop(c); dropText(c); }, nullptr, P},
    {"tget", "fs", 1, tableOnTop, tget, nullptr, P},
    {"tset", "ffs", 0, tableOnTop, tset, nullptr, P},
    {"fe", "s", 0, feCreate, fe, feDestroy, P},
    // Generators.
    {"sine", "ff", 1, sineCreate, [](sporth_ctx& c, plumber_step& s) {
         // No phase or table argument here: both were fixed at creation, so just amplitude and
         // frequency are popped.
         auto* m = of<sp_osc>(s);
         m->amp = pop(c);
         m->freq = pop(c);
         SPFLOAT out;
         sp_osc_compute(kit(c), m, nullptr, &out);
         push(c, out);
     }, destroyModule<sp_osc, sp_osc_destroy>, M_},
    {"osc", "fffs", 1, oscCreate, [](sporth_ctx& c, plumber_step& s) {
         auto* m = of<sp_osc>(s);
         dropText(c);
         // The start phase was used at creation; it is removed to uncover the amplitude and the
         // frequency.
         pop(c);
         m->amp = pop(c);
         m->freq = pop(c);
         SPFLOAT out;
         sp_osc_compute(kit(c), m, nullptr, &out);
         push(c, out);
     }, destroyModule<sp_osc, sp_osc_destroy>, M_},
    {"oscmorph4", "ffffssss", 1, morphCreate, [](sporth_ctx& c, plumber_step& s) {
         auto* m = of<sp_oscmorph>(s);
         // The names were resolved at creation, and the four of them lie above the numbers.
         for (int k = 0; k < 4; ++k) dropText(c);
         pop(c);
         // The position between the tables is read for each sample, so it can be swept while the
         // program runs, unlike the tables themselves.
         m->wtpos = pop(c);
         m->amp = pop(c);
         m->freq = pop(c);
         SPFLOAT out;
         sp_oscmorph_compute(kit(c), m, nullptr, &out);
         push(c, out);
     }, destroyModule<sp_oscmorph, sp_oscmorph_destroy>, M_},
    {"fm", "fffff", 1, fmCreate, [](sporth_ctx& c, plumber_step& s) {
         auto* m = of<sp_fosc>(s);
         // In written order the arguments are frequency, amplitude, carrier, modulator and index,
         // so the index is popped first.
         m->indx = pop(c);
         m->mod = pop(c);
         m->car = pop(c);
         m->amp = pop(c);
         m->freq = pop(c);
         SPFLOAT out;
         sp_fosc_compute(kit(c), m, nullptr, &out);
         push(c, out);
     }, destroyModule<sp_fosc, sp_fosc_destroy>, M_},
    {"blsquare", "fff", 1, MODULE(blsquare, blsquareCompute), M_},
    {"blsaw", "ff", 1, MODULE(blsaw, blsawCompute), M_},
    {"bltriangle", "ff", 1, MODULE(bltriangle, bltriangleCompute), M_},
    {"phasor", "ff", 1, MODULE_WITH(phasor, ([](sporth_ctx& c, plumber_step& s) {
         // The parentheses around the lambda are needed: the preprocessor would otherwise split
         // the macro's arguments at the commas between the template arguments.
         return makeWith<sp_phasor, sp_phasor_create, sp_phasor_init>(c, s, peek(c, 0));
     }), phasorCompute), M_},
    {"noise", "f", 1, MODULE(noise, noiseCompute), M_},
    {"pinknoise", "f", 1, MODULE(pinknoise, pinknoiseCompute), M_},
    {"brown", "", 1, MODULE(brown, brownCompute), M_},
    {"pluck", "ffff", 1, MODULE_WITH(pluck, ([](sporth_ctx& c, plumber_step& s) {
         return makeWith<sp_pluck, sp_pluck_create, sp_pluck_init>(c, s, peek(c, 0));
     }), pluckCompute), M_},
    {"voc", "fffff", 1, MODULE(vocwrapper, vocCompute), M_},
    // Control.
    {"metro", "f", 1, MODULE(metro, metroCompute), M_},
    {"dmetro", "f", 1, MODULE(dmetro, dmetroCompute), M_},
    {"line", "ffff", 1, MODULE(line, lineCompute), M_},
    {"expon", "ffff", 1, MODULE(expon, exponCompute), M_},
    {"randh", "fff", 1, MODULE(randh, randhCompute), M_},
    {"randi", "fff", 1, MODULE(randi, randiCompute), M_},
    {"jitter", "fff", 1, MODULE(jitter, jitterCompute), M_},
    {"adsr", "fffff", 1, MODULE(adsr, adsrCompute), M_},
    {"tenv", "ffff", 1, MODULE(tenv, tenvCompute), M_},
    {"tenvx", "ffff", 1, MODULE(tenvx, tenvxCompute), M_},
    {"count", "fff", 1, MODULE(count, countCompute), M_},
    {"incr", "fffff", 1, MODULE_WITH(incr, ([](sporth_ctx& c, plumber_step& s) {
         return makeWith<sp_incr, sp_incr_create, sp_incr_init>(c, s, peek(c, 0));
     }), incrCompute), M_},
    {"port", "ff", 1, MODULE(port, portCompute), M_},
    // Processing.
    {"tone", "ff", 1, MODULE(tone, toneCompute), M_},
    {"atone", "ff", 1, MODULE(atone, atoneCompute), M_},
    {"butlp", "ff", 1, MODULE(butlp, butlpCompute), M_},
    {"buthp", "ff", 1, MODULE(buthp, buthpCompute), M_},
    {"reson", "fff", 1, MODULE(reson, resonCompute), M_},
    {"mode", "fff", 1, MODULE(mode, modeCompute), M_},
    {"moogladder", "fff", 1, MODULE(moogladder, moogladderCompute), M_},
    {"wpkorg35", "ffff", 1, MODULE(wpkorg35, wpkorg35Compute), M_},
    {"lpf18", "ffff", 1, MODULE(lpf18, lpf18Compute), M_},
    {"streson", "fff", 1, MODULE(streson, stresonCompute), M_},
    {"dcblock", "f", 1, MODULE(dcblock, dcblockCompute), M_},
    {"rms", "f", 1, MODULE(rms, rmsCompute), M_},
    {"clip", "ff", 1, MODULE(clip, clipCompute), M_},
    {"dist", "fffff", 1, MODULE(dist, distCompute), M_},
    {"bitcrush", "fff", 1, MODULE(bitcrush, bitcrushCompute), M_},
    {"autowah", "ffff", 1, MODULE(autowah, autowahCompute), M_},
    {"pshift", "ffff", 1, MODULE(pshift, pshiftCompute), M_},
    {"delay", "fff", 1, MODULE_WITH(delay, ([](sporth_ctx& c, plumber_step& s) {
         // Checked before the module exists, because its buffer is sized from this number; a
         // refused time ends creation with nothing allocated.
         if (!delayTime(c, peek(c, 0))) return false;
         sp_delay* m = nullptr;
         sp_delay_create(&m);
         sp_delay_init(kit(c), m, peek(c, 0));
         s.state = m;
         return true;
     }), delayCompute), M_},
    {"vdelay", "ffff", 1, MODULE_WITH(vdelay, ([](sporth_ctx& c, plumber_step& s) {
         // The limit applies to the longest delay on top, not to the current delay beneath it.
         if (!delayTime(c, peek(c, 0))) return false;
         return makeWith<sp_vdelay, sp_vdelay_create, sp_vdelay_init>(c, s, peek(c, 0));
     }), vdelayCompute), M_},
    {"smoothdelay", "fffff", 1, MODULE_WITH(smoothdelay, ([](sporth_ctx& c, plumber_step& s) {
         // Depth 1 is the longest delay, as the crossfade length lies on top of it.
         if (!delayTime(c, peek(c, 1))) return false;
         const SPFLOAT n = peek(c, 0);
         // The test refuses NaN and anything below 1, and it makes the cast to an unsigned size
         // well defined. A fraction is cut off there, so 64.9 becomes 64.
         if (!(n >= 1.0f && n <= 1e6f)) return fail(c, "crossfade samples must lie in 1...1000000");
         sp_smoothdelay* m = nullptr;
         sp_smoothdelay_create(&m);
         sp_smoothdelay_init(kit(c), m, peek(c, 1), static_cast<std::size_t>(n));
         s.state = m;
         return true;
     }), smoothdelayCompute), M_},
    {"jcrev", "f", 1, MODULE(jcrev, jcrevCompute), M_},
    {"comb", "fff", 1, MODULE_WITH(comb, ([](sporth_ctx& c, plumber_step& s) {
         if (!delayTime(c, peek(c, 0))) return false;
         return makeWith<sp_comb, sp_comb_create, sp_comb_init>(c, s, peek(c, 0));
     }), combCompute), M_},
    {"allpass", "fff", 1, MODULE_WITH(allpass, ([](sporth_ctx& c, plumber_step& s) {
         if (!delayTime(c, peek(c, 0))) return false;
         return makeWith<sp_allpass, sp_allpass_create, sp_allpass_init>(c, s, peek(c, 0));
     }), allpassCompute), M_},
    {"pan", "ff", 2, MODULE(pan, panCompute), M_},
    {"panst", "fff", 2, MODULE(panst, panstCompute), M_},
    {"revsc", "ffff", 2, MODULE(revsc, revscCompute), M_},
};

// Derived from the array, so a new row is counted without further change.
std::size_t kWordCount = sizeof kWords / sizeof kWords[0];

}  // namespace

// The rows are static, so the pointer stays valid for the life of the process, and the indexes
// returned by sporth_find_word apply to it.
const sporth_word* sporth_words() { return kWords; }
std::size_t sporth_word_count() { return kWordCount; }

// The index is built on the first lookup and only read afterwards. Its keys are views of the
// literals in the rows, so no names are copied.
int sporth_find_word(std::string_view name) {
    static const std::unordered_map<std::string_view, int> index = [] {
        std::unordered_map<std::string_view, int> m;
        // emplace keeps the entry that is already there, so if two rows had the same name the
        // earlier one would be found.
        for (std::size_t i = 0; i < kWordCount; ++i) m.emplace(kWords[i].name, static_cast<int>(i));
        return m;
    }();
    const auto it = index.find(name);
    return it == index.end() ? -1 : it->second;
}

int sporth_fe_word() {
    // The position is looked up once and kept, so comparing a step's word with it later costs no
    // hashing. It also follows the row if the table is rearranged.
    static const int fe = sporth_find_word("fe");
    return fe;
}
