/*
 * Checks hosted LV2 plug-ins from outside, through the parameter tree, the scheduling blocks and
 * the render block, as a host would use them. The fixture links real bundles into its own folder
 * and rescans, after which a unit is looked up by plug-in URI. Audio correctness rests on two
 * renders of one sine: one through the unit, one through lilv alone with the same settings, random
 * seed and split frame, compared for exact equality. The other tests cover parameters, note
 * timing, MIDI output, allocations in render and how creation reports failure and completion. In
 * them, parameters and bus formats are set before allocation, and events are scheduled after it.
 */
#include "platform/audiotoolbox/AULV2AudioUnit.hpp"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdlib>
#include <future>
#include <map>
#include <thread>

#include "platform/audiotoolbox/AUParameterTree.hpp"
#include "platform/avfoundation/AVAudioFormat.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/testing/AllocationCounter.hpp"
#include "platform/testing/LV2TestFolder.hpp"

namespace {
constexpr AUAudioFrameCount kCycle = 256;

// The bundles the tests host, read from a folder of their own.
class AULV2AudioUnitTest : public ::testing::Test {
protected:
    // Linking comes before the rescan, so the scan that make() searches already includes these
    // bundles.
    void SetUp() override {
        for (const char* bundle : {"core.lv2", "mda.lv2", "flanger-swh.lv2", "midifilter.lv2"}) folder.link(bundle);
        LV2PluginsRescan();
    }
    // Goes through the component description rather than the constructor, so the lookup from
    // component to unit class is exercised too. Returns null when the scan lacks the URI or the
    // unit is of another class; callers assert on that.
    std::shared_ptr<AULV2AudioUnit> make(const std::string& uri) {
        const auto* info = LV2PluginsCurrent()->find(uri);
        if (!info) return nullptr;
        return std::dynamic_pointer_cast<AULV2AudioUnit>(AUAudioUnit::instantiate(info->description));
    }
    LV2TestFolder folder;
};

// Depends on nothing but channel, frame and rate, so both renders compute bit-identical input
// however they cut up time. Channel 0 is 220 Hz and channel 1 is 440 Hz, so swapped channels would
// show. At 44100 Hz, frame 50 of channel 0 is about a quarter period in, giving nearly 0.8.
float input(std::size_t channel, std::size_t frame, double rate) {
    return 0.8f * static_cast<float>(std::sin(2 * M_PI * (220.0 * (channel + 1)) * frame / rate));
}

// Runs the unit for `cycles` cycles on the test sine; channel-major output.
std::vector<std::vector<float>> renderHosted(AULV2AudioUnit& unit, int cycles, double rate) {
    // An instrument has no input bus to ask for a format, so it counts as zero input channels.
    const UInt32 ins = unit.inputBusses()->count() ? (*unit.inputBusses())[0]->format()->channelCount() : 0;
    const UInt32 outs = (*unit.outputBusses())[0]->format()->channelCount();
    std::vector<std::vector<float>> result(outs);
    std::vector<std::vector<float>> in(ins, std::vector<float>(kCycle));
    std::size_t done = 0;
    std::srand(1);  // the flanger's sweep draws from rand()
    // Expects one pull per cycle for at most kCycle frames: it ignores the timestamp and starts at
    // `done`, which moves on after the render returns. A second pull in the same cycle would get
    // the same frames again.
    AURenderPullInputBlock pull = [&](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount n, NSInteger,
                                      AudioBufferList* list) {
        for (UInt32 c = 0; c < list->mNumberBuffers; ++c) {
            for (AUAudioFrameCount i = 0; i < n; ++i) in[c][i] = input(c, done + i, rate);
            list->mBuffers[c].mData = in[c].data();  // hand over other memory, as a mixer may
        }
        return noErr;
    };
    auto out = AudioBufferListCreate(outs);
    for (int k = 0; k < cycles; ++k) {
        // Null data asks the unit to supply the output memory. The list is filled in again for
        // every cycle because the render leaves its own pointers there, and those would otherwise
        // be taken as the caller's buffers.
        for (UInt32 c = 0; c < outs; ++c) out->mBuffers[c] = {1, kCycle * sizeof(float), nullptr};
        AudioUnitRenderActionFlags flags = 0;
        AudioTimeStamp ts{};
        // Sample time runs 0, 256, 512 and so on, so an event scheduled at an absolute frame falls
        // in the cycle that covers it.
        ts.mSampleTime = static_cast<double>(done);
        EXPECT_EQ(unit.renderBlock()(&flags, &ts, kCycle, 0, out.get(), pull), noErr);
        for (UInt32 c = 0; c < outs; ++c) {
            const float* p = AudioBufferListChannel(out.get(), c);
            result[c].insert(result[c].end(), p, p + kCycle);
        }
        done += kCycle;
    }
    return result;
}

// A control set to `value` at frame `at` of the run.
struct Change {
    std::string symbol;
    float value = 0;
    // Counted from the start of the whole run, not from the start of a cycle.
    std::size_t at = 0;
};

// The same plug-in run through lilv alone, as another LV2 host would, split at the change's frame.
std::vector<std::vector<float>> renderDirect(const std::string& uri, int cycles, double rate,
                                             const std::map<std::string, float>& settings, const Change& change) {
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* uriNode = lilv_new_uri(world, uri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uriNode);
    EXPECT_NE(plugin, nullptr);
    // Passes no host features, so this suits plug-ins that require none.
    LilvInstance* instance = lilv_plugin_instantiate(plugin, rate, nullptr);
    const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
    std::vector<float> mins(ports), maxs(ports), controls(ports);
    lilv_plugin_get_port_ranges_float(plugin, mins.data(), maxs.data(), controls.data());
    LilvNode* audioClass = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* inputClass = lilv_new_uri(world, LV2_CORE__InputPort);
    std::vector<std::vector<float>> in, out;
    std::vector<std::pair<std::uint32_t, bool>> audio;
    // The port count serves as "no such port", since valid indexes end one below it.
    std::uint32_t changed = ports;
    for (std::uint32_t i = 0; i < ports; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
        if (symbol == change.symbol) changed = i;
        if (settings.count(symbol)) controls[i] = settings.at(symbol);
        // lilv reports NaN for a port without a default, as output ports usually are; zero gives
        // it a defined start.
        if (std::isnan(controls[i])) controls[i] = 0;
        // Audio ports are set aside because their buffers don't exist yet. The rest are connected
        // to one float in `controls`, which must not be resized afterwards: the plug-in keeps the
        // address and reads later changes through it.
        if (lilv_port_is_a(plugin, port, audioClass)) audio.emplace_back(i, lilv_port_is_a(plugin, port, inputClass));
        else lilv_instance_connect_port(instance, i, &controls[i]);
    }
    // The buffers are all created before the first connect, since growing these vectors later
    // could leave the plug-in with stale addresses.
    for (auto [index, isInput] : audio) (isInput ? in : out).emplace_back(kCycle);
    // Walks the ports in index order, so the n-th audio input gets in[n] and the n-th output
    // out[n], matching the unit's channel order.
    const auto connect = [&](std::size_t offset) {
        std::size_t a = 0, b = 0;
        for (auto [index, isInput] : audio)
            lilv_instance_connect_port(instance, index, (isInput ? in[a++].data() : out[b++].data()) + offset);
    };
    connect(0);
    lilv_instance_activate(instance);
    // The same seed as in renderHosted, set after activation in both, so random draws made while
    // instantiating don't shift the sequence that the render sees.
    std::srand(1);
    std::vector<std::vector<float>> result(out.size());
    for (int k = 0; k < cycles; ++k) {
        for (std::size_t c = 0; c < in.size(); ++c)
            for (AUAudioFrameCount i = 0; i < kCycle; ++i) in[c][i] = input(c, k * kCycle + i, rate);
        const std::size_t first = k * kCycle;
        // The change has to lie strictly inside a cycle. For frame 868 the fourth cycle starts at
        // 768, so the plug-in runs 100 frames with the old value and 156 with the new one.
        if (changed < ports && change.at > first && change.at < first + kCycle) {
            const auto split = static_cast<std::uint32_t>(change.at - first);
            lilv_instance_run(instance, split);
            controls[changed] = change.value;
            // run() counts frames from the connected address, so the second piece needs the
            // buffers moved on by the frames already done. The connection goes back to the start
            // afterwards for the next cycle.
            connect(split);
            lilv_instance_run(instance, kCycle - split);
            connect(0);
        } else {
            lilv_instance_run(instance, kCycle);
        }
        for (std::size_t c = 0; c < out.size(); ++c) result[c].insert(result[c].end(), out[c].begin(), out[c].end());
    }
    // Teardown runs from the inside out: the instance goes before the world that holds its
    // plug-in's data, and so do the nodes.
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
    for (LilvNode* n : {uriNode, audioClass, inputClass}) lilv_node_free(n);
    lilv_world_free(world);
    return result;
}
}  // namespace

