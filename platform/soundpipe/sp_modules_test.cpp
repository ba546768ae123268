// Every module at the corners of its ranges: finite, bounded, no subnormal output while it dies
// away, and no allocation in compute.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/soundpipe/sp_adsr.hpp"
#include "platform/soundpipe/sp_allpass.hpp"
#include "platform/soundpipe/sp_autowah.hpp"
#include "platform/soundpipe/sp_bal.hpp"
#include "platform/soundpipe/sp_bitcrush.hpp"
#include "platform/soundpipe/sp_clip.hpp"
#include "platform/soundpipe/sp_comb.hpp"
#include "platform/soundpipe/sp_compressor.hpp"
#include "platform/soundpipe/sp_conv.hpp"
#include "platform/soundpipe/sp_dist.hpp"
#include "platform/soundpipe/sp_jcrev.hpp"
#include "platform/soundpipe/sp_osc.hpp"
#include "platform/soundpipe/sp_panst.hpp"
#include "platform/soundpipe/sp_phaser.hpp"
#include "platform/soundpipe/sp_pshift.hpp"
#include "platform/soundpipe/sp_revsc.hpp"
#include "platform/soundpipe/sp_vdelay.hpp"
#include "platform/soundpipe/sp_zitarev.hpp"
#include "platform/soundpipe/testing/sp_measure.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {
// Half of this is 11025 Hz, so corner settings such as 20000 and 22050 Hz lie above the highest
// frequency the rate can carry.
constexpr int kRate = 22050;

using Frame = std::function<void(float inL, float inR, float& outL, float& outR)>;

// One module instance (mono modules get one per channel), with its cleanup.
struct Instance {
    // Processes one sample per channel. It must not be called after `destroy`, as it uses the same
    // module pointers.
    Frame frame;
    std::function<void()> destroy;
};

// Builds two separate modules, one for each channel. `init` is a callable because the modules'
// init functions differ: comb takes a loop time, conv a table and a length. `set` runs after it so
// that init's defaults cannot overwrite the corner values.
template <typename M>
Instance mono(sp_data* sp, int (*create)(M**), const std::function<void(M*)>& init,
              int (*compute)(sp_data*, M*, SPFLOAT*, SPFLOAT*), int (*destroy)(M**),
              const std::function<void(M*)>& set) {
    // Both lambdas, and any copies std::function makes of them, share this one array, so `destroy`
    // acts on the same pointers that `frame` uses. The shared_ptr frees just the array; the
    // modules themselves need the `destroy` call.
    auto ms = std::make_shared<std::array<M*, 2>>();
    for (auto& m : *ms) {
        create(&m);
        init(m);
        set(m);
    }
    return {[=](float l, float r, float& ol, float& orr) {
                compute(sp, (*ms)[0], &l, &ol);
                compute(sp, (*ms)[1], &r, &orr);
            },
            [=] {
                for (auto& m : *ms) destroy(&m);
            }};
}

// One module handles both channels, so a single pointer is shared by the two lambdas. The modules
// built this way have the same init signature, so init is passed directly instead of wrapped as in
// `mono`.
template <typename M>
Instance stereo(sp_data* sp, int (*create)(M**), int (*init)(sp_data*, M*),
                int (*compute)(sp_data*, M*, SPFLOAT*, SPFLOAT*, SPFLOAT*, SPFLOAT*), int (*destroy)(M**),
                const std::function<void(M*)>& set) {
    auto m = std::make_shared<M*>();
    create(m.get());
    init(sp, *m);
    set(*m);
    return {[=](float l, float r, float& ol, float& orr) { compute(sp, *m, &l, &r, &ol, &orr); },
            [=] { destroy(m.get()); }};
}

// `make` delays construction until the corner's turn, so one corner's modules can be destroyed
// before the next one's are created.
struct Corner {
    std::string name;
    std::function<Instance(sp_data*)> make;
    float bound;  // largest output magnitude allowed for a full-scale input
};

