// The built bundle as a host meets it: loaded through liblilv from LV2_PATH, instantiated, fed
// MIDI atoms and control values, rendered and measured.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/log/log.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/AllocationCounter.hpp"
#include "tessaline/audio/BaseParameter.hpp"
#include "tessaline/audio/DBFileReader.hpp"
#include "tessaline/plugin/TessalineLV2URIs.hpp"
#include "tessaline/presets/FactoryBankTable.hpp"
#include "tessaline/testing/InstrumentRig.hpp"
#include "tessaline/testing/LV2URIDMap.hpp"
#include "tessaline/testing/PitchNear.hpp"
#include "tessaline/testing/PresetsFixture.hpp"

namespace {
namespace fs = std::filesystem;
using P = BaseParameter;
using namespace TessalineLV2;

// A channel message placed on the time line of a whole render, not of one block; fillSequence
// turns the frame into an offset within the block it falls in.
struct MIDI {
    std::size_t frame;  // from the start of the render
    std::uint8_t status, data1, data2;
};

// One instance with its port buffers, as a host keeps them.
class Instance {
public:
    // Both layers start with `sound`; `log` is the host's log feature, when it offers one.
    // `beforeConnecting` gets the instance before any port is connected.
    Instance(const LilvPlugin* plugin, URIDMap& urids, double rate, std::uint32_t maxBlock = 8192, float sound = 2,
             const LV2_Feature* log = nullptr, const std::function<void(LilvInstance*)>& beforeConnecting = {})
        : urids_(urids), rate_(rate), maxBlock_(maxBlock) {
        // The second entry of the array stays zeroed and ends the list, as LV2 options require.
        // The entry points at maxBlockValue_, which is filled in on the next line, before the
        // plug-in can read it.
        options_[0] = {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
                       urids.map(LV2_ATOM__Int), &maxBlockValue_};
        maxBlockValue_ = static_cast<int32_t>(maxBlock);
        features_ = {&mapFeature_, &unmapFeature_, &optionsFeature_};
        if (log) features_.push_back(log);
        // The feature list ends with a null pointer, and the optional log goes in before it.
        features_.push_back(nullptr);
        instance_ = lilv_plugin_instantiate(plugin, rate, features_.data());
        // A refused instance leaves the pointer null; the bool operator reports it and the
        // destructor then does nothing.
        if (!instance_) return;
        if (beforeConnecting) beforeConnecting(instance_);
        // The defaults come from the bundle's description, one for each port of the plug-in. The
        // parameter ports come first, so index i is both the port and the parameter.
        std::vector<float> defaults(lilv_plugin_get_num_ports(plugin));
        lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
        for (std::uint32_t i = 0; i < kParameterPorts; ++i) {
            controls_[i] = defaults[i];
            lilv_instance_connect_port(instance_, i, &controls_[i]);
        }
        lilv_instance_connect_port(instance_, kFreewheelPort, &freewheel_);
        // The buffer's address stays the same for the instance's life; runOnce rewrites its
        // contents before each run.
        lilv_instance_connect_port(instance_, kMIDIPort, sequence());
        left_.resize(maxBlock);
        right_.resize(maxBlock);
        lilv_instance_connect_port(instance_, kLeftPort, left_.data());
        lilv_instance_connect_port(instance_, kRightPort, right_.data());
        // Effects that would blur the measures are off; both layers play the same sound.
        set(P::limiterAmount, 1);
        set(P::filterEnable, 0);
        set(P::release, 0);
        set(P::verbEnable, 0);
        set(P::delayEnable, 0);
        set(P::phaserEnable, 0);
        set(P::tremoloDepth, 0);
        set(P::autopanAmount, 0);
        setSound(sound);
        // The ports are connected and hold their values before activation, and settle needs an
        // activated instance, so the three steps keep this order.
        lilv_instance_activate(instance_);
        settle();
    }
    // Mirrors the constructor: an instance that exists has been activated, so it is deactivated
    // before it is freed.
    ~Instance() {
        if (!instance_) return;
        lilv_instance_deactivate(instance_);
        lilv_instance_free(instance_);
    }
    explicit operator bool() const { return instance_ != nullptr; }
    LilvInstance* get() const { return instance_; }
    float& control(BaseParameter p) { return controls_[p.rawValue()]; }
    void set(BaseParameter p, float value) { control(p) = value; }
    void setSound(float sound) {
        set(P::layer1Sound, sound);
        set(P::layer2Sound, sound);
    }
    void setOffline(bool offline) { freewheel_ = offline ? 1.0f : 0.0f; }
    // One short offline run, so the ports' values (sounds included) are in place before a test
    // renders in real time, where the control thread applies them in its own time.
    void settle() {
        // The previous mode comes back afterwards, so settle can be called in the middle of an
        // offline test without switching it to real time.
        const float was = freewheel_;
        setOffline(true);
        runOnce(64, {});
        freewheel_ = was;
    }

    // `frames` in runs of `block`, the events at their frames; the left channel.
    std::vector<float> render(std::size_t frames, std::uint32_t block = 512, const std::vector<MIDI>& events = {}) {
        // Convenience for the many tests that measure one channel; the right channel is rendered
        // as well and dropped.
        return renderStereo(frames, block, events).first;
    }
    std::pair<std::vector<float>, std::vector<float>> renderStereo(std::size_t frames, std::uint32_t block = 512,
                                                                   const std::vector<MIDI>& events = {}) {
        std::pair<std::vector<float>, std::vector<float>> out;
        out.first.reserve(frames);
        out.second.reserve(frames);
        // The last run is shorter when the block does not divide the length: 10000 frames in
        // blocks of 4992 run as 4992, 4992 and 16. A block must not exceed the maxBlock given at
        // construction, which is the size of the output buffers.
        for (std::size_t start = 0; start < frames; start += block) {
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(block, frames - start));
            runOnce(n, events, start);
            out.first.insert(out.first.end(), left_.begin(), left_.begin() + n);
            out.second.insert(out.second.end(), right_.begin(), right_.begin() + n);
        }
        return out;
    }
    // One host call of n frames starting at frame `start` of the events' time line; allocates nothing.
    void runOnce(std::uint32_t n, const std::vector<MIDI>& events, std::size_t start = 0) {
        // The sequence is rebuilt for every run, also with no events, so a note is not played a
        // second time by the next block.
        fillSequence(events, start, n);
        lilv_instance_run(instance_, n);
    }
    std::vector<float> renderSeconds(double seconds, const std::vector<MIDI>& events = {}) {
        // Rounded down to whole frames: half a second at 44100 is 22050 frames, which run as 43
        // blocks of 512 and one of 34.
        return render(static_cast<std::size_t>(seconds * rate_), 512, events);
    }
    double rate() const { return rate_; }

private:
    LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*>(sequenceBuffer_); }
    // Writes the events of one block as an LV2 atom sequence into the fixed buffer. They are
    // appended in the order given, so callers list them by ascending frame.
    void fillSequence(const std::vector<MIDI>& events, std::size_t start, std::uint32_t n) {
        LV2_Atom_Sequence* seq = sequence();
        seq->atom.type = sequenceType_;
        // A size of just the sequence body means an empty sequence; each append below adds to it.
        seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
        seq->body.unit = 0;
        seq->body.pad = 0;
        const LV2_URID midi = midiType_;
        for (const MIDI& m : events) {
            // Takes the half-open range from start to start + n, so an event on a block's border
            // belongs to the later block and to no other.
            if (m.frame < start || m.frame >= start + n) continue;
            // The message's bytes lie directly behind the event's header, where the append
            // function reads them from.
            struct {
                LV2_Atom_Event event;
                std::uint8_t bytes[8];
            } e{};
            // The time is relative to the block: with blocks of 256, an event at frame 4512 falls
            // in the block that starts at 4352 and gets frame 160.
            e.event.time.frames = static_cast<int64_t>(m.frame - start);
            e.event.body = {3, midi};
            e.bytes[0] = m.status;
            e.bytes[1] = m.data1;
            e.bytes[2] = m.data2;
            // The capacity counts the sequence's body without its atom header. An event that no
            // longer fits is not appended.
            lv2_atom_sequence_append_event(seq, sizeof sequenceBuffer_ - sizeof(LV2_Atom), &e.event);
        }
    }

    URIDMap& urids_;
    // Mapped once at construction, so a run makes no call to the map, which matters where
    // allocations are counted. They read urids_, so they are declared after it.
    const LV2_URID sequenceType_ = urids_.map(LV2_ATOM__Sequence), midiType_ = urids_.map(LV2_MIDI__MidiEvent);
    double rate_;
    std::uint32_t maxBlock_;
    int32_t maxBlockValue_ = 0;
    LV2_Options_Option options_[2] = {};
    LV2_Feature mapFeature_{LV2_URID__map, &urids_.mapFeature};
    LV2_Feature unmapFeature_{LV2_URID__unmap, &urids_.unmapFeature};
    LV2_Feature optionsFeature_{LV2_OPTIONS__options, options_};
    std::vector<const LV2_Feature*> features_;
    LilvInstance* instance_ = nullptr;
    float controls_[kParameterPorts] = {};
    float freewheel_ = 0;
    // Atoms need 64-bit alignment, which a plain byte array would not promise.
    alignas(16) std::uint8_t sequenceBuffer_[16384] = {};
    std::vector<float> left_, right_;
};