TEST_F(AULV2AudioUnitTest, SoundsAsTheSamePluginRunThroughLilvSampleForSample) {
    struct Case {
        const char* uri;
        double rate;
        std::map<std::string, float> settings;
        Change change;  // inside the fourth cycle: the hosted run splits there too
    };
    // The flanger's sound depends on the rate, so 48 kHz checks the instance is made again at allocation.
    for (const Case& c : {Case{"http://drobilla.net/plugins/mda/Overdrive", 44100, {{"drive", 0.6f}, {"muffle", 0.3f}},
                               {"drive", 0.1f, 3 * kCycle + 100}},
                          Case{"http://drobilla.net/plugins/mda/Delay", 44100, {{"l_delay", 0.01f}, {"feedback", 0.5f}},
                               {"feedback", 0.2f, 3 * kCycle + 100}},
                          Case{"http://plugin.org.uk/swh-plugins/flanger", 48000, {{"feedback", 0.4f}},
                               {"feedback", 0.1f, 3 * kCycle + 37}}}) {
        SCOPED_TRACE(c.uri);
        auto unit = make(c.uri);
        ASSERT_NE(unit, nullptr);
        for (const auto& [symbol, value] : c.settings) {
            std::shared_ptr<AUParameter> found;
            for (const auto& p : unit->parameterTree()->allParameters())
                if (p->identifier() == symbol) found = p;
            ASSERT_NE(found, nullptr) << symbol;
            found->setValue(value);
        }
        // Both buses take the output's channel count, so a plug-in listed here needs as many audio
        // inputs as outputs. The formats must be set before allocation, which is when a changed
        // rate is acted on.
        const UInt32 channels = (*unit->outputBusses())[0]->format()->channelCount();
        (*unit->inputBusses())[0]->setFormat(AVAudioFormat::standard(c.rate, channels));
        (*unit->outputBusses())[0]->setFormat(AVAudioFormat::standard(c.rate, channels));
        unit->allocateRenderResources();
        // Scheduled at an absolute frame with a ramp length of 0, so the value jumps. Setting the
        // parameter directly would apply it from the first cycle instead.
        for (const auto& p : unit->parameterTree()->allParameters())
            if (p->identifier() == c.change.symbol)
                unit->scheduleParameterBlock()(static_cast<AUEventSampleTime>(c.change.at), 0, p->address(),
                                               c.change.value);
        const auto hosted = renderHosted(*unit, 8, c.rate);
        const auto direct = renderDirect(c.uri, 8, c.rate, c.settings, c.change);
        ASSERT_EQ(hosted.size(), direct.size());
        bool changed = false;
        for (std::size_t ch = 0; ch < hosted.size(); ++ch) {
            ASSERT_EQ(hosted[ch].size(), direct[ch].size());
            for (std::size_t i = 0; i < hosted[ch].size(); ++i) {
                // Exact equality is fair because both sides run the same plug-in on the same input
                // in pieces of the same length. A plug-in may compute per run call, so a different
                // split could alter the sound without being wrong.
                ASSERT_EQ(hosted[ch][i], direct[ch][i]) << "channel " << ch << " frame " << i;
                // Equality alone would also hold if the plug-in passed its input through on both
                // sides. At least one sample must differ from the input by more than 0.001.
                changed = changed || std::fabs(hosted[ch][i] - input(ch, i, c.rate)) > 1e-3f;
            }
        }
        EXPECT_TRUE(changed);
    }
}

