/*
 * Ties a module type to its kit functions at compile time, so a kernel template that knows only
 * the type can create, initialise, run and destroy the module. Two traits share the work: one for
 * the per-sample calls, and one for the block call, which is absent unless a module is listed for
 * it. BRKitModuleDSP creates and initialises through the first trait, then asks the second at
 * compile time which way to render. Everything here is static and stateless; the sound state lives
 * behind the module pointer and the sp_data handed in.
 */
#pragma once
// One name for the create / init / compute / destroy functions of each kit module, so a kernel
// template can drive any of them: BRModuleOps<sp_butlp>::compute(sp, m, &in, &out).
#include "platform/soundpipe/sp_allpass.hpp"
#include "platform/soundpipe/sp_atone.hpp"
#include "platform/soundpipe/sp_autowah.hpp"
#include "platform/soundpipe/sp_bar.hpp"
#include "platform/soundpipe/sp_bitcrush.hpp"
#include "platform/soundpipe/sp_blsquare.hpp"
#include "platform/soundpipe/sp_brown.hpp"
#include "platform/soundpipe/sp_butbp.hpp"
#include "platform/soundpipe/sp_butbr.hpp"
#include "platform/soundpipe/sp_buthp.hpp"
#include "platform/soundpipe/sp_butlp.hpp"
#include "platform/soundpipe/sp_clip.hpp"
#include "platform/soundpipe/sp_comb.hpp"
#include "platform/soundpipe/sp_compressor.hpp"
#include "platform/soundpipe/sp_conv.hpp"
#include "platform/soundpipe/sp_dcblock.hpp"
#include "platform/soundpipe/sp_dist.hpp"
#include "platform/soundpipe/sp_drip.hpp"
#include "platform/soundpipe/sp_eqfil.hpp"
#include "platform/soundpipe/sp_fofilt.hpp"
#include "platform/soundpipe/sp_fosc.hpp"
#include "platform/soundpipe/sp_jcrev.hpp"
#include "platform/soundpipe/sp_lpf18.hpp"
#include "platform/soundpipe/sp_mincer.hpp"
#include "platform/soundpipe/sp_mode.hpp"
#include "platform/soundpipe/sp_moogladder.hpp"
#include "platform/soundpipe/sp_noise.hpp"
#include "platform/soundpipe/sp_osc.hpp"
#include "platform/soundpipe/sp_oscmorph.hpp"
#include "platform/soundpipe/sp_panst.hpp"
#include "platform/soundpipe/sp_pareq.hpp"
#include "platform/soundpipe/sp_pdhalf.hpp"
#include "platform/soundpipe/sp_phaser.hpp"
#include "platform/soundpipe/sp_phasor.hpp"
#include "platform/soundpipe/sp_pinknoise.hpp"
#include "platform/soundpipe/sp_pluck.hpp"
#include "platform/soundpipe/sp_pshift.hpp"
#include "platform/soundpipe/sp_reson.hpp"
#include "platform/soundpipe/sp_revsc.hpp"
#include "platform/soundpipe/sp_streson.hpp"
#include "platform/soundpipe/sp_tabread.hpp"
#include "platform/soundpipe/sp_tbvcf.hpp"
#include "platform/soundpipe/sp_tone.hpp"
#include "platform/soundpipe/sp_vdelay.hpp"
#include "platform/soundpipe/sp_vocwrapper.hpp"
#include "platform/soundpipe/sp_wpkorg35.hpp"
#include "platform/soundpipe/sp_zitarev.hpp"

// Declared without a body, so using a module that is not listed below fails to compile on an
// incomplete type. A new module needs both its include above and its line in the list.
template <class Module>
struct BRModuleOps;