// Measures the half-open range from `from` to `to`, cut to the signal's end; an empty range gives
// 0 instead of a division by zero.
float rmsOf(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    to = std::min(to, x.size());
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
    return to > from ? static_cast<float>(std::sqrt(sum / double(to - from))) : 0.0f;
}
// The floor of 1e-12 keeps silence finite at -240 dB. On this scale 0.01 is -40 dB, 0.001 is -60
// dB and 0.0001 is -80 dB, the limits used by the tests below.
double dB(double x) { return 20 * std::log10(std::max(x, 1e-12)); }
// The first sample past the threshold in either direction, or the signal's length when none is, so
// a silent render fails an upper bound on the onset.
std::size_t onset(const std::vector<float>& x, float threshold = 1e-4f) {
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > threshold) return i;
    return x.size();
}

// A note-on at the first frame, on the first channel, with velocity 100. The tests pair it with a
// note-off for the same key where they need the sound to end.
const std::vector<MIDI> kNote69{{0, 0x90, 69, 100}};

// The plug-in's state property as it saves it, parsed.
nlohmann::json savedState(Instance& instance) {
    // Calls the state interface as a host would, with a store function that copies the text into a
    // string. Parsing without exceptions gives a discarded value for bad text, which then has none
    // of the keys looked for.
    const auto* iface = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance.get(), LV2_STATE__interface));
    std::string saved;
    iface->save(
        lilv_instance_get_handle(instance.get()),
        [](LV2_State_Handle h, uint32_t, const void* value, size_t size, uint32_t, uint32_t) {
            // Cut at a terminating zero, in case the stored size counts one.
            static_cast<std::string*>(h)->assign(static_cast<const char*>(value), strnlen(static_cast<const char*>(value), size));
            return LV2_STATE_SUCCESS;
        },
        &saved, 0, nullptr);
    return nlohmann::json::parse(saved, nullptr, false);
}

// A parameter's value in the state's snapshot of the sound, NaN when it has none.
float stateValue(const nlohmann::json& state, BaseParameter p) {
    // The snapshot is a list of identifier and value pairs, so it is searched in order. NaN equals
    // nothing, itself included, so an equality check on a missing parameter fails.
    const auto* values = state.contains("appStatePreset") ? &state["appStatePreset"]["parameterValues"] : nullptr;
    if (values && values->is_array())
        for (const auto& entry : *values)
            if (entry.value("identifier", std::string()) == "tessaline" + p.identifier()) return entry.value("value", NAN);
    return NAN;
}

// What a host's log feature receives, by kind of message.
struct HostLog {
    // Messages may arrive on a thread other than the test's, so the texts are changed under a
    // lock.
    std::mutex mutex;
    std::map<std::string, std::string> texts;  // by the kind's URI
    // Must be set before the instance is made, since each message's kind is looked up through it.
    URIDMap* urids = nullptr;
    // The feature handed to the plug-in points back at this object, so it must stay where it is
    // and outlive the instance; the tests declare it first.
    LV2_Log_Log log{this, &HostLog::printf, &HostLog::vprintf};
    LV2_Feature feature{LV2_LOG__log, &log};

    static int printf(LV2_Log_Handle handle, LV2_URID type, const char* format, ...) {
        va_list args;
        va_start(args, format);
        const int n = vprintf(handle, type, format, args);
        va_end(args);
        return n;
    }
    static int vprintf(LV2_Log_Handle handle, LV2_URID type, const char* format, va_list args) {
        auto* self = static_cast<HostLog*>(handle);
        // A message longer than 8191 characters is cut in the record, while the returned count is
        // that of the full text, as with the standard printf functions.
        char text[8192];
        const int n = std::vsnprintf(text, sizeof text, format, args);
        std::lock_guard lock(self->mutex);
        self->texts[self->urids->unmap(type)] += text;
        return n;
    }
    // Joins the texts by the order of their kinds' URIs, not by time, so it suits a search for a
    // text but not a check of the order.
    std::string all() {
        std::lock_guard lock(mutex);
        std::string out;
        for (const auto& [kind, text] : texts) out += text;
        return out;
    }
};

// Whatever the process writes to one of its standard streams while it lives.
class StreamCapture {
public:
    // Works on the file descriptor, so it also catches what the loaded module writes. The flush
    // comes first, so that text buffered before the capture still goes to the old stream.
    explicit StreamCapture(int fd) : fd_(fd), file_(std::tmpfile()) {
        std::fflush(nullptr);
        saved_ = dup(fd);
        dup2(fileno(file_), fd);
    }
    ~StreamCapture() { restore(); }
    // Ends the capture before reading: what is written afterwards goes to the original stream
    // again.
    std::string text() {
        restore();
        std::string out;
        std::rewind(file_);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) out.append(buffer, n);
        return out;
    }

private:
    void restore() {
        // Runs both from text() and from the destructor; the -1 set below makes the second call do
        // nothing.
        if (saved_ < 0) return;
        // Text still buffered belongs to the capture, so it is flushed before the descriptor
        // points back to the original stream.
        std::fflush(nullptr);
        dup2(saved_, fd_);
        close(saved_);
        saved_ = -1;
    }
    int fd_;
    std::FILE* file_;
    int saved_ = -1;
};

// Loads the bundles once for the suite and looks the plug-in up again for each test. Preset
// descriptions that a test loads stay in the shared world for the tests after it.
class LV2Bundle : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The build's bundle, and the system's LV2 specifications it names.
        setenv("LV2_PATH", BRINDLE_BINARY_DIR "/lv2:/usr/lib/lv2", 1);
        world = lilv_world_new();
        lilv_world_load_all(world);
    }
    static void TearDownTestSuite() {
        lilv_world_free(world);
        world = nullptr;
    }
    void SetUp() override {
        LilvNode* uri = lilv_new_uri(world, kPluginURI);
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        lilv_node_free(uri);
        ASSERT_NE(plugin, nullptr) << "no " << kPluginURI << " in " << BRINDLE_BINARY_DIR "/lv2";
    }
    // Reports a refusal with EXPECT because ASSERT cannot leave a function that returns a value;
    // callers test the instance themselves before they use it.
    std::unique_ptr<Instance> make(double rate = 44100, std::uint32_t maxBlock = 8192, float sound = 2,
                                   const LV2_Feature* log = nullptr,
                                   const std::function<void(LilvInstance*)>& beforeConnecting = {}) {
        auto instance = std::make_unique<Instance>(plugin, urids, rate, maxBlock, sound, log, beforeConnecting);
        EXPECT_TRUE(*instance) << "the plug-in refused to instantiate";
        return instance;
    }
    // The fixture owns the nodes it hands out and frees them with the test, while the shared world
    // they belong to still exists. Callers must not free them.
    LilvNode* uri(const char* text) {
        nodes.emplace_back(lilv_new_uri(world, text), &lilv_node_free);
        return nodes.back().get();
    }

    static inline LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    URIDMap urids;
    InstrumentAssets assets;
    ContainerFixture container;
    std::vector<std::unique_ptr<LilvNode, void (*)(LilvNode*)>> nodes;
};
}  // namespace