// Lists every module twice, with its settings at the low and then the high end: 18 modules make 36
// corners. The lambdas capture `table` as a pointer, so the table has to stay alive until the last
// instance is destroyed.
std::vector<Corner> corners(sp_ftbl* table) {
    std::vector<Corner> c;
    // `hi` serves both as a condition and as a number: float(hi) gives 0 or 1 directly.
    for (int hi = 0; hi < 2; ++hi) {
        const std::string side = hi ? " high" : " low";
        c.push_back({"phaser" + side, [=](sp_data* sp) {
            return stereo<sp_phaser>(sp, sp_phaser_create, sp_phaser_init, sp_phaser_compute, sp_phaser_destroy,
                                     [=](sp_phaser* p) {
                                         // On the low side the minimum and maximum are the same 20
                                         // Hz, the case of a sweep with no width.
                                         p->MinNotch1Freq = hi ? 5000 : 20;
                                         p->MaxNotch1Freq = hi ? 10000 : 20;
                                         p->Notch_width = hi ? 5000 : 10;
                                         p->NotchFreq = hi ? 4 : 1.1f;
                                         p->VibratoMode = 0;
                                         p->depth = 1;
                                         // Full feedback on both sides, so the bound is tested at
                                         // either end of the notch settings.
                                         p->feedback_gain = 1;
                                         p->invert = float(hi);
                                         p->lfobpm = hi ? 360 : 24;
                                     });
        }, 30});
        c.push_back({"revsc" + side, [=](sp_data* sp) {
            return stereo<sp_revsc>(sp, sp_revsc_create, sp_revsc_init, sp_revsc_compute, sp_revsc_destroy,
                                    [=](sp_revsc* r) {
                                        // At 1 the reverb's feedback is at its limit, so what is
                                        // checked is that the output stays under the bound, not
                                        // that it fades.
                                        r->feedback = hi ? 1 : 0;
                                        r->lpfreq = hi ? 20000 : 12;
                                    });
        }, 30});
        c.push_back({"zitarev" + side, [=](sp_data* sp) {
            return stereo<sp_zitarev>(sp, sp_zitarev_create, sp_zitarev_init, sp_zitarev_compute,
                                      sp_zitarev_destroy, [=](sp_zitarev* z) {
                                          z->in_delay = hi ? 200 : 0;
                                          z->lf_x = hi ? 1000 : 10;
                                          // Both decay times get the same value; 0 is the case
                                          // where a decay formula could divide by zero.
                                          z->rt60_low = z->rt60_mid = hi ? 10 : 0;
                                          z->hf_damping = hi ? 22050 : 10;
                                          z->eq1_freq = hi ? 1000 : 10;
                                          // The low side cuts by 100 and the high side boosts by
                                          // 10, which is why this entry's bound is larger than the
                                          // other reverbs'.
                                          z->eq1_level = hi ? 10 : -100;
                                          z->eq2_freq = hi ? 22050 : 10;
                                          z->eq2_level = hi ? 10 : -100;
                                          z->mix = float(hi);
                                      });
        }, 60});
        c.push_back({"panst" + side, [=](sp_data* sp) {
            return stereo<sp_panst>(sp, sp_panst_create, sp_panst_init, sp_panst_compute, sp_panst_destroy,
                                    [=](sp_panst* p) { p->pan = hi ? 1 : -1; });
        }, 2});
        c.push_back({"comb" + side, [=](sp_data* sp) {
            // The loop time is fixed at init, while `revtime` is set afterwards. At 22050 Hz,
            // 0.0001 s is about 2 samples and 0.5 s is 11025.
            return mono<sp_comb>(sp, sp_comb_create, [=](sp_comb* m) { sp_comb_init(sp, m, hi ? 0.5f : 0.0001f); },
                                 sp_comb_compute, sp_comb_destroy, [=](sp_comb* m) { m->revtime = hi ? 10 : 0; });
        }, 100});
        c.push_back({"allpass" + side, [=](sp_data* sp) {
            // The same two loop times and reverberation times as comb, so the shortest and longest
            // loops are covered here too.
            return mono<sp_allpass>(sp, sp_allpass_create,
                                    [=](sp_allpass* m) { sp_allpass_init(sp, m, hi ? 0.5f : 0.0001f); },
                                    sp_allpass_compute, sp_allpass_destroy,
                                    [=](sp_allpass* m) { m->revtime = hi ? 10 : 0; });
        }, 100});
        c.push_back({"vdelay" + side, [=](sp_data* sp) {
            // Init gets 10 on both sides; the high corner asks for a delay equal to that, the low
            // one for none.
            return mono<sp_vdelay>(sp, sp_vdelay_create, [=](sp_vdelay* m) { sp_vdelay_init(sp, m, 10); },
                                   sp_vdelay_compute, sp_vdelay_destroy, [=](sp_vdelay* m) {
                                       m->del = hi ? 10 : 0;
                                       // Not dependent on `hi`: the zero delay has to hold up with
                                       // full feedback as well.
                                       m->feedback = 1;
                                   });
        }, 2});
        c.push_back({"jcrev" + side, [=](sp_data* sp) {
            // No field is set, so the low and high entries are the same test.
            return mono<sp_jcrev>(sp, sp_jcrev_create, [=](sp_jcrev* m) { sp_jcrev_init(sp, m); }, sp_jcrev_compute,
                                  sp_jcrev_destroy, [](sp_jcrev*) {});
        }, 30});
        c.push_back({"conv" + side, [=](sp_data* sp) {
            // The last argument is tried well below the table's 1000 points and, at 2048, above
            // them.
            return mono<sp_conv>(sp, sp_conv_create, [=](sp_conv* m) { sp_conv_init(sp, m, table, hi ? 2048 : 8); },
                                 sp_conv_compute, sp_conv_destroy, [](sp_conv*) {});
        }, 100});
        c.push_back({"osc" + side, [=](sp_data* sp) {
            return mono<sp_osc>(sp, sp_osc_create, [=](sp_osc* m) { sp_osc_init(sp, m, table, 0); }, sp_osc_compute,
                                sp_osc_destroy, [=](sp_osc* m) {
                                    // The negative frequency drives the phase backwards, so
                                    // wrapping is exercised in both directions.
                                    m->freq = hi ? 20000 : -20000;
                                    // The table peaks at about 0.51 near index 111, so ten times
                                    // that is about 5.1, inside the bound of 11.
                                    m->amp = 10;
                                });
        }, 11});
        c.push_back({"adsr" + side, [=](sp_data* sp) {
            return mono<sp_adsr>(sp, sp_adsr_create, [=](sp_adsr* m) { sp_adsr_init(sp, m); }, sp_adsr_compute,
                                 sp_adsr_destroy, [=](sp_adsr* m) {
                                     // Zero tests stages with no duration; 10 s is longer than the
                                     // whole 3 s input.
                                     m->atk = m->dec = m->rel = hi ? 10 : 0;
                                     m->sus = hi ? 1 : 0;
                                 });
        }, 1});
        c.push_back({"autowah" + side, [=](sp_data* sp) {
            return mono<sp_autowah>(sp, sp_autowah_create, [=](sp_autowah* m) { sp_autowah_init(sp, m); },
                                    sp_autowah_compute, sp_autowah_destroy, [=](sp_autowah* m) {
                                        // `level` runs opposite to the other two: the low corner
                                        // has level 1 with `wah` and `mix` at 0, the high corner
                                        // level 0 with `wah` 1 and `mix` 100.
                                        m->wah = float(hi);
                                        m->mix = hi ? 100 : 0;
                                        m->level = float(1 - hi);
                                    });
        }, 2});
        c.push_back({"compressor" + side, [=](sp_data* sp) {
            return mono<sp_compressor>(sp, sp_compressor_create, [=](sp_compressor* m) { sp_compressor_init(sp, m); },
                                       sp_compressor_compute, sp_compressor_destroy, [=](sp_compressor* m) {
                                           // A ratio below 1 raises levels above the threshold
                                           // instead of reducing them. With the threshold at -100
                                           // on both sides, nearly any signal is above it.
                                           m->ratio = hi ? 100 : 0.01f;
                                           m->thresh = -100;
                                           m->atk = m->rel = hi ? 1 : 0;
                                       });
        }, 16});
        c.push_back({"dist" + side, [=](sp_data* sp) {
            return mono<sp_dist>(sp, sp_dist_create, [=](sp_dist* m) { sp_dist_init(sp, m); }, sp_dist_compute,
                                 sp_dist_destroy, [=](sp_dist* m) {
                                     // The low side has zero gain before and after the shaper, the
                                     // high side 10 at both points with the shapes at the opposite
                                     // sign.
                                     m->pregain = m->postgain = hi ? 10 : 0;
                                     m->shape1 = m->shape2 = hi ? 10 : -10;
                                 });
        }, 40});
        c.push_back({"pshift" + side, [=](sp_data* sp) {
            return mono<sp_pshift>(sp, sp_pshift_create, [=](sp_pshift* m) { sp_pshift_init(sp, m); },
                                   sp_pshift_compute, sp_pshift_destroy, [=](sp_pshift* m) {
                                       // In semitones, so the ratios are 2^(24/12) = 4 and 1/4.
                                       // The low side pairs its shift with a window and crossfade
                                       // of 0, where dividing by either length would show up as a
                                       // non-finite output.
                                       m->shift = hi ? 24 : -24;
                                       m->window = hi ? 10000 : 0;
                                       m->xfade = hi ? 10000 : 0;
                                   });
        }, 1});
        c.push_back({"clip" + side, [=](sp_data* sp) {
            // A limit of 0 is the degenerate case: scaling by its inverse would give infinity or
            // NaN, which the finite check would report.
            return mono<sp_clip>(sp, sp_clip_create, [=](sp_clip* m) { sp_clip_init(sp, m); }, sp_clip_compute,
                                 sp_clip_destroy, [=](sp_clip* m) { m->lim = float(hi); });
        }, 1});
        c.push_back({"bitcrush" + side, [=](sp_data* sp) {
            return mono<sp_bitcrush>(sp, sp_bitcrush_create, [=](sp_bitcrush* m) { sp_bitcrush_init(sp, m); },
                                     sp_bitcrush_compute, sp_bitcrush_destroy, [=](sp_bitcrush* m) {
                                         // One bit with a rate of 0 is the coarsest setting; 20000
                                         // lies just under the test's own rate of 22050.
                                         m->bitdepth = hi ? 24 : 1;
                                         m->srate = hi ? 20000 : 0;
                                     });
        }, 1});
        // Built by hand because its compute takes a second input and gives one output, which fits
        // neither `mono` nor `stereo`.
        c.push_back({"bal" + side, [=](sp_data* sp) {
            auto b = std::make_shared<sp_bal*>();
            sp_bal_create(b.get());
            sp_bal_init(sp, *b);
            // The comparator is the right input, loud or silent.
            return Instance{[=](float l, float r, float& ol, float& orr) {
                                // The test passes the right input as the inverted left, so the
                                // loud comparator has the same level as the signal. On the low
                                // side it is 0 throughout.
                                float comp = hi ? r : 0.0f;
                                sp_bal_compute(sp, *b, &l, &comp, &ol);
                                // There is no second output; a zero keeps the right channel from
                                // affecting any check.
                                orr = 0;
                            },
                            [=] { sp_bal_destroy(b.get()); }};
        }, 30});
    }
    return c;
}
}  // namespace