// The name is pasted into the type and its four functions: `tone` gives BRModuleOps<sp_tone>,
// whose create calls sp_tone_create. The argument packs let one wrapper serve two sample pointers
// (mono) or four (stereo), and any further init arguments. They are deduced by value, so a literal
// 0 arrives as an int and will not turn into a pointer; pass nullptr instead. As init and compute
// are templates, a wrong argument count shows up only where a kernel calls them.
#define BR_KIT_MODULE(name)                                                                      \
    template <>                                                                                  \
    struct BRModuleOps<sp_##name> {                                                              \
        static void create(sp_##name** m) { sp_##name##_create(m); }                             \
        static void destroy(sp_##name** m) { sp_##name##_destroy(m); }                           \
        template <class... Extra>                                                                \
        static void init(sp_data* sp, sp_##name* m, Extra... extra) {                            \
            sp_##name##_init(sp, m, extra...);                                                   \
        }                                                                                        \
        template <class... Samples>                                                              \
        static void compute(sp_data* sp, sp_##name* m, Samples... samples) {                     \
            sp_##name##_compute(sp, m, samples...);                                              \
        }                                                                                        \
    };

// Each name may appear once, as a second line would define the same specialisation again.
BR_KIT_MODULE(allpass)
BR_KIT_MODULE(atone)
BR_KIT_MODULE(autowah)
BR_KIT_MODULE(bar)
BR_KIT_MODULE(bitcrush)
BR_KIT_MODULE(blsquare)
BR_KIT_MODULE(brown)
BR_KIT_MODULE(butbp)
BR_KIT_MODULE(butbr)
BR_KIT_MODULE(buthp)
BR_KIT_MODULE(butlp)
BR_KIT_MODULE(clip)
BR_KIT_MODULE(comb)
BR_KIT_MODULE(compressor)
BR_KIT_MODULE(conv)
BR_KIT_MODULE(dcblock)
BR_KIT_MODULE(dist)
BR_KIT_MODULE(drip)
BR_KIT_MODULE(eqfil)
BR_KIT_MODULE(fofilt)
BR_KIT_MODULE(fosc)
BR_KIT_MODULE(jcrev)
BR_KIT_MODULE(lpf18)
BR_KIT_MODULE(mincer)
BR_KIT_MODULE(mode)
BR_KIT_MODULE(moogladder)
BR_KIT_MODULE(noise)
BR_KIT_MODULE(osc)
BR_KIT_MODULE(oscmorph)
BR_KIT_MODULE(panst)
BR_KIT_MODULE(pareq)
BR_KIT_MODULE(pdhalf)
BR_KIT_MODULE(phaser)
BR_KIT_MODULE(phasor)
BR_KIT_MODULE(pinknoise)
BR_KIT_MODULE(pluck)
BR_KIT_MODULE(pshift)
BR_KIT_MODULE(reson)
BR_KIT_MODULE(revsc)
BR_KIT_MODULE(streson)
BR_KIT_MODULE(tabread)
BR_KIT_MODULE(tbvcf)
BR_KIT_MODULE(tone)
BR_KIT_MODULE(vdelay)
BR_KIT_MODULE(vocwrapper)
BR_KIT_MODULE(wpkorg35)
BR_KIT_MODULE(zitarev)

#undef BR_KIT_MODULE

// The modules with a block form, which renders a run of samples in one call with its state held
// in registers: BRModuleBlock<sp_revsc>::compute(sp, m, inL, inR, outL, outR, n), or
// BRModuleBlock<sp_dcblock>::compute(sp, m, in, out, n) for a mono module.
template <class Module>
struct BRModuleBlock {
    // The kernel reads this in `if constexpr`, which discards the block call for such a module, so
    // no `compute` is needed here.
    static constexpr bool available = false;
};

// Arguments go through unchanged with the sample count last. BRKitModuleDSP passes 1 to 64 samples
// per call, and single samples when a mono module serves more than two channels, so the state must
// carry over from call to call.
#define BR_KIT_BLOCK(name)                                        \
    template <>                                                   \
    struct BRModuleBlock<sp_##name> {                             \
        static constexpr bool available = true;                   \
        template <class... Arguments>                             \
        static void compute(Arguments... arguments) {             \
            sp_##name##_compute_block(arguments...);              \
        }                                                         \
    };

// These modules stay in the list above too: creation, init and destruction still go through
// BRModuleOps, and the kernel's per-sample loop is compiled even where the block call returns
// first. Adding a mono module here makes a kernel that hides `finishSample` with another signature
// fail its static_assert.
BR_KIT_BLOCK(dcblock)
BR_KIT_BLOCK(panst)
BR_KIT_BLOCK(phaser)
BR_KIT_BLOCK(revsc)

#undef BR_KIT_BLOCK