TEST_F(LV2Bundle, DescribesTheParameterTableAndTheFactoryPresets) {
    EXPECT_TRUE(lilv_plugin_verify(plugin));
    EXPECT_STREQ(lilv_node_as_uri(lilv_plugin_get_bundle_uri(plugin)),
                 ("file://" + fs::canonical(BRINDLE_BINARY_DIR "/lv2/Tessaline.lv2").string() + "/").c_str());
    EXPECT_TRUE(lilv_world_ask(world, lilv_plugin_get_uri(plugin), uri(LILV_NS_RDF "type"), uri(LV2_CORE__InstrumentPlugin)));
    // The class hosts group it by: lilv knows it only with the LV2 specifications loaded.
    EXPECT_STREQ(lilv_node_as_uri(lilv_plugin_class_get_uri(lilv_plugin_get_class(plugin))), LV2_CORE__InstrumentPlugin);
    EXPECT_TRUE(lilv_plugin_has_feature(plugin, uri(LV2_URID__map)));
    EXPECT_TRUE(lilv_plugin_has_extension_data(plugin, uri(LV2_STATE__interface)));
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin), kPortCount);

    // The expected scale points, from the sound database itself: row 0 is skipped, column 0 is the
    // sound's number and column 2 its name.
    std::map<int, std::string> soundNames;
    const auto rows = DBFileReader::read(URL::fileURLWithPath(BRINDLE_SOURCE_DIR "/assets/Tessaline_Assets/Sounds/TessalineSFZDB.tsv"));
    ASSERT_TRUE(rows);
    for (std::size_t i = 1; i < rows->size(); ++i) soundNames[std::stoi((*rows)[i][0])] = (*rows)[i][2];

    LilvNode* input = uri(LV2_CORE__InputPort);
    LilvNode* control = uri(LV2_CORE__ControlPort);
    for (const P p : P::allCases()) {
        SCOPED_TRACE(p.identifier());
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p.rawValue());
        EXPECT_TRUE(lilv_port_is_a(plugin, port, input) && lilv_port_is_a(plugin, port, control));
        EXPECT_EQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), p.identifier());
        LilvNode* name = lilv_port_get_name(plugin, port);
        EXPECT_EQ(lilv_node_as_string(name), p.displayName());
        lilv_node_free(name);
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        // The three nodes are new ones that the caller frees.
        lilv_port_get_range(plugin, port, &def, &min, &max);
        ASSERT_TRUE(def && min && max);
        const bool sound = p == P::layer1Sound || p == P::layer2Sound;
        EXPECT_FLOAT_EQ(lilv_node_as_float(def), p.defaultNormalizedValue());
        EXPECT_EQ(lilv_node_as_float(min), 0.0f);
        EXPECT_EQ(lilv_node_as_float(max), sound ? 10000.0f : 1.0f);
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);
        LilvScalePoints* points = lilv_port_get_scale_points(plugin, port);
        // Compared as whole maps, so a sound port must name exactly the database's sounds, and
        // another port must have no named values at all.
        std::map<int, std::string> named;
        LILV_FOREACH (scale_points, i, points) {
            const LilvScalePoint* point = lilv_scale_points_get(points, i);
            named[lilv_node_as_int(lilv_scale_point_get_value(point))] = lilv_node_as_string(lilv_scale_point_get_label(point));
        }
        lilv_scale_points_free(points);
        EXPECT_EQ(named, (sound ? soundNames : std::map<int, std::string>{}));
    }
    EXPECT_FLOAT_EQ(P(P::layer1Sound).defaultNormalizedValue(), 2);
    EXPECT_FLOAT_EQ(P(P::layer2Sound).defaultNormalizedValue(), 20);

    const LilvPort* freewheel = lilv_plugin_get_port_by_designation(plugin, input, uri(LV2_CORE__freeWheeling));
    ASSERT_NE(freewheel, nullptr);
    EXPECT_EQ(lilv_port_get_index(plugin, freewheel), kFreewheelPort);
    const LilvPort* midi = lilv_plugin_get_port_by_index(plugin, kMIDIPort);
    EXPECT_TRUE(lilv_port_is_a(plugin, midi, uri(LV2_ATOM__AtomPort)) && lilv_port_is_a(plugin, midi, input));
    EXPECT_TRUE(lilv_port_supports_event(plugin, midi, uri(LV2_MIDI__MidiEvent)));
    EXPECT_EQ(lilv_plugin_get_num_ports_of_class(plugin, uri(LV2_CORE__OutputPort), uri(LV2_CORE__AudioPort), nullptr), 2u);
    EXPECT_EQ(lilv_plugin_get_num_ports_of_class(plugin, uri(LV2_ATOM__AtomPort), nullptr), 1u);

    // Every bank by name, before any preset is loaded: hosts that group presets by bank show these.
    {
        // A world of its own, because an earlier test may have loaded preset descriptions into the
        // shared one, and these could supply the names looked for here.
        LilvWorld* fresh = lilv_world_new();
        lilv_world_load_all(fresh);
        LilvNode* label = lilv_new_uri(fresh, LILV_NS_RDFS "label");
        for (const auto& bank : factoryBankTable()) {
            LilvNode* bankURI = lilv_new_uri(fresh, (kBankPrefix + bank.uuid.uuidString()).c_str());
            LilvNode* name = lilv_world_get(fresh, bankURI, label, nullptr);
            // A missing label counts as an empty name, so the check fails with the bank's name
            // shown instead of reading a null node.
            EXPECT_EQ(name ? lilv_node_as_string(name) : "", bank.name);
            lilv_node_free(name);
            lilv_node_free(bankURI);
        }
        lilv_node_free(label);
        lilv_world_free(fresh);
    }

    // Every factory preset, by name, in the host's preset list.
    std::vector<std::string> expected, listed;
    for (const auto& bank : factoryBankTable())
        for (const auto& preset : bank.presets) expected.push_back(bank.name + ": " + preset.name);
    LilvNodes* presets = lilv_plugin_get_related(plugin, uri(LV2_PRESETS__Preset));
    LILV_FOREACH (nodes, i, presets) {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        // The label is found only after the preset's own description has been read.
        lilv_world_load_resource(world, preset);
        LilvNodes* labels = lilv_world_find_nodes(world, preset, uri(LILV_NS_RDFS "label"), nullptr);
        if (labels) listed.push_back(lilv_node_as_string(lilv_nodes_get_first(labels)));
        lilv_nodes_free(labels);
    }
    lilv_nodes_free(presets);
    // Both lists are sorted, since the order in which the world returns presets is not part of the
    // check; a missing, extra or doubled preset still shows.
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
}