TEST_F(AULV2AudioUnitTest, ControlPortsBecomeParametersWithThePluginsRangeAndDefault) {
    auto unit = make("http://drobilla.net/plugins/mda/Overdrive");
    ASSERT_NE(unit, nullptr);
    auto tree = unit->parameterTree();
    struct Case {
        const char* symbol;
        const char* name;
        AUParameterAddress address;
        float defaultValue;
    };
    // The addresses are port indexes, so these three controls are the plug-in's first three ports.
    for (const Case& c : {Case{"drive", "Drive", 0, 0.0f}, Case{"muffle", "Muffle", 1, 0.0f}, Case{"output", "Output", 2, 0.5f}}) {
        SCOPED_TRACE(c.symbol);
        auto p = tree->parameterWithAddress(c.address);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->identifier(), c.symbol);
        EXPECT_EQ(p->displayName(), c.name);
        EXPECT_EQ(p->minValue(), 0.0f);
        EXPECT_EQ(p->maxValue(), 1.0f);
        EXPECT_EQ(p->value(), c.defaultValue);
    }
    EXPECT_EQ(tree->allParameters().size(), 3u);  // the audio ports are buses, not parameters
    EXPECT_EQ((*unit->inputBusses())[0]->format()->channelCount(), 2u);
    EXPECT_EQ((*unit->outputBusses())[0]->format()->channelCount(), 2u);
    auto drive = tree->parameterWithAddress(0);
    // Values outside 0 to 1 land on the nearer end. NaN must give 0, which is both the minimum and
    // the default of this parameter.
    for (auto [set, got] : {std::pair{5.0f, 1.0f}, {-1.0f, 0.0f}, {NAN, 0.0f}, {0.25f, 0.25f}}) {
        drive->setValue(set);
        EXPECT_EQ(drive->value(), got) << set;
    }
}

