/*
 * Checks the sampler from its endpoint down to the sound it makes. Some tests read the
 * destination's name and private property, one replaces the playing methods with a recorder to see
 * which messages get through, and the last renders audio and measures it. Tests that make a
 * sampler end by calling destroyEndpoint(), because the destination's block would otherwise keep
 * the sampler alive.
 */
#include "brindle/midi/BRMIDISampler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "brindle/audiofile/BRAudioFile.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/midi/BRMIDI.hpp"
#include "brindle/midi/EndpointInfo.hpp"
#include "brindle/midi/testing/MIDIDestinationSender.hpp"
#include "brindle/midi/testing/RecordingMIDIListener.hpp"
#include "brindle/samplers/testing/BRSamplerGraphRig.hpp"
#include "platform/foundation/UUID.hpp"

namespace {
using Calls = std::vector<std::string>;

std::int32_t integer(MIDIObjectRef object, const char* property) {
    // Starts at -1, so a read that leaves the value untouched cannot pass for the expected 1.
    std::int32_t value = -1;
    MIDIObjectGetIntegerProperty(object, property, &value);
    return value;
}

// Records what its destination hands on, instead of playing it.
class RecordingSampler : public BRMIDISampler {
public:
    // Stands in for create(), which would build a plain BRMIDISampler. The destination made here
    // is not marked private.
    static std::shared_ptr<RecordingSampler> make(const std::string& name) {
        std::shared_ptr<RecordingSampler> s(new RecordingSampler());
        s->enableMIDI(BRManager::midi()->client(), name);
        return s;
    }
    void play(std::uint8_t n, std::uint8_t v, std::uint8_t c) override { record("play", n, v, c); }
    void stop(std::uint8_t n, std::uint8_t c) override { record("stop", n, c); }
    void midiCC(std::uint8_t n, std::uint8_t v, std::uint8_t c) override { record("cc", n, v, c); }
    // Returns a copy made under the lock, since the destination's block may be recording on the
    // MIDI receive thread.
    Calls calls() {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }

private:
    // Appends each value as a decimal number: "cc" with 64, 127 and 3 becomes "cc 64 127 3".
    template <class... T>
    void record(std::string text, T... values) {
        ((text += " " + std::to_string(int(values))), ...);
        // The text is already complete, so the lock covers only the shared list.
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(text);
    }
    std::mutex mutex_;
    Calls calls_;
};

class BRMIDISamplerTest : public MIDIServerFixture {};
}  // namespace

TEST_F(BRMIDISamplerTest, MakesAPrivateDestinationNamedAsGivenOrMIDISampler) {
    auto plain = BRMIDISampler::create();
    auto named = BRMIDISampler::create("Pads");
    for (const auto& [sampler, name] : {std::pair{plain, "MIDI Sampler"}, std::pair{named, "Pads"}}) {
        ASSERT_NE(sampler->midiIn(), 0u);
        EXPECT_EQ(EndpointInfo::of(sampler->midiIn()).name, name);
        EXPECT_EQ(integer(sampler->midiIn(), kMIDIPropertyPrivate), 1);
        // Holds for "Pads" too: create() gives that name to the destination and leaves name()
        // alone.
        EXPECT_EQ(sampler->name(), "MIDI Sampler");
        EXPECT_EQ(sampler->samplerUnit()->engine(), BRManager::engine());
    }
    EXPECT_EQ(MIDIGetNumberOfDestinations(), 0u);  // private: not listed
    plain->destroyEndpoint();
    EXPECT_EQ(plain->midiIn(), 0u);
    // midiIn() is already 0, so this second call must be harmless.
    plain->destroyEndpoint();
    named->destroyEndpoint();
    plain->detach();
    named->detach();
}

TEST_F(BRMIDISamplerTest, TheAudioFilesMIDISamplerIsLoadedWithTheFile) {
    // The UUID keeps the file name from clashing with another run's in the temporary directory.
    auto file = BRAudioFile::createFileFromFloats({{0.5f, 0.25f}}, BRAudioFile::BaseDirectory::temp,
                                                  "midi-sampler-" + UUID().uuidString());
    auto reading = BRAudioFile::forReading(file->url());
    auto sampler = reading->midiSampler();
    ASSERT_TRUE(sampler);
    EXPECT_EQ(EndpointInfo::of(sampler->midiIn()).name, "MIDI Sampler");
    EXPECT_EQ(integer(sampler->midiIn(), kMIDIPropertyPrivate), 1);
    // Compares pointers: the sampler must hold the very object that made it, not another one
    // opened on the same file.
    EXPECT_EQ(sampler->audioFiles(), std::vector<std::shared_ptr<BRAudioFile>>{reading});
    sampler->destroyEndpoint();
    sampler->detach();
    std::filesystem::remove(file->url().path());
}