// A render at the wrong rate would shift the pitch: a 44100 Hz signal played as 48000 Hz is almost
// 9 % sharp, far beyond the 0.2 % allowed here.
TEST_F(LV2Bundle, ANoteHasItsPitchAtTheHostsRateAndDecaysWhenReleased) {
    for (const double rate : {44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        auto instance = make(rate);
        ASSERT_TRUE(*instance);
        instance->set(P::release, 0.2f);
        // Measured from the middle of the second, past the note's attack.
        const auto held = instance->renderSeconds(1.0, kNote69);
        EXPECT_NEAR(pitchNear(held, held.size() / 2, 4096, InstrumentAssets::kLow, rate), InstrumentAssets::kLow,
                    InstrumentAssets::kLow * 0.002);
        EXPECT_GT(rmsOf(held, held.size() / 2), 0.01f);
        const auto released = instance->renderSeconds(3.0, {{0, 0x80, 69, 0}});
        // The last 4096 frames of the three seconds must be below -80 dB, an RMS of 0.0001.
        EXPECT_LT(dB(rmsOf(released, released.size() - 4096)), -80);
    }
}

// Runs in real-time mode, where a volume change is heard within the same half second but a new
// sound arrives only after it has been loaded.
TEST_F(LV2Bundle, ControlPortsActAsParameters) {
    auto instance = make();
    ASSERT_TRUE(*instance);
    const auto playing = instance->renderSeconds(0.5, kNote69);
    ASSERT_GT(rmsOf(playing, playing.size() / 2), 0.01f);

    instance->set(P::mainVolume, 0);
    // The note is still held; the port's value alone must silence it, and the second half is
    // measured so that a short glide is allowed.
    const auto silenced = instance->renderSeconds(0.5);
    EXPECT_LT(dB(rmsOf(silenced, silenced.size() / 2)), -80);

    // A new sound plays once the control thread has loaded it; the old one plays meanwhile.
    instance->set(P::mainVolume, P(P::mainVolume).defaultNormalizedValue());
    instance->setSound(20);
    double pitch = 0;
    // Up to 100 tries, each with a pause for the loading and a new note, until the pitch is within
    // 2 Hz of the new sound. If it never gets there the last pitch fails the check below.
    for (int i = 0; i < 100 && std::fabs(pitch - InstrumentAssets::kHigh) > 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto after = instance->renderSeconds(0.3, kNote69);
        pitch = pitchNear(after, after.size() / 2, 2048, InstrumentAssets::kHigh);
    }
    EXPECT_NEAR(pitch, InstrumentAssets::kHigh, InstrumentAssets::kHigh * 0.002);
}

// A host that stops sends All Notes Off or All Sound Off, often on every channel: the first lets
// a held chord release (the pedal holds it while down), the second stops the voices at once.
TEST_F(LV2Bundle, AllNotesOffAndAllSoundOffEndAHeldChord) {
    const std::vector<MIDI> chord{{0, 0x90, 60, 100}, {0, 0x90, 64, 100}, {0, 0x90, 69, 100}};
    // `soundsOn` means that the chord is still heard three seconds after the message, and
    // `silentAtOnce` that it is gone within 50 ms. A plain release is neither: still audible at
    // first, then silent.
    const struct {
        const char* what;
        bool pedal;
        MIDI message;
        bool soundsOn, silentAtOnce;
    } cases[] = {
        {"All Notes Off", false, {0, 0xB0, 123, 0}, false, false},
        {"All Notes Off on channel 16", false, {0, 0xBF, 123, 0}, false, false},
        {"All Notes Off under the pedal", true, {0, 0xB0, 123, 0}, true, false},
        {"All Sound Off", false, {0, 0xB0, 120, 0}, false, true},
        {"All Sound Off under the pedal, channel 10", true, {0, 0xB9, 120, 0}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto instance = make();
        ASSERT_TRUE(*instance);
        instance->set(P::release, 0.2f);
        // The pedal goes down before the chord is played. Without a pedal the same message carries
        // 0, so both kinds of case run alike.
        instance->render(512, 512, {{0, 0xB0, 64, std::uint8_t(c.pedal ? 127 : 0)}});
        const auto held = instance->renderSeconds(0.5, chord);
        ASSERT_GT(rmsOf(held, held.size() / 2), 0.01f);
        // 50 ms on: the effects' short tails are gone, a release has hardly begun.
        const auto next = instance->render(4410, 512, {c.message});
        // Frame 2205 is 50 ms at 44100 Hz. The message came at frame 0, so the second half of the
        // 100 ms render is measured.
        if (c.silentAtOnce) EXPECT_LT(dB(rmsOf(next, 2205)), -60);
        else EXPECT_GT(rmsOf(next, 2205), 0.01f);
        const auto later = instance->renderSeconds(3.0);
        if (c.soundsOn) EXPECT_GT(rmsOf(later, later.size() - 4096), 0.01f);
        else EXPECT_LT(dB(rmsOf(later, later.size() - 4096)), -80);
        // Lifting the pedal must end what it still held, so each case finishes in silence whatever
        // came before.
        const auto lifted = instance->renderSeconds(3.0, {{0, 0xB0, 64, 0}});
        EXPECT_LT(dB(rmsOf(lifted, lifted.size() - 4096)), -80);
    }
}

TEST_F(LV2Bundle, OfflineAutomationTakesEffectInTheSameRun) {
    auto instance = make();
    ASSERT_TRUE(*instance);
    instance->setOffline(true);
    // Two runs of 4096 frames, the second of which is measured, after the note's start.
    const auto playing = instance->render(8192, 4096, kNote69);
    ASSERT_GT(rmsOf(playing, 4096), 0.01f);
    instance->set(P::mainVolume, 0);
    // A single run: the new volume must act inside the very call that first sees it. The first
    // half is left for the change to settle.
    const auto silenced = instance->render(4096, 4096);
    EXPECT_LT(dB(rmsOf(silenced, 2048)), -60);
    // In offline mode no wait or retry is needed, unlike in the real-time test: the new sound must
    // already play for the note in this render.
    instance->setSound(20);
    instance->set(P::mainVolume, P(P::mainVolume).defaultNormalizedValue());
    const auto changed = instance->render(8192, 4096, kNote69);
    EXPECT_NEAR(pitchNear(changed, 4096, 2048, InstrumentAssets::kHigh), InstrumentAssets::kHigh,
                InstrumentAssets::kHigh * 0.002);
}

// The voice engine steps its envelopes once per 16-frame chunk of a call, so calls and events on
// that grid are what renders alike; blocks past 4096 frames are split on it too.
TEST_F(LV2Bundle, BlockLengthsDoNotChangeTheSignal) {
    // Notes on both sides of the 4096-frame split of a long block, and a release.
    const std::vector<MIDI> events{{1504, 0x90, 69, 100}, {4512, 0x90, 76, 90}, {7008, 0x80, 69, 0}};
    const std::size_t frames = 10000;
    auto reference = make(44100, 16384);
    ASSERT_TRUE(*reference);
    reference->setOffline(true);
    // A block longer than the signal makes this one host call of 10000 frames, the reference for
    // the shorter blocks.
    const auto expected = reference->render(frames, 16384, events);
    // The onset must lie within 64 frames of the first event: an event applied at the start of the
    // block would sound too early.
    EXPECT_GE(onset(expected), 1504u);
    EXPECT_LT(onset(expected), 1504u + 64);
    ASSERT_GT(rmsOf(expected, 2000, 4000), 0.01f);
    // Each length is a multiple of 16, as are the event frames 1504, 4512 and 7008, so the
    // 16-frame grid is the same in each render. The length 4992 also passes the 4096-frame split.
    for (const std::uint32_t block : {16u, 256u, 4992u}) {
        SCOPED_TRACE(block);
        auto instance = make(44100, 16384);
        ASSERT_TRUE(*instance);
        instance->setOffline(true);
        const auto got = instance->render(frames, block, events);
        double worst = 0;
        // The largest difference of any single sample, not an average, so one click at a block's
        // border is enough to fail. The limit of -60 dB is 0.001.
        for (std::size_t i = 0; i < frames; ++i) worst = std::max(worst, double(std::fabs(got[i] - expected[i])));
        EXPECT_LT(dB(worst), -60);
    }
}

// The two run alternately in one thread, with different sounds and the same note. State shared
// between them would show as a wrong pitch or as a volume change in both.
TEST_F(LV2Bundle, TwoInstancesPlayIndependently) {
    auto low = make();
    auto high = make();
    ASSERT_TRUE(*low && *high);
    high->setSound(20);
    high->settle();
    std::vector<float> a, b;
    for (int i = 0; i < 40; ++i) {
        const auto first = i == 0 ? kNote69 : std::vector<MIDI>{};
        // Halfway through, one instance is muted. The levels are measured from round 35 on, 15
        // rounds or 30720 frames later, and the other must still sound.
        if (i == 20) high->set(P::mainVolume, 0);
        const auto x = low->render(2048, 512, first);
        const auto y = high->render(2048, 512, first);
        a.insert(a.end(), x.begin(), x.end());
        b.insert(b.end(), y.begin(), y.end());
    }
    EXPECT_NEAR(pitchNear(a, 10 * 2048, 4096, InstrumentAssets::kLow), InstrumentAssets::kLow, 1);
    EXPECT_NEAR(pitchNear(b, 10 * 2048, 4096, InstrumentAssets::kHigh), InstrumentAssets::kHigh, 2);
    EXPECT_GT(rmsOf(a, 35 * 2048), 0.01f);
    EXPECT_LT(dB(rmsOf(b, 35 * 2048)), -80);
}

namespace {
// Lilv asks for each port's value by symbol when it builds a state. The pointer returned leads
// into the instance's own controls, so the instance must outlive the call; an unknown symbol gives
// null.
const void* portValue(const char* symbol, void* data, uint32_t* size, uint32_t* type) {
    auto* self = static_cast<std::pair<Instance*, URIDMap*>*>(data);
    for (const P p : P::allCases())
        if (p.identifier() == symbol) {
            *size = sizeof(float);
            *type = self->second->map(LV2_ATOM__Float);
            return &self->first->control(p);
        }
    return nullptr;
}
// Lilv hands back each port's value by symbol. Numbers in a state file may be read as float,
// double or integer, so the three are converted; for another type the number stays NaN and the
// assertion names that type.
void setPortValue(const char* symbol, void* data, const void* value, uint32_t size, uint32_t type) {
    auto* self = static_cast<std::pair<Instance*, URIDMap*>*>(data);
    float number = NAN;
    if (type == self->second->map(LV2_ATOM__Float) && size == sizeof(float)) number = *static_cast<const float*>(value);
    if (type == self->second->map(LV2_ATOM__Double) && size == sizeof(double))
        number = static_cast<float>(*static_cast<const double*>(value));
    if (type == self->second->map(LV2_ATOM__Int) && size == sizeof(int32_t))
        number = static_cast<float>(*static_cast<const int32_t*>(value));
    ASSERT_FALSE(std::isnan(number)) << symbol << ": a value of type " << self->second->unmap(type);
    for (const P p : P::allCases())
        if (p.identifier() == symbol) self->first->control(p) = number;
}
}  // namespace

TEST_F(LV2Bundle, AStateSavedToAFileRestoresIntoAFreshInstance) {
    auto first = make();
    ASSERT_TRUE(*first);
    first->setSound(20);
    first->set(P::mainVolume, 0.5f);
    first->set(P::layer2Volume, 0);
    first->setOffline(true);
    // One run before the note, so that the unit has taken the ports' values when the state is
    // saved.
    first->render(4096, 4096);
    const auto before = first->render(16384, 4096, kNote69);

    const fs::path folder = container.root / "lv2-state";
    std::pair<Instance*, URIDMap*> firstPorts{first.get(), &urids};
    // Takes the port values through portValue and the plug-in's own property through its state
    // interface; both must survive the way through the file.
    LilvState* saved = lilv_state_new_from_instance(plugin, first->get(), &urids.mapFeature, nullptr, nullptr, nullptr,
                                                    folder.c_str(), portValue, &firstPorts, 0, nullptr);
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(lilv_state_save(world, &urids.mapFeature, &urids.unmapFeature, saved, nullptr, folder.c_str(),
                              "state.ttl"),
              0);
    lilv_state_free(saved);

    auto second = make();
    ASSERT_TRUE(*second);
    LilvState* loaded = lilv_state_new_from_file(world, &urids.mapFeature, nullptr, (folder / "state.ttl").c_str());
    ASSERT_NE(loaded, nullptr);
    std::pair<Instance*, URIDMap*> secondPorts{second.get(), &urids};
    // Restores both halves: the property goes to the instance, the port values through
    // setPortValue into the second instance's controls.
    lilv_state_restore(loaded, second->get(), setPortValue, &secondPorts, 0, nullptr);
    lilv_state_free(loaded);
    // Exact equality is meant: the values must come back from the file's text without loss.
    for (const P p : P::allCases()) EXPECT_EQ(second->control(p), first->control(p)) << p.identifier();

    second->setOffline(true);
    second->render(4096, 4096);
    const auto after = second->render(16384, 4096, kNote69);
    // Two instances are compared by level and pitch rather than sample by sample; 0.1 dB is a
    // difference of about 1 %.
    EXPECT_NEAR(dB(rmsOf(after, 4096)), dB(rmsOf(before, 4096)), 0.1);
    EXPECT_NEAR(pitchNear(after, 8192, 2048, InstrumentAssets::kHigh),
                pitchNear(before, 8192, 2048, InstrumentAssets::kHigh), 0.5);
}

namespace {
// A state with a single property, absent or of a chosen type and content, from which the tests
// feed the plug-in what no proper save would produce.
struct StoredProperty {
    bool present;
    const char* type;
    std::string bytes;
    URIDMap* urids;
};
const void* retrieveStored(LV2_State_Handle handle, uint32_t, size_t* size, uint32_t* type, uint32_t* flags) {
    auto* stored = static_cast<StoredProperty*>(handle);
    // A null result is how a host says that the property is not there.
    if (!stored->present) return nullptr;
    *size = stored->bytes.size() + 1;
    *type = stored->urids->map(stored->type);
    *flags = LV2_STATE_IS_POD;
    // The pointer leads into the stored text, so the property must live until the restore returns.
    // The size reported above counts the terminating zero.
    return stored->bytes.c_str();
}
}  // namespace

TEST_F(LV2Bundle, AMissingOrDamagedStateKeepsTheSound) {
    auto instance = make();
    ASSERT_TRUE(*instance);
    instance->setSound(20);
    instance->setOffline(true);
    instance->render(4096, 4096);
    const auto* state = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance->get(), LV2_STATE__interface));
    ASSERT_NE(state, nullptr);
    struct Case {
        const char* what;
        StoredProperty property;
        LV2_State_Status status;
    };
    // Each kind of damage has its own status: no property, a text that cannot be used, or a value
    // that is not a string.
    const std::vector<Case> cases{
        {"missing", {false, LV2_ATOM__String, "", &urids}, LV2_STATE_ERR_NO_PROPERTY},
        {"not JSON", {true, LV2_ATOM__String, "{\"appStatePreset\": ", &urids}, LV2_STATE_ERR_UNKNOWN},
        {"no object", {true, LV2_ATOM__String, "[1, 2]", &urids}, LV2_STATE_ERR_UNKNOWN},
        {"another type", {true, LV2_ATOM__Int, "{}", &urids}, LV2_STATE_ERR_BAD_TYPE},
    };
    // Copied, because the handle passed to the retrieve function is a pointer to non-const data.
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(state->restore(lilv_instance_get_handle(instance->get()), retrieveStored, &c.property, 0, nullptr),
                  c.status);
        // Sound 20 was set before, and its high pitch must still be heard after each refusal.
        const auto out = instance->render(8192, 4096, kNote69);
        EXPECT_NEAR(pitchNear(out, 4096, 2048, InstrumentAssets::kHigh), InstrumentAssets::kHigh, 2);
        // Releases the note, so that the next case is not measured over one still held.
        instance->render(8192, 4096, {{0, 0x80, 69, 0}});
    }
    // An empty state is a valid one: every parameter at its default.
    StoredProperty empty{true, LV2_ATOM__String, "{}", &urids};
    EXPECT_EQ(state->restore(lilv_instance_get_handle(instance->get()), retrieveStored, &empty, 0, nullptr),
              LV2_STATE_SUCCESS);
}