TEST(sp_modules, StayFiniteBoundedAndAllocationFreeAtTheEdgesOfTheirRanges) {
    spm::Context sp(kRate);
    sp_ftbl* table = nullptr;
    sp_ftbl_create(sp, &table, 1000);
    // A decaying sine, used as conv's and osc's table. By the last point the envelope is down to
    // about exp(-5) = 0.007.
    for (std::size_t i = 0; i < table->size; ++i) table->tbl[i] = std::sin(0.01f * i) * std::exp(-0.005f * i);

    // Noise, a full-scale offset, an impulse, then a long silence.
    std::vector<float> in(kRate * 3, 0.0f);
    // The top 24 bits are divided by 2^23, so 0 maps to -1 and 16777215 to just under 1. This
    // fills the first 11025 samples.
    for (std::size_t i = 0; i < std::size_t(kRate / 2); ++i) in[i] = float(sp_rand(sp) >> 8) / 8388608.0f - 1.0f;
    // Samples 11025 to 15434, or 0.2 s of constant 1. Then come zeros, the impulse at 17640, and
    // about 2.2 s of silence in which tails can die away.
    for (std::size_t i = kRate / 2; i < std::size_t(kRate * 7 / 10); ++i) in[i] = 1.0f;
    in[kRate * 8 / 10] = 1.0f;

    for (const auto& corner : corners(table)) {
        SCOPED_TRACE(corner.name);
        // Made before the counter starts, so allocations in create and init are allowed and only
        // the frames are counted.
        Instance inst = corner.make(sp);
        float peak = 0;
        bool finite = true, subnormal = false;
        std::size_t allocations = 0;
        {
            // The loop only updates local variables, and the expectations wait until the counter's
            // scope has closed, so the test's own allocations cannot be counted.
            AllocationCounter counter;
            for (std::size_t i = 0; i < in.size(); ++i) {
                float l = 0, r = 0;
                inst.frame(in[i], -in[i], l, r);
                finite = finite && std::isfinite(l) && std::isfinite(r);
                // Nonzero floats below about 1.2e-38 are subnormal and slow on many processors. A
                // decaying tail passes through that range unless the module flushes it to zero.
                subnormal = subnormal || std::fpclassify(l) == FP_SUBNORMAL || std::fpclassify(r) == FP_SUBNORMAL;
                // std::fmax ignores a NaN operand, so a NaN would not show in `peak`; the `finite`
                // flag is what catches it.
                peak = std::fmax(peak, std::fmax(std::fabs(l), std::fabs(r)));
            }
            allocations = counter.count();
        }
        EXPECT_TRUE(finite);
        EXPECT_FALSE(subnormal);
        EXPECT_LE(peak, corner.bound);
        EXPECT_EQ(allocations, 0u);
        // Instance has no destructor that does this, and it must happen before the table is
        // destroyed below, since conv and osc were given that table.
        inst.destroy();
    }
    sp_ftbl_destroy(&table);
}