TEST_F(AULV2AudioUnitTest, InstrumentSoundsFromTheFrameOfItsNote) {
    auto unit = make("http://drobilla.net/plugins/mda/DX10");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->componentDescription().componentType, kAudioUnitType_MusicDevice);
    EXPECT_EQ(unit->inputBusses()->count(), 0u);
    unit->allocateRenderResources();
    const std::uint8_t on[] = {0x90, 69, 100};
    // Frame 300 is frame 44 of the second cycle, so the event must stay queued through the first
    // cycle and then keep its offset.
    unit->scheduleMIDIEventBlock()(300, 0, 3, on);  // in the second cycle
    const auto out = renderHosted(*unit, 16, 44100);
    // The length stands for "no onset found", so a silent render fails the upper bound below. That
    // bound leaves ten frames for an attack that starts from zero.
    std::size_t onset = out[0].size();
    for (std::size_t i = 0; i < out[0].size() && onset == out[0].size(); ++i)
        if (std::fabs(out[0][i]) > 1e-6f) onset = i;
    EXPECT_GE(onset, 300u);
    EXPECT_LT(onset, 310u);
    float peak = 0;
    for (float v : out[0]) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.05f);
}

TEST_F(AULV2AudioUnitTest, MIDIProcessorSendsWhatItsControlsSayAtTheEventsTime) {
    auto unit = make("http://gareus.org/oss/lv2/midifilter#miditranspose");
    ASSERT_NE(unit, nullptr);
    struct Sent {
        AUEventSampleTime time;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Sent> sent;
    // Copies the bytes during the call, as the pointer need not stay valid after it.
    unit->setMIDIOutputEventBlock([&](AUEventSampleTime t, std::uint8_t, NSInteger n, const std::uint8_t* b) {
        sent.push_back({t, std::vector<std::uint8_t>(b, b + n)});
        return noErr;
    });
    for (const auto& p : unit->parameterTree()->allParameters())
        if (p->identifier() == "transpose") p->setValue(12);
    unit->allocateRenderResources();
    const std::uint8_t on[] = {0x90, 60, 100};
    // An immediate time plus 10 means ten frames into the next cycle rendered. That cycle starts
    // at 1000, hence the expected 1010, and note 60 raised by 12 gives 72.
    unit->scheduleMIDIEventBlock()(AUEventSampleTimeImmediate + 10, 0, 3, on);
    auto none = AudioBufferListCreate(0);
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp ts{};
    ts.mSampleTime = 1000;
    ASSERT_EQ(unit->renderBlock()(&flags, &ts, kCycle, 0, none.get(), nullptr), noErr);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].time, 1010);
    EXPECT_EQ(sent[0].bytes, (std::vector<std::uint8_t>{0x90, 72, 100}));
}