TEST_F(LV2Bundle, RunAllocatesNothingAtAnyBlockLength) {
    auto instance = make(44100, 8192);
    ASSERT_TRUE(*instance);
    instance->render(8192, 4096, kNote69);  // the first sounds and buffers are in place
    // Six kinds of work at once: notes on and off, modulation, pitch bend, pedal and program
    // change. In the run of one frame only the event at frame 0 is delivered.
    const std::vector<MIDI> busy{{0, 0x90, 72, 90},  {10, 0xB0, 1, 64},  {20, 0xE0, 0, 80},
                                 {30, 0xB0, 64, 127}, {40, 0x80, 72, 0}, {50, 0xC0, 3, 0}};
    std::size_t allocations = 0;
    for (const std::uint32_t block : {1u, 64u, 256u, 5000u, 8192u}) {
        // The values differ between the first block lengths, so runs that apply a parameter change
        // are counted too.
        instance->set(P::filterCutoff, block == 1 ? 0.3f : 0.6f);
        instance->set(P::layer1Volume, block == 64 ? 0.2f : 0.5f);
        // Made after the ports are set and directly before the runs, so that only the two calls of
        // runOnce count.
        AllocationCounter counter;
        instance->runOnce(block, busy);
        instance->runOnce(block, {});
        allocations += counter.count();
    }
    EXPECT_EQ(allocations, 0u);
    // The counter sees what the module allocates: saving a state does.
    const auto* state = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance->get(), LV2_STATE__interface));
    AllocationCounter saving;
    state->save(lilv_instance_get_handle(instance->get()),
                [](LV2_State_Handle, uint32_t, const void*, size_t, uint32_t, uint32_t) { return LV2_STATE_SUCCESS; },
                nullptr, 0, nullptr);
    EXPECT_GT(saving.count(), 0u);
}

