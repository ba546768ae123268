/*
 * Checks the instrument node from both ends. A fake music device, registered as a component,
 * records the MIDI bytes that reach its render block, so the tests can compare what went into the
 * node with what came out. A second check hosts a real LV2 synthesizer and measures the pitch it
 * plays.
 */
#include "brindle/hosting/BRAudioUnitInstrument.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "brindle/internals/BRSettings.hpp"
#include "brindle/midi/testing/MIDIDestinationSender.hpp"
#include "brindle/midi/testing/RecordingMIDIListener.hpp"
#include "platform/audiotoolbox/AULV2AudioUnit.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/testing/LV2TestFolder.hpp"

namespace {
using Bytes = std::vector<std::uint8_t>;
constexpr AudioComponentDescription kDevice{kAudioUnitType_MusicDevice, 0x72656364 /*recd*/, 0x54657374 /*Test*/, 0, 0};

// A music device that keeps the MIDI bytes of each render.
class RecordingDevice : public AUAudioUnit {
public:
    RecordingDevice(const AudioComponentDescription& d, AudioComponentInstantiationOptions o) : AUAudioUnit(d, o) {
        outputs_ = std::make_shared<AUAudioUnitBusArray>(
            this, AUAudioUnitBusType::Output, std::vector{AUAudioUnitBus::create(AVAudioFormat::standard(44100, 2))});
    }
    std::shared_ptr<AUAudioUnitBusArray> outputBusses() override { return outputs_; }
    AUInternalRenderBlock internalRenderBlock() override {
        return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount, NSInteger, AudioBufferList*,
                      const AURenderEvent* events, const AURenderPullInputBlock&) {
            // Render events form a linked list through `head.next`. Only MIDI events are kept, in
            // list order, each copied to its own length because the event memory belongs to the
            // renderer.
            for (auto* e = events; e; e = e->head.next)
                if (e->head.eventType == AURenderEventMIDI)
                    seen.push_back(Bytes(e->MIDI.data, e->MIDI.data + e->MIDI.length));
            return noErr;
        };
    }
    std::vector<Bytes> seen;

private:
    std::shared_ptr<AUAudioUnitBusArray> outputs_;
};

// The bytes the unit got since the last call.
std::vector<Bytes> rendered(AUAudioUnit& unit) {
    auto out = AudioBufferListCreate(2, 64 * sizeof(float));
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp ts{};
    // The unit hands over its scheduled MIDI during a render, so one 64-frame pass is needed
    // before `seen` can be read.
    unit.renderBlock()(&flags, &ts, 64, 0, out.get(), nullptr);
    auto& device = static_cast<RecordingDevice&>(unit);
    // Empties the record as it returns it, so each comparison sees only the calls made since the
    // one before.
    return std::exchange(device.seen, {});
}

class BRAudioUnitInstrumentTest : public MIDIServerFixture {
protected:
    // The order matters: the class must be registered before its description can be instantiated,
    // and render resources must be allocated before `renderBlock` is called.
    void SetUp() override {
        MIDIServerFixture::SetUp();
        AUAudioUnit::registerSubclass<RecordingDevice>(kDevice, "Tester: Recorder", 1);
        unit = AUAudioUnit::instantiate(kDevice);
        unit->allocateRenderResources();
        node = BRPolyphonicNode::make<BRAudioUnitInstrument>(std::make_shared<AVAudioUnitMIDIInstrument>(unit));
    }
    std::shared_ptr<AUAudioUnit> unit;
    std::shared_ptr<BRAudioUnitInstrument> node;
};

// The highest peak of the spectrum below 2 kHz, by a plain DFT scan in 1 Hz steps.
double dominantFrequency(const std::vector<float>& x, double rate) {
    double best = 0, bestPower = 0;
    // The 4096 samples measured below span about 93 ms, which would put FFT bins some 10.8 Hz
    // apart. Stepping by 1 Hz places the peak finely enough for the 3 Hz tolerance. Silence gives
    // 0.
    for (double f = 50; f < 2000; f += 1) {
        double re = 0, im = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            re += x[i] * std::cos(2 * M_PI * f * i / rate);
            im += x[i] * std::sin(2 * M_PI * f * i / rate);
        }
        if (re * re + im * im > bestPower) bestPower = re * re + im * im, best = f;
    }
    return best;
}
}  // namespace