// A parameter change scheduled inside a cycle takes effect at its frame: notes before it are
// transposed by the old setting, notes from it on by the new one, each sent at its own frame.
TEST_F(AULV2AudioUnitTest, AParameterChangeInsideACycleTakesEffectAtItsFrame) {
    auto unit = make("http://gareus.org/oss/lv2/midifilter#miditranspose");
    ASSERT_NE(unit, nullptr);
    std::vector<std::pair<AUEventSampleTime, std::uint8_t>> sent;  // time, note
    unit->setMIDIOutputEventBlock([&](AUEventSampleTime t, std::uint8_t, NSInteger n, const std::uint8_t* b) {
        // Masks off the channel and keeps note-ons, so the note-off at 1050 isn't in the expected
        // list.
        if (n == 3 && (b[0] & 0xF0) == 0x90) sent.emplace_back(t, b[1]);
        return noErr;
    });
    AUParameterAddress transpose = 0;
    for (const auto& p : unit->parameterTree()->allParameters())
        if (p->identifier() == "transpose") {
            p->setValue(12);
            transpose = p->address();
        }
    unit->allocateRenderResources();
    // Each note ends before the next starts: the plug-in moves held notes when its setting changes.
    const std::uint8_t early[] = {0x90, 60, 100}, earlyOff[] = {0x80, 60, 0}, atChange[] = {0x90, 62, 100},
                       late[] = {0x90, 64, 100};
    unit->scheduleMIDIEventBlock()(1010, 0, 3, early);
    unit->scheduleMIDIEventBlock()(1050, 0, 3, earlyOff);
    unit->scheduleMIDIEventBlock()(1100, 0, 3, atChange);
    unit->scheduleMIDIEventBlock()(1200, 0, 3, late);
    // Queued after the note at the same frame, yet it must apply first: at 1100 note 62 goes out
    // untransposed. The note at 1010 still gets the old setting, 60 + 12 = 72.
    unit->scheduleParameterBlock()(1100, 0, transpose, 0);
    auto none = AudioBufferListCreate(0);
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp ts{};
    ts.mSampleTime = 1000;
    ASSERT_EQ(unit->renderBlock()(&flags, &ts, kCycle, 0, none.get(), nullptr), noErr);
    const std::vector<std::pair<AUEventSampleTime, std::uint8_t>> expected = {{1010, 72}, {1100, 62}, {1200, 64}};
    EXPECT_EQ(sent, expected);
}