TEST_F(LV2Bundle, AFactoryPresetSetsThePortsAndBecomesTheCurrentPreset) {
    // The second preset of the first bank; its name and uid are checked against the saved state at
    // the end.
    const PresetBank bank = factoryBankTable().front();
    const InstrumentPreset& preset = bank.presets.at(1);
    const LilvNode* presetURI = uri((std::string(kPresetPrefix) + preset.uid).c_str());
    // As hosts do: a preset's description is read when it is asked for.
    lilv_world_load_resource(world, presetURI);
    LilvState* state = lilv_state_new_from_world(world, &urids.mapFeature, presetURI);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(std::string(lilv_state_get_label(state)), bank.name + ": " + preset.name);
    auto instance = make();
    ASSERT_TRUE(*instance);
    std::pair<Instance*, URIDMap*> ports{instance.get(), &urids};
    // Fills the ports through setPortValue and gives the plug-in the preset's state property, as a
    // host does when the user picks a preset.
    lilv_state_restore(state, instance->get(), setPortValue, &ports, 0, nullptr);
    lilv_state_free(state);
    // The preset names its parameters with the "tessaline" prefix while the ports use the bare
    // identifier, so the prefix is added before comparing.
    for (const auto& pair : preset.parameterValues)
        for (const P p : P::allCases()) {
            if ("tessaline" + p.identifier() == pair->identifier()) {
                EXPECT_FLOAT_EQ(instance->control(p), pair->value()) << p.identifier();
            }
        }

    // The unit took the whole preset: its state names it as the current one.
    const auto json = savedState(*instance);
    // Looking up a value by path needs an object, so anything else stops the test here.
    ASSERT_TRUE(json.is_object());
    EXPECT_EQ(json.value("/lastLoadedPreset/name"_json_pointer, std::string()), preset.name);
    EXPECT_EQ(json.value("/lastLoadedPreset/uid"_json_pointer, std::string()), preset.uid);
}

TEST_F(LV2Bundle, AHostItCannotServeGetsNoInstance) {
    LV2_Feature map{LV2_URID__map, &urids.mapFeature};
    const LV2_Feature* withMap[] = {&map, nullptr};
    const LV2_Feature* none[] = {nullptr};
    struct Case {
        const char* what;
        double rate;
        const LV2_Feature* const* features;
    };
    // The feature list of the first case holds just its closing null; the second offers the map
    // but a rate of 0. Both must give a null instance rather than one that fails later.
    for (const Case& c : {Case{"no urid:map", 44100, none}, Case{"no sample rate", 0, withMap}}) {
        SCOPED_TRACE(c.what);
        LilvInstance* instance = lilv_plugin_instantiate(plugin, c.rate, c.features);
        EXPECT_EQ(instance, nullptr);
        if (instance) lilv_instance_free(instance);
    }
}

// Sound 5 is in no database. Whatever the unit picked when it was made and whatever played before,
// an unknown sound plays the database's first one (2, the low sine), from the first note on; the
// state says so, and the host's log says which.
TEST_F(LV2Bundle, AnUnknownSoundPlaysTheFirstInstalledOneAndTheStateSaysSo) {
    // Repeated four times with a fresh instance and log, because a choice that depended on chance
    // or on an earlier instance might pass once.
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        HostLog log;
        log.urids = &urids;
        auto instance = make(44100, 8192, 5, &log.feature);
        ASSERT_TRUE(*instance);
        const auto first = instance->renderSeconds(0.3, kNote69);
        EXPECT_NEAR(pitchNear(first, first.size() / 2, 4096, InstrumentAssets::kLow), InstrumentAssets::kLow, 1);
        const auto state = savedState(*instance);
        // The state holds the sound that plays, 2, and not the 5 that the port still asks for.
        EXPECT_EQ(stateValue(state, P::layer1Sound), 2);
        EXPECT_EQ(stateValue(state, P::layer2Sound), 2);
        const std::string said = log.texts[LV2_LOG__Error];
        EXPECT_NE(said.find("layer 1 sound 5 is not installed; it plays sound 2 (Low Sine) instead"), std::string::npos)
            << said;
        EXPECT_NE(said.find("layer 2 sound 5 is not installed; it plays sound 2 (Low Sine) instead"), std::string::npos);
        instance->renderSeconds(0.5, {{0, 0x80, 69, 0}});

        // After a known sound, the unknown one plays the fall-back again, not what played last.
        instance->setOffline(true);
        instance->setSound(20);
        const auto high = instance->render(8192, 4096, kNote69);
        EXPECT_NEAR(pitchNear(high, 4096, 2048, InstrumentAssets::kHigh), InstrumentAssets::kHigh, 2);
        // Eight blocks, 32768 frames or about 0.74 seconds, for the high note to fade before the
        // next pitch is measured.
        instance->render(4096 * 8, 4096, {{0, 0x80, 69, 0}});
        instance->setSound(5);
        const auto fallen = instance->render(8192, 4096, kNote69);
        EXPECT_NEAR(pitchNear(fallen, 4096, 2048, InstrumentAssets::kLow), InstrumentAssets::kLow, 1);
        EXPECT_EQ(stateValue(savedState(*instance), P::layer1Sound), 2);
    }
}

// A value past a port's declared range renders as the range's end: nothing louder than the loudest,
// no transposition past an octave, no release longer than the longest.
TEST_F(LV2Bundle, ControlValuesOutsideTheirRangeAreClamped) {
    struct Case {
        BaseParameter parameter;
        float outside, end;
    };
    const std::vector<Case> cases{
        {P::mainVolume, 5, 1}, {P::mainVolume, -3, 0}, {P::layer1Volume, 4, 1},
        {P::layer1Semi, 5, 1}, {P::layer1Semi, -2, 0}, {P::release, 9, 1},
    };
    // Renders one setting from a new instance, so nothing carries over between cases. The second
    // layer is muted, which leaves the first layer's settings to decide the signal. The note is
    // held for 16384 frames and released for 8192, so a difference in the release shows as well.
    auto renderWith = [&](BaseParameter p, float value) {
        auto instance = make();
        instance->setOffline(true);
        instance->set(P::layer2Volume, 0);
        instance->set(p, value);
        instance->render(4096, 4096);
        auto out = instance->render(16384, 4096, kNote69);
        const auto released = instance->render(8192, 4096, {{0, 0x80, 69, 0}});
        out.insert(out.end(), released.begin(), released.end());
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter.identifier() + " = " + std::to_string(c.outside));
        // The same render with the range's end is the reference: a main volume of 5 must sound
        // like 1, and one of -3 like 0.
        const auto expected = renderWith(c.parameter, c.end);
        const auto got = renderWith(c.parameter, c.outside);
        ASSERT_EQ(got.size(), expected.size());
        double worst = 0;
        for (std::size_t i = 0; i < got.size(); ++i) worst = std::max(worst, double(std::fabs(got[i] - expected[i])));
        EXPECT_LT(dB(worst), -60) << "level " << dB(rmsOf(got, 8192, 16384)) << " dB against "
                                  << dB(rmsOf(expected, 8192, 16384)) << " dB";
    }
}

