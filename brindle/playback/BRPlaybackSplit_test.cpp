// The players and the metronome give the same samples however a host splits its cycles, for a
// file at the graph's rate and at another.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>

#include <unistd.h>

#include "brindle/generators/BRMetronome.hpp"
#include "brindle/playback/BRAudioPlayer.hpp"
#include "brindle/playback/BRClipPlayer.hpp"
#include "brindle/playback/BRPlayer.hpp"
#include "brindle/testing/BRSplitInvariance.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/foundation/NSPathUtilities.hpp"

namespace {

// A stereo float file of a second and a half at the rate: a 441 Hz sine, and a ramp on the right.
// Written once per rate, removed at exit.
std::string toneFile(double rate) {
    // Deletes its file when destroyed, which for the static map below is at program exit. A
    // temporary copy of a filled entry would delete the file too early, so entries are built in
    // place and used by reference.
    struct Written {
        std::string path;
        ~Written() { std::filesystem::remove(path); }
    };
    static std::map<double, Written> files;
    // Creates an empty entry on first use of a rate; the empty path then shows that the file is
    // still to be written.
    auto& w = files[rate];
    if (!w.path.empty()) return w.path;
    // The process id keeps test processes running side by side from writing or removing each
    // other's file.
    w.path = NSTemporaryDirectory() + "split-tone-" + std::to_string(int(rate)) + "-" +
             std::to_string(::getpid()) + ".wav";
    AVAudioSettings settings{{AVFormatIDKey, std::int64_t{kAudioFormatLinearPCM}},
                             {AVSampleRateKey, rate},
                             {AVNumberOfChannelsKey, std::int64_t{2}},
                             {AVLinearPCMBitDepthKey, std::int64_t{32}},
                             {AVLinearPCMIsFloatKey, true}};
    auto out = AVAudioFile::forWriting(URL::fileURLWithPath(w.path), settings);
    // 66150 frames at 44100 and 72000 at 48000.
    const auto frames = static_cast<AVAudioFrameCount>(rate * 1.5);
    auto b = AVAudioPCMBuffer::create(out->processingFormat(), frames);
    for (AVAudioFrameCount i = 0; i < frames; ++i) {
        // At 44100 a 441 Hz cycle is exactly 100 frames, so the sine alone would hide a shift of
        // 100 frames. The ramp on the right differs from frame to frame and shows it.
        b->floatChannelData()[0][i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 441 * i / rate));
        b->floatChannelData()[1][i] = static_cast<float>(i) / frames;
    }
    // Writing takes as many frames as the buffer's length says, so the length is set first.
    b->setFrameLength(frames);
    out->write(*b);
    return w.path;
}

std::shared_ptr<BRAudioFile> toneAudioFile(double rate) {
    return BRAudioFile::forReading(URL::fileURLWithPath(toneFile(rate)));
}

BRSplitScene player(double fileRate, bool buffered) {
    // The file rate and the flag are captured by value, as the lambda is used after this function
    // has returned.
    return BRSplitGraphScene(
        [=] {
            auto p = BRPlayer::create(AVAudioFile::forReading(URL::fileURLWithPath(toneFile(fileRate))), false);
            // Sends the play through the in-memory buffer instead of a segment streamed from the
            // file.
            if (buffered) p->setBuffering(BRPlayer::BufferingType::always);
            return std::shared_ptr<BRNode>(p);
        },
        44100, 2, [](const std::shared_ptr<BRNode>& n) { std::static_pointer_cast<BRPlayer>(n)->play(); });
}

BRSplitScene audioPlayer(double fileRate) {
    return BRSplitGraphScene([=] { return std::shared_ptr<BRNode>(BRAudioPlayer::create(*toneAudioFile(fileRate))); },
                             44100, 2,
                             [](const std::shared_ptr<BRNode>& n) { std::static_pointer_cast<BRAudioPlayer>(n)->play(); });
}

BRSplitScene clipPlayer(double fileRate) {
    return BRSplitGraphScene(
        [=] {
            auto file = toneAudioFile(fileRate);
            // The first clip sounds from 0.05 to 0.25 s, the second from 0.3 to 0.45 s, starting
            // half a second into the file. Silence before, between and after them falls within the
            // 22050 frames, half a second.
            auto p = BRClipPlayer::create({std::make_shared<BRFileClip>(file, 0.05, 0, 0.2),
                                           std::make_shared<BRFileClip>(file, 0.3, 0.5, 0.15)});
            return std::shared_ptr<BRNode>(p);
        },
        44100, 2, [](const std::shared_ptr<BRNode>& n) { std::static_pointer_cast<BRClipPlayer>(n)->play(); });
}

BRSplitScene metronome() {
    return BRSplitGraphScene(
        [] {
            auto m = BRMetronome::create();
            // A beat each quarter second, 11025 frames at 44100, so several beats fall in the
            // stretch compared.
            m->setTempo(240);
            return std::shared_ptr<BRNode>(m);
        },
        44100, 2, [](const std::shared_ptr<BRNode>& n) { std::static_pointer_cast<BRMetronome>(n)->start(); });
}

// The graph runs at 44100 throughout. A file at that rate needs no rate conversion, while one at
// 48000 does, and a converter that carries state between cycles is where splitting could change
// samples.
std::vector<BRSplitCase> cases() {
    return {
        // The stream's ring holds 32768 frames: a single render call past that plays silence.
        {"PlayerStreamed", player(44100, false), 32768},
        {"PlayerStreamedFileAt48k", player(48000, false), 44100},
        {"PlayerBuffered", player(44100, true), 44100},
        {"PlayerBufferedFileAt48k", player(48000, true), 44100},
        {"AudioPlayer", audioPlayer(44100), 44100},
        {"AudioPlayerFileAt48k", audioPlayer(48000), 44100},
        {"ClipPlayer", clipPlayer(44100), 22050},
        {"ClipPlayerFileAt48k", clipPlayer(48000), 22050},
        {"Metronome", metronome(), 44100},
    };
}

class BRPlaybackSplit : public BRSplitInvariance {};
TEST_P(BRPlaybackSplit, RendersTheSameSamplesInAnyCycles) { BRExpectSplitInvariant(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Playback, BRPlaybackSplit, ::testing::ValuesIn(cases()), BRSplitCaseName);

}  // namespace