TEST_F(BRAudioUnitInstrumentTest, ForwardsCodeAndMIDIToTheUnit) {
    EXPECT_EQ(node->name(), "Recorder");
    EXPECT_EQ(node->avAudioUnit(), node->midiInstrument());
    node->play(60, 100, 3, 0.5);
    node->stop(64);
    node->stop(65, 2, 0);
    // The channel is the low half of the status byte: channel 3 makes 0x90 into 0x93. The
    // one-argument `stop` goes out on channel 0, and the 0.5 adjustment leaves no trace.
    EXPECT_EQ(rendered(*unit), (std::vector<Bytes>{{0x93, 60, 100}, {0x80, 64, 0}, {0x82, 65, 0}}));

    // Each message must come out as it went in, channel included. The pitch bend is joined and
    // split again on the way: 0x01 and 0x40 make 0x40 × 128 + 1 = 8193, which must yield the same
    // two bytes.
    const std::vector<std::pair<Bytes, Bytes>> midi = {
        {{0xB2, 7, 90}, {0xB2, 7, 90}},   {{0x91, 62, 80}, {0x91, 62, 80}}, {{0x81, 62, 0}, {0x81, 62, 0}},
        {{0xA1, 60, 30}, {0xA1, 60, 30}}, {{0xD1, 40}, {0xD1, 40}},         {{0xE2, 0x01, 0x40}, {0xE2, 0x01, 0x40}},
    };
    MIDIDestinationSender sender;
    for (const auto& [in, out] : midi) {
        sender.send(node->midiIn(), {in});
        EXPECT_EQ(rendered(*unit), std::vector<Bytes>{out}) << int(in[0]);
    }
}

TEST_F(BRAudioUnitInstrumentTest, WithoutAUnitEveryCallLogsAndSendsNothing) {
    node->setMidiInstrument(nullptr);
    // The logging switch is shared by the whole process, so its old value is put back after the
    // calls.
    const bool wasLogging = BRSettings::enableLogging();
    BRSettings::setEnableLogging(true);
    OSLogCapture capture;
    node->play(60, 100, 0, 0.0);
    node->stop(60);
    node->receivedMIDIController(7, 90, 2, 0, 0);
    node->receivedMIDIPitchWheel(8192, 0, 0, 0);
    BRSettings::setEnableLogging(wasLogging);
    const auto lines = capture.messages();
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& line : lines) EXPECT_NE(line.find("no midiInstrument exists"), std::string::npos) << line;
    // The device itself still exists through `unit`; it stays empty because the node no longer
    // refers to it.
    EXPECT_TRUE(rendered(*unit).empty());
}

TEST_F(BRAudioUnitInstrumentTest, HostedLV2InstrumentPlaysTheNotesPitch) {
    LV2TestFolder folder;
    folder.link("mda.lv2");
    // The plugin list has to be read again after the link is made, or the lookup below would not
    // find the new bundle.
    LV2PluginsRescan();
    const auto* info = LV2PluginsCurrent()->find("http://drobilla.net/plugins/mda/DX10");
    ASSERT_NE(info, nullptr);
    auto dx10 = AUAudioUnit::instantiate(info->description);
    auto instrument = BRPolyphonicNode::make<BRAudioUnitInstrument>(std::make_shared<AVAudioUnitMIDIInstrument>(dx10));
    EXPECT_EQ(instrument->name(), "MDA DX10");
    dx10->allocateRenderResources();
    auto render = [&](int cycles) {
        std::vector<float> left;
        auto out = AudioBufferListCreate(2);
        for (int k = 0; k < cycles; ++k) {
            // A null data pointer asks the unit to supply its own buffers. It is set again each
            // cycle because the render before has filled it in.
            for (UInt32 c = 0; c < 2; ++c) out->mBuffers[c] = {1, 0, nullptr};
            AudioUnitRenderActionFlags flags = 0;
            AudioTimeStamp ts{};
            ts.mSampleTime = k * 512.0;
            EXPECT_EQ(dx10->renderBlock()(&flags, &ts, 512, 0, out.get(), nullptr), noErr);
            left.insert(left.end(), AudioBufferListChannel(out.get(), 0), AudioBufferListChannel(out.get(), 0) + 512);
        }
        return left;
    };
    struct Case {
        bool fromMIDI;
        std::uint8_t note;
        double hz;
    };
    MIDIDestinationSender sender;
    // Both routes are tried, code and MIDI input. Note 57 lies twelve semitones below 69, hence
    // half of 440 Hz.
    for (const Case& c : {Case{false, 69, 440.0}, Case{true, 57, 220.0}}) {
        SCOPED_TRACE(c.hz);
        if (c.fromMIDI) sender.send(instrument->midiIn(), {{0x90, c.note, 100}});
        else instrument->play(c.note, 100, 0, 0.0);
        render(8);  // past the attack
        const auto sound = render(8);
        EXPECT_NEAR(dominantFrequency(sound, 44100), c.hz, 3.0);
        instrument->stop(c.note);
        // 40 cycles of 512 frames are about 0.46 s, time for the released note to fade before the
        // next is measured.
        render(40);
    }
}