// A plug-in never writes to its host's standard output: its start-up block and its traces of a
// restored state reach the host's log, or standard error when the host offers none.
TEST_F(LV2Bundle, TextsGoToTheHostsLogOrStandardErrorNeverStandardOutput) {
    const PresetBank bank = factoryBankTable().front();
    const LilvNode* presetURI = uri((std::string(kPresetPrefix) + bank.presets.at(0).uid).c_str());
    lilv_world_load_resource(world, presetURI);
    const std::vector<std::string> texts{"deboog: inited conductor ", "Tessaline_AU (", "State Preset tessaline"};
    for (const bool offered : {true, false}) {
        SCOPED_TRACE(offered ? "with a log" : "without a log");
        HostLog log;
        log.urids = &urids;
        // Both streams are caught, and the instance lives in an inner scope, so texts written
        // while it is destroyed are caught too.
        StreamCapture out(1), err(2);
        {
            auto instance = make(44100, 8192, 2, offered ? &log.feature : nullptr);
            ASSERT_TRUE(*instance);
            LilvState* state = lilv_state_new_from_world(world, &urids.mapFeature, presetURI);
            ASSERT_NE(state, nullptr);
            std::pair<Instance*, URIDMap*> ports{instance.get(), &urids};
            lilv_state_restore(state, instance->get(), setPortValue, &ports, 0, nullptr);
            lilv_state_free(state);
            instance->renderSeconds(0.1, kNote69);
        }
        // Reading the captures also gives the streams back, before the checks below print
        // anything.
        const std::string printed = out.text(), logged = offered ? log.all() : err.text();
        EXPECT_EQ(printed, "");
        for (const auto& text : texts) EXPECT_NE(logged.find(text), std::string::npos) << text << " in\n" << logged;
        // With a log, the trace of the restored state must also arrive as a note, not as an error.
        if (offered) EXPECT_EQ(log.texts[LV2_LOG__Note].find("State Preset tessaline") != std::string::npos, true);
    }
}

namespace {
// A state whose snapshot holds `value(p)` (JSON text) for every parameter it gives text for.
std::string stateWith(const std::function<std::string(BaseParameter)>& value) {
    // Builds the text by hand instead of through a JSON library, so that a case can hold numbers
    // such as 1e308 exactly as written.
    std::string entries;
    for (const P p : P::allCases()) {
        const std::string v = value(p);
        // An empty text leaves the parameter out of the state, which must then give it its
        // default.
        if (v.empty()) continue;
        entries += (entries.empty() ? "" : ", ") + std::string("{\"identifier\": \"tessaline") + p.identifier() +
                   "\", \"value\": " + v + "}";
    }
    return "{\"appStatePreset\": {\"name\": \"savedState\", \"parameterValues\": [" + entries + "]}}";
}
// Nine significant digits are enough to read back the same float: 0.1f becomes 0.100000001.
std::string number(float x) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", double(x));
    return text;
}

LV2_State_Status restoreText(LilvInstance* instance, const std::string& json, URIDMap& urids) {
    const auto* iface = static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(instance, LV2_STATE__interface));
    // The property lives on this stack frame, which is long enough because the restore reads it
    // before it returns.
    StoredProperty property{true, LV2_ATOM__String, json, &urids};
    return iface->restore(lilv_instance_get_handle(instance), retrieveStored, &property, 0, nullptr);
}

float peakOf(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    float peak = 0;
    // One sample that is not finite makes the result infinite, and it stays so. Without the test a
    // NaN would go unnoticed, since std::max keeps the old peak when compared with it.
    for (std::size_t i = from; i < std::min(to, x.size()); ++i)
        peak = std::isfinite(x[i]) ? std::max(peak, std::fabs(x[i])) : INFINITY;
    return peak;
}
}  // namespace

// A state's value takes the parameter table's range, as a port's does; one that is no number
// keeps the parameter's default. Either way the state saves the value that plays.
TEST_F(LV2Bundle, StateValuesAreClampedToTheParameterTable) {
    struct Case {
        const char* what;
        std::string text;                  // the value in the state, for the parameters named
        std::optional<BaseParameter> only;  // else every parameter
        std::function<float(BaseParameter)> expected;
    };
    // An uninstalled sound (0, 10000) plays and saves as the first installed one.
    auto played = [](BaseParameter p, float v) { return portRange(p).isSound && v != 2 && v != 20 ? 2.0f : v; };
    // JSON has no NaN, so that case holds a string where a number belongs. The value 1e308 fits a
    // double but not a float, so it must be clamped and not become infinite on the way.
    const std::vector<Case> cases{
        {"1e30", "1e30", {}, [](BaseParameter p) { return portRange(p).maximum; }},
        {"-1e30", "-1e30", {}, [](BaseParameter p) { return portRange(p).minimum; }},
        {"NaN", "\"nan\"", {}, [](BaseParameter p) { return p.defaultNormalizedValue(); }},
        {"1e308", "1e308", {}, [](BaseParameter p) { return portRange(p).maximum; }},
        {"-1e308", "-1e308", {}, [](BaseParameter p) { return portRange(p).minimum; }},
        {"volume 3", "3", P::mainVolume, [](BaseParameter p) { return p == P::mainVolume ? 1.0f : p.defaultNormalizedValue(); }},
    };
    // Restores into a new instance, renders a held and a released note, and saves again, so that
    // the sound and the saved values can be checked against the same restore.
    auto renderAfter = [&](const std::string& state) {
        auto instance = make();
        EXPECT_EQ(restoreText(instance->get(), state, urids), LV2_STATE_SUCCESS);
        instance->setOffline(true);
        instance->render(4096, 4096);
        auto out = instance->render(16384, 4096, kNote69);
        const auto released = instance->render(8192, 4096, {{0, 0x80, 69, 0}});
        out.insert(out.end(), released.begin(), released.end());
        return std::pair{out, savedState(*instance)};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case that names a parameter writes that one alone; the others are missing from the
        // state.
        const auto [got, saved] = renderAfter(stateWith([&](BaseParameter p) {
            return !c.only || p == *c.only ? c.text : std::string();
        }));
        int wrong = 0;
        for (const P p : P::allCases())
            if (stateValue(saved, p) != played(p, c.expected(p))) {
                // Counts on instead of stopping, so one run lists each parameter that came back
                // wrong.
                ++wrong;
                ADD_FAILURE() << p.identifier() << " saved as " << stateValue(saved, p) << ", not "
                              << played(p, c.expected(p));
            }
        EXPECT_EQ(wrong, 0) << "of " << P::count << " parameters";
        // The reference is restored from a state that already holds the expected values, so both
        // renders take the same path and differ only in the clamping. For 1e30 it holds 10000 for
        // the sounds and 1 for the normalized parameters.
        const auto [expected, unused] = renderAfter(stateWith([&](BaseParameter p) { return number(c.expected(p)); }));
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_TRUE(std::isfinite(peakOf(got))) << "non-finite output";
        double worst = 0;
        for (std::size_t i = 0; i < got.size(); ++i) worst = std::max(worst, double(std::fabs(got[i] - expected[i])));
        EXPECT_LT(dB(worst), -60) << "level " << dB(rmsOf(got, 8192, 16384)) << " dB against "
                                  << dB(rmsOf(expected, 8192, 16384)) << " dB; peak " << dB(peakOf(got)) << " dBFS";
    }
}

// Nested past any state of ours, a state is refused before it is copied, also on a thread with
// a small stack, and the sound stays.
TEST_F(LV2Bundle, ADeeplyNestedStateIsRefusedOnASmallStack) {
    auto instance = make();
    ASSERT_TRUE(*instance);
    // Sound 20 gives the pitch that must survive the refused state.
    instance->setSound(20);
    instance->setOffline(true);
    instance->render(4096, 4096);
    // With a stack of 1 MiB, 100000 levels leave about 10 bytes for each, so code that called
    // itself once per level could not finish.
    const std::size_t depth = 100000;
    std::string deep = "{\"appStatePreset\": ";
    for (std::size_t i = 0; i < depth; ++i) deep += "{\"a\": ";
    deep += "1";
    // One brace more than the depth, for the outermost object: the text is well formed, so its
    // nesting is what gets it refused.
    deep.append(depth + 1, '}');
    struct Call {
        LilvInstance* instance;
        const std::string* text;
        URIDMap* urids;
        // Starts as success, so a call that never stored its result would fail the check below.
        LV2_State_Status status = LV2_STATE_SUCCESS;
    } call{instance->get(), &deep, &urids};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 1 << 20);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes,
                             [](void* data) -> void* {
                                 auto* c = static_cast<Call*>(data);
                                 c->status = restoreText(c->instance, *c->text, *c->urids);
                                 return nullptr;
                             },
                             &call),
              0);
    // The join comes before the status is read and before the text and the instance, which the
    // thread uses by pointer, can go away.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(call.status, LV2_STATE_ERR_UNKNOWN);
    const auto out = instance->render(8192, 4096, kNote69);
    EXPECT_NEAR(pitchNear(out, 4096, 2048, InstrumentAssets::kHigh), InstrumentAssets::kHigh, 2);
}