TEST_F(BRMIDISamplerTest, NotesAndControllersPlayEverythingElseIsIgnored) {
    auto sampler = RecordingSampler::make("Rec");
    MIDIDestinationSender sender;
    // The second message is a note-on with velocity 0 and so counts as a stop. Pitch bend, program
    // change and the key pressure 0xA0 leave no call. The last entry carries two messages, and its
    // 0x95 is a note-on for channel 5 with note 0x40, recorded as "play 64 1 5".
    sender.send(sampler->midiIn(), {{0x90, 0x3C, 0x64},
                                    {0x90, 0x3C, 0x00},
                                    {0x80, 0x3C, 0x40},
                                    {0xB3, 0x40, 0x7F},
                                    {0xE0, 0x00, 0x40},
                                    {0xC0, 0x05},
                                    {0xA0, 0x3C, 0x10, 0x95, 0x40, 0x01}});
    EXPECT_EQ(sampler->calls(), (Calls{"play 60 100 0", "stop 60 0", "stop 60 0", "cc 64 127 3", "play 64 1 5"}));
    // Called directly, past the decoder and handle(), since this method has a velocity check of
    // its own.
    sampler->receivedMIDINoteOn(60, 0, 0);
    EXPECT_EQ(sampler->calls().back(), "stop 60 0");
    sampler->destroyEndpoint();
}

TEST_F(BRMIDISamplerTest, MessagesAtItsDestinationPlayTheSampler) {
    BRSamplerGraphRig rig;
    auto file = BRAudioFile::createFileFromFloats({[] {
                                                      // At 44100 samples a second this is two seconds of a
                                                      // 440 Hz tone, longer than the renders below take in
                                                      // total.
                                                      std::vector<float> x(88200);
                                                      for (std::size_t i = 0; i < x.size(); ++i)
                                                          x[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * 440 * double(i) / 44100));
                                                      return x;
                                                  }()},
                                                  BRAudioFile::BaseDirectory::temp, "midi-sampler-" + UUID().uuidString());
    auto sampler = BRMIDISampler::create("Live");
    sampler->loadAudioFile(BRAudioFile::forReading(file->url()));
    MIDIDestinationSender sender;
    // A sine with peak 0.5 has an RMS of about 0.35, so 0.1 lies well between the tone and
    // silence.
    const auto sounding = [&] { return BRSamplerGraphRig::rms(rig.render(0.05), 1000) > 0.1f; };

    // The note must reach the unit even now, and is expected to be heard once the engine starts.
    sender.send(sampler->midiIn(), {{0x90, 0x3C, 0x64}});  // before the engine runs
    rig.start(sampler);
    EXPECT_TRUE(sounding());
    sender.send(sampler->midiIn(), {{0x80, 0x3C, 0x40}});
    EXPECT_FALSE(sounding());

    // The pedal on channel 3 holds its notes past their note-offs; pitch wheel and program
    // changes leave the note as it is.
    sender.send(sampler->midiIn(), {{0xB3, 0x40, 0x7F}, {0x93, 0x3C, 0x64}, {0x83, 0x3C, 0x40}, {0xE3, 0x7F, 0x7F}, {0xC3, 0x05}});
    const auto held = rig.render(0.1);
    EXPECT_GT(BRSamplerGraphRig::rms(held, 1000), 0.1f);
    // The wheel message 0x7F 0x7F is the full upward bend; a pitch still within 1 Hz of 440 shows
    // that it was not passed on.
    EXPECT_NEAR(BRSamplerGraphRig::frequency(held), 440, 1);
    // Controller 64 at 0 lifts the pedal. The note's own note-off came earlier, so the release
    // alone must silence it.
    sender.send(sampler->midiIn(), {{0xB3, 0x40, 0x00}});
    EXPECT_FALSE(sounding());

    sampler->destroyEndpoint();
    sampler->detach();
    std::filesystem::remove(file->url().path());
}
