// A hosted LV2 effect (MDA Overdrive, stereo) in 256-frame cycles through the unit's render block,
// against calling the plug-in's run directly through lilv on the same buffers. The hosting's
// share is the ratio of the two.
#include <benchmark/benchmark.h>
#include <lilv/lilv.h>

#include <cmath>
#include <vector>

#include "platform/audiotoolbox/AULV2AudioUnit.hpp"

namespace {
// Feeds one fixed sine block through the same plug-in by two routes and times each cycle. The
// hosted route fetches its input through a pull block on every render call, while the direct route
// connects the plug-in's ports to the buffers once and then only calls run. Lookup, instantiation
// and buffer setup stay outside both timed loops.
constexpr AUAudioFrameCount kCycle = 256;
const char* kURI = "http://drobilla.net/plugins/mda/Overdrive";

// Planar stereo: samples 0 to 255 are the left channel and 256 to 511 the right. The sine runs on
// across the boundary, so the right channel starts at phase 12.8 and differs from the left.
std::vector<float> sine() {
    std::vector<float> v(2 * kCycle);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = 0.5f * std::sin(0.05f * static_cast<float>(i));
    return v;
}

void BM_HostedLV2Effect(benchmark::State& state) {
    const auto* info = LV2PluginsCurrent()->find(kURI);
    if (!info) {
        state.SkipWithError("mda-lv2 is not installed");
        return;
    }
    auto unit = AUAudioUnit::instantiate(info->description);
    // Matches controls[0] in the direct benchmark; change both together or the ratio compares
    // different settings.
    unit->parameterTree()->parameterWithAddress(0)->setValue(0.6f);
    unit->allocateRenderResources();
    std::vector<float> in = sine(), out(2 * kCycle);
    auto outList = AudioBufferListCreate(2);
    AURenderPullInputBlock pull = [&](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount, NSInteger,
                                      AudioBufferList* list) {
        // Hands over pointers into the input instead of copying, so `in` must outlive the render
        // calls.
        for (UInt32 c = 0; c < list->mNumberBuffers; ++c) list->mBuffers[c].mData = in.data() + c * kCycle;
        return noErr;
    };
    AudioTimeStamp ts{};
    for (auto _ : state) {
        // Rebuilt each cycle, so every render starts from the same list: one channel per buffer,
        // 1024 bytes, pointing into `out`.
        for (UInt32 c = 0; c < 2; ++c) outList->mBuffers[c] = {1, kCycle * 4, out.data() + c * kCycle};
        AudioUnitRenderActionFlags flags = 0;
        unit->renderBlock()(&flags, &ts, kCycle, 0, outList.get(), pull);
        ts.mSampleTime += kCycle;
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_HostedLV2Effect);

void BM_DirectLV2Effect(benchmark::State& state) {
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* uri = lilv_new_uri(world, kURI);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    // A plug-in that isn't found and one that fails to instantiate both end as null here.
    LilvInstance* instance = plugin ? lilv_plugin_instantiate(plugin, 44100, nullptr) : nullptr;
    if (!instance) {
        state.SkipWithError("mda-lv2 is not installed");
    } else {
        float controls[3] = {0.6f, 0.0f, 0.5f};
        std::vector<float> in = sine(), out(2 * kCycle);
        // LV2 ports keep the addresses they are given, so controls and buffers must stay in place
        // until the last run. Ports 0 to 2 are controls, 3 and 4 inputs, 5 and 6 outputs.
        for (std::uint32_t i = 0; i < 3; ++i) lilv_instance_connect_port(instance, i, &controls[i]);
        for (std::uint32_t c = 0; c < 2; ++c) {
            lilv_instance_connect_port(instance, 3 + c, in.data() + c * kCycle);
            lilv_instance_connect_port(instance, 5 + c, out.data() + c * kCycle);
        }
        lilv_instance_activate(instance);
        for (auto _ : state) {
            lilv_instance_run(instance, kCycle);
            benchmark::DoNotOptimize(out.data());
        }
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
    // Reached on the skipped path too; the world goes last because the node and plug-in belong to
    // it.
    lilv_node_free(uri);
    lilv_world_free(world);
}
BENCHMARK(BM_DirectLV2Effect);
}  // namespace