// An activation after a deactivation starts the instance afresh: the note held when it was
// deactivated and the reverb's and the delay's tails are gone, and a new note then plays as in a
// new instance (the effects' oscillators may stand elsewhere in their cycles).
TEST_F(LV2Bundle, ActivationAfterADeactivationStartsAfresh) {
    for (const double rate : {44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        // Both instances are built by the same steps, so they differ only in what was played
        // before.
        auto withEffects = [&] {
            auto instance = make(rate);
            instance->set(P::verbEnable, 1);
            instance->set(P::delayEnable, 1);
            instance->set(P::tremoloDepth, 0.5f);
            instance->set(P::autopanAmount, 0.5f);
            instance->set(P::release, 0.7f);
            instance->setOffline(true);
            instance->settle();
            return instance;
        };
        auto used = withEffects();
        const auto held = used->render(22050, 512, kNote69);
        ASSERT_GT(rmsOf(held, 11025), 0.01f);
        // No wait in between and the note not released: the deactivation and the new activation
        // alone must clear it, with the tails of the reverb and the delay.
        lilv_instance_deactivate(used->get());
        lilv_instance_activate(used->get());
        used->settle();
        auto fresh = withEffects();
        // Frame 22016 is 43 blocks of 512, so the new note starts exactly on a block's border and
        // the silence before it fills whole blocks.
        const std::vector<MIDI> later{{22016, 0x90, 69, 100}};
        const auto got = used->renderStereo(44100, 512, later);
        const auto expected = fresh->renderStereo(44100, 512, later);
        // The limit of -120 dB is a peak of 0.000001 in either channel over nearly half a second,
        // where a remaining tail would show.
        EXPECT_LT(dB(std::max(peakOf(got.first, 0, 22016), peakOf(got.second, 0, 22016))), -120)
            << "before the new note";
        auto power = [](const std::pair<std::vector<float>, std::vector<float>>& x) {
            // The two channels are combined, because the auto-panner moves the sound between them
            // and may stand elsewhere in its cycle; the sum is steadier than either side.
            return std::hypot(rmsOf(x.first, 22016), rmsOf(x.second, 22016));
        };
        EXPECT_NEAR(dB(power(got)), dB(power(expected)), 1.0);
        EXPECT_NEAR(pitchNear(got.first, 33075, 4096, InstrumentAssets::kLow, rate), InstrumentAssets::kLow, 1);
    }
}

// A render that starts at once plays the instance's values from the first frame: both layers
// centred, the tremolo and the auto-panner at rest, nothing gliding from the values the effects
// were made with.
TEST_F(LV2Bundle, ARenderFromInstantiationIsCentred) {
    for (const double rate : {44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        // The panner and the tremolo are set to 0 when the instance is made; this checks that no
        // trace of their earlier values is heard.
        auto instance = make(rate);
        ASSERT_TRUE(*instance);
        const auto [left, right] = instance->renderStereo(16384, 256, kNote69);
        double worst = 0;
        // Compares the channels in 15 windows of 1024 frames, leaving out the first 1024. The
        // worst window counts, so a short drift to one side is not averaged away; 0.05 dB is about
        // 0.6 %.
        for (std::size_t at = 1024; at + 1024 <= left.size(); at += 1024)
            worst = std::max(worst, std::fabs(dB(rmsOf(left, at, at + 1024)) - dB(rmsOf(right, at, at + 1024))));
        EXPECT_LT(worst, 0.05) << "dB between the channels";
        EXPECT_GT(rmsOf(left, 8192), 0.01f);
    }
}

// A state restored before the ports are connected (jalv -l on a state without port values) plays
// and stays until the host moves a port: the ports' first values do not replace it.
TEST_F(LV2Bundle, AStateRestoredBeforeThePortsAreConnectedHolds) {
    LV2_State_Status status = LV2_STATE_ERR_UNKNOWN;
    // Gives both layers sound 20 and a volume of 0.5, and leaves the rest out. These differ from
    // what the ports will hold, so it shows which of the two won.
    const std::string state = stateWith([](BaseParameter p) {
        if (portRange(p).isSound) return std::string("20");
        return p == P::mainVolume ? std::string("0.5") : std::string();
    });
    // The restore runs between instantiation and the first connected port. The constructor then
    // connects the ports with sound 2 and makes a run, which must not undo the state.
    auto instance = make(44100, 8192, 2, nullptr, [&](LilvInstance* i) { status = restoreText(i, state, urids); });
    ASSERT_TRUE(*instance);
    EXPECT_EQ(status, LV2_STATE_SUCCESS);
    instance->setOffline(true);
    const auto saved = savedState(*instance);
    EXPECT_EQ(stateValue(saved, P::layer1Sound), 20);
    EXPECT_EQ(stateValue(saved, P::layer2Sound), 20);
    EXPECT_EQ(stateValue(saved, P::mainVolume), 0.5f);
    const auto out = instance->render(8192, 4096, kNote69);
    EXPECT_NEAR(pitchNear(out, 4096, 2048, InstrumentAssets::kHigh), InstrumentAssets::kHigh, 2);
    // The host's move wins.
    instance->set(P::mainVolume, 0.25f);
    // A run is needed for the plug-in to see the moved port; the saved state must then hold 0.25
    // and no longer the restored 0.5.
    instance->render(4096, 4096);
    EXPECT_EQ(stateValue(savedState(*instance), P::mainVolume), 0.25f);
}

// A host that frees its instances from its own static destructors frees them after the module's
// statics are gone: that is safe. Run in a process of its own, which frees an instance at exit.
TEST(LV2ModuleAtExit, AnInstanceFreedAfterTheModulesStaticsEndsCleanly) {
    // This test runs twice, in two roles chosen by the environment variable: the parent starts the
    // same program again, and the child leaves an instance to be freed at its exit. The pointer is
    // static because an exit handler takes no argument.
    static LilvInstance* kept = nullptr;
    if (std::getenv("TESSALINE_TEST_FREE_AT_EXIT")) {
        // Registered before the module is loaded: it runs after the module's statics are destroyed.
        std::atexit([] {
            if (kept) lilv_instance_free(kept);
        });
        setenv("LV2_PATH", BRINDLE_BINARY_DIR "/lv2:/usr/lib/lv2", 1);
        // Made after the handler is registered: exit handlers run in reverse order, so what the
        // loaded module registers for its own statics runs before it.
        LilvWorld* world = lilv_world_new();  // lives to the end, as the host's
        lilv_world_load_all(world);
        LilvNode* uri = lilv_new_uri(world, kPluginURI);
        const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        lilv_node_free(uri);
        ASSERT_NE(plugin, nullptr);
        // Made with new and never deleted, because the map must still be there when the exit
        // handler frees the instance.
        static URIDMap* const urids = new URIDMap;  // outlives the instance, as the host's
        static LV2_Feature map{LV2_URID__map, &urids->mapFeature};
        static const LV2_Feature* features[] = {&map, nullptr};
        kept = lilv_plugin_instantiate(plugin, 44100, features);
        ASSERT_NE(kept, nullptr);
        lilv_instance_activate(kept);
        // Runs with no port connected, which the plug-in must bear; the run puts the instance to
        // use before the exit.
        lilv_instance_run(kept, 256);
        lilv_instance_deactivate(kept);
        // Returns with the instance still alive. The rest of the check happens after the test, as
        // the process ends.
        return;
    }
    InstrumentAssets assets;
    ContainerFixture container;
    // Set only around the spawn: the child gets it through the environment passed to it, and the
    // parent removes it again at once.
    setenv("TESSALINE_TEST_FREE_AT_EXIT", "1", 1);
    // Keeps the child to this one test, so that its exit status speaks for nothing else.
    const std::string filter = "--gtest_filter=LV2ModuleAtExit.*";
    char* argv[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(filter.c_str()), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ);
    unsetenv("TESSALINE_TEST_FREE_AT_EXIT");
    ASSERT_EQ(spawned, 0);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls instead of blocking, so that a child that hangs at exit is noticed after 60 seconds;
    // it is then killed and waited for, which leaves no zombie process.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the process hung at its exit";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A crash while the instance is freed ends the child by a signal, and a failed assertion in it
    // gives a status other than 0; the message tells the two apart.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                : "exit status " + std::to_string(WEXITSTATUS(status)));
}