TEST_F(AULV2AudioUnitTest, RenderAllocatesNothing) {
    for (const char* uri : {"http://drobilla.net/plugins/mda/Overdrive", "http://drobilla.net/plugins/mda/JX10"}) {
        SCOPED_TRACE(uri);
        auto unit = make(uri);
        ASSERT_NE(unit, nullptr);
        unit->allocateRenderResources();
        // Four blocks of 256 frames: the first two are the output channels, the last two the input
        // that the pull block points to.
        std::vector<float> memory(4 * kCycle, 0.1f);
        auto out = AudioBufferListCreate(2);
        AURenderPullInputBlock pull = [&](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount, NSInteger,
                                          AudioBufferList* list) {
            for (UInt32 c = 0; c < list->mNumberBuffers; ++c) list->mBuffers[c].mData = memory.data() + 2 * kCycle + c * kCycle;
            return noErr;
        };
        const std::uint8_t on[] = {0x90, 64, 90};
        // Counting starts once the unit, the lists and the pull block exist, so it covers
        // scheduling and rendering alone. The first cycle counts too, so nothing may be set up
        // lazily there.
        AllocationCounter counter;
        for (int k = 0; k < 4; ++k) {
            unit->scheduleMIDIEventBlock()(AUEventSampleTimeImmediate + 5, 0, 3, on);
            // Here the caller supplies the output memory, unlike in renderHosted.
            for (UInt32 c = 0; c < 2; ++c) out->mBuffers[c] = {1, kCycle * sizeof(float), memory.data() + c * kCycle};
            AudioUnitRenderActionFlags flags = 0;
            AudioTimeStamp ts{};
            ts.mSampleTime = k * kCycle;
            ASSERT_EQ(unit->renderBlock()(&flags, &ts, kCycle, 0, out.get(), pull), noErr);
        }
        EXPECT_EQ(counter.count(), 0u);
    }
}

TEST_F(AULV2AudioUnitTest, PluginThatCannotBeMadeGivesTheCallerAnErrorAndALogLine) {
    // The plug-in is found by the scan but can't be instantiated, so the failure comes at creation
    // rather than at lookup.
    folder.writeMonoPlugin("unbuilt");
    LV2PluginsRescan();
    const auto* info = LV2PluginsCurrent()->find("http://example.org/brindle/unbuilt");
    ASSERT_NE(info, nullptr);
    OSLogCapture capture;
    bool called = false;
    AUAudioUnit::instantiateWithComponentDescription(
        info->description, 0, [&](std::shared_ptr<AUAudioUnit> unit, std::optional<NSError> error) {
            called = true;
            EXPECT_EQ(unit, nullptr);
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->code(), kAudioUnitErr_FailedInitialization);
        });
    // With no load option the handler has run by the time the call returns, so no wait is needed.
    // Without this check, a handler that was never called would skip its own expectations
    // unnoticed.
    EXPECT_TRUE(called);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_NE(capture.messages()[0].find("http://example.org/brindle/unbuilt"), std::string::npos);
}

TEST_F(AULV2AudioUnitTest, OutOfProcessCreationCompletesOnThePlatformQueue) {
    const auto* info = LV2PluginsCurrent()->find("http://drobilla.net/plugins/mda/Overdrive");
    ASSERT_NE(info, nullptr);
    // Carries the handler's thread id along with the unit, as the handler runs on another thread.
    std::promise<std::pair<std::thread::id, std::shared_ptr<AUAudioUnit>>> done;
    AUAudioUnit::instantiateWithComponentDescription(
        info->description, kAudioComponentInstantiation_LoadOutOfProcess,
        [&](std::shared_ptr<AUAudioUnit> unit, std::optional<NSError>) { done.set_value({std::this_thread::get_id(), unit}); });
    auto future = done.get_future();
    // The time limit turns a handler that never runs into a failure instead of a hang.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto [thread, unit] = future.get();
    EXPECT_NE(thread, std::this_thread::get_id());
    // Even when loading out of process is requested, the result is this same class, which hosts in
    // process.
    ASSERT_NE(std::dynamic_pointer_cast<AULV2AudioUnit>(unit), nullptr);
    EXPECT_EQ(unit->audioUnitName(), "MDA Overdrive");
    EXPECT_EQ(unit->manufacturerName(), "David Robillard");
}
