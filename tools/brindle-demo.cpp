// The framework's demonstration program: shows what of the framework is built so far.
// Usage: brindle-demo [output folder]   (default: ./demo-output)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "brindle/generators/BRNoise.hpp"
#include "brindle/generators/BROscillator.hpp"
#include "brindle/generators/BROscillatorBank.hpp"
#include "brindle/generators/BRSTKModels.hpp"
#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRMixer.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "brindle/samplers/sampler/BRSampler.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/avfoundation/AVAudioSession.hpp"
#include "platform/device/AudioDeviceSelector.hpp"
#include "platform/device/RtAudioDevice.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/NumberText.hpp"
#include "platform/foundation/URL.hpp"

namespace {
// Pads the label to 42 columns; a longer one is not cut but pushes its value to the right.
void show(const std::string& name, const std::string& value) {
    std::printf("  %-42s %s\n", name.c_str(), value.c_str());
}

void showSettings() {
    std::puts("Settings defaults:");
    auto format = BRSettings::audioFormat();
    show("audioFormat", format->description());
    show("sampleRate", swiftDescription(BRSettings::sampleRate()));
    show("channelCount", swiftDescription(BRSettings::channelCount()));
    auto length = BRSettings::bufferLength();
    show("bufferLength (raw, samples, seconds)", swiftDescription(length.rawValue()) + ", " +
                                                     swiftDescription(length.samplesCount()) + ", " +
                                                     swiftDescription(length.duration()));
    show("rampDuration", swiftDescription(BRSettings::rampDuration()));
    show("computedSessionCategory", BRSettings::computedSessionCategory().description());
    show("computedSessionOptions", BRSettings::computedSessionOptions().description());
    std::puts("");
}

// A sine source for the demo graph (the framework's own oscillators come later).
class DemoSine : public AVAudioNode {
public:
    // The step is the phase advance per sample, in radians, at a fixed 44.1 kHz: 220 Hz gives 2 *
    // M_PI * 220 / 44100, about 0.0313. Played at another rate the tone would change pitch, which
    // is why chooseDevice() asks the session for 44.1 kHz.
    DemoSine(double frequency, float amplitude) : step_(2 * M_PI * frequency / 44100.0), amplitude_(amplitude) {}
    NSUInteger numberOfInputs() const override { return 0; }
    // Continues from the phase the last call left, so the wave has no jump between blocks. Each
    // buffer is taken as one channel of floats with room for `frames` samples, and all get the
    // same values. phase_ is not wrapped; two seconds of 220 Hz bring it to about 2765 radians,
    // where a double still has ample precision.
    OSStatus renderBus(const AVAudioRenderPull&, NSUInteger, const AudioTimeStamp&, AUAudioFrameCount frames,
                       AudioBufferList* out) override {
        for (AUAudioFrameCount i = 0; i < frames; ++i) {
            float v = amplitude_ * static_cast<float>(std::sin(phase_));
            phase_ += step_;
            for (UInt32 b = 0; b < out->mNumberBuffers; ++b) static_cast<float*>(out->mBuffers[b].mData)[i] = v;
        }
        return noErr;
    }

private:
    double phase_ = 0, step_;
    float amplitude_;
};

// Chooses the audio device once, before any engine asks for one; true when it is a real one.
bool chooseDevice() {
    AVAudioSession::sharedInstance()->setPreferredSampleRate(44100);  // the demo's sines are made at 44.1 kHz
    // The factory runs once here and is then replaced by one that returns this same device. Later
    // callers thus share one object, which the lambda keeps alive, and the xrun counts printed
    // after playing belong to the device that played.
    auto device = AVAudioIODevice::factory()();
    AVAudioIODevice::factory() = [device] { return device; };
    // Null when the factory gave some other kind of device; renderGraph() then writes a file in
    // place of playing.
    auto* rt = dynamic_cast<RtAudioDevice*>(device.get());
    if (rt)
        std::printf("Audio device: %s \"%s\" at %s Hz\n\n", AudioDeviceSelector::name(rt->backend()).c_str(),
                    rt->outputDeviceName().c_str(), swiftDescription(device->outputFormat()->sampleRate()).c_str());
    else
        std::puts("Audio device: none found (set BRINDLE_AUDIO_BACKEND=jack|alsa|pulse to force one)\n");
    return rt != nullptr;
}

// Plays the assigned output through the device for that long.
void playThroughDevice(double seconds) {
    std::printf("  playing %s s through the audio device...\n", swiftDescription(seconds).c_str());
    // stdout may be buffered, so the line is pushed out before the sleep and not after it.
    std::fflush(stdout);
    // The output must already be assigned with BRManager::setOutput(). This thread only waits
    // while the audio plays, so the call blocks for the whole time asked for.
    BRManager::start();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    BRManager::stop();
    // The counts are read once playback has ended; another kind of device has none, and nothing is
    // printed for it.
    if (auto* rt = dynamic_cast<RtAudioDevice*>(AVAudioIODevice::factory()().get()))
        std::printf("  xruns: %llu of this program, %llu reported by the server\n",
                    static_cast<unsigned long long>(rt->xrunCount()),
                    static_cast<unsigned long long>(rt->serverXrunCount()));
    std::puts("");
}

// Two sines into a mixer, through the final mixer: played through the audio device when there is
// one, else rendered offline into a WAV file.
void renderGraph(const std::string& folder, bool device) {
    std::puts("Node graph: two sines (220 Hz, 330 Hz) >> mixer, assigned as output:");
    // The two amplitudes add to at most 0.3 + 0.2 = 0.5 going into the mixer, half of full scale.
    auto low = std::make_shared<BRNode>(std::make_shared<DemoSine>(220.0, 0.3f), true);
    auto high = std::make_shared<BRNode>(std::make_shared<DemoSine>(330.0, 0.2f), true);
    auto mixer = BRMixer::create();
    low >> mixer;
    high >> mixer;
    mixer->setPan(-0.25);
    BRSettings::setDisableAVAudioSessionCategoryManagement(true);
    BRManager::setOutput(mixer);
    BRManager::printConnections();
    // With a device the graph is only heard and graph.wav is not written. Both ways out of the
    // function call shutdown().
    if (device) {
        playThroughDevice(2.0);
        BRManager::shutdown();
        return;
    }
    std::puts("  no audio device: writing the same audio to a file instead");
    std::string path = folder + "/graph.wav";
    // Interleaved 16-bit stereo takes 4 bytes a frame, so two seconds at 44.1 kHz are 88200 frames
    // or 352800 bytes of audio.
    AVAudioSettings wav{{AVFormatIDKey, std::int64_t(kAudioFormatLinearPCM)}, {AVSampleRateKey, 44100.0},
                        {AVNumberOfChannelsKey, std::int64_t(2)}, {AVLinearPCMBitDepthKey, std::int64_t(16)},
                        {AVLinearPCMIsFloatKey, false}, {AVLinearPCMIsBigEndianKey, false},
                        {AVLinearPCMIsNonInterleaved, false}};
    auto file = AVAudioFile::forWriting(URL::fileURLWithPath(path), wav);
    BRManager::renderToFile(*file, 4096, 2.0);
    std::printf("  wrote %s (%lld frames)\n\n", path.c_str(), static_cast<long long>(file->framePosition()));
    BRManager::shutdown();
}

// A short phrase on a two-sample SFZ instrument made in a temporary folder, rendered offline
// through the sampler node into "sampler-phrase.wav" in the output folder.
void playSamplerPhrase(const std::string& outputFolder) {
    namespace fs = std::filesystem;
    // The name is fixed, so a second run writes over the same three files and does not leave
    // another folder behind.
    const fs::path folder = fs::path(NSTemporaryDirectory()) / "brindle-demo-instrument";
    fs::create_directories(folder);
    auto mono = AVAudioFormat::standard(44100, 1);
    auto writeTone = [&](const std::string& name, double frequency) {
        // 88200 frames are two seconds. The three partials sum to at most 0.5 + 0.2 + 0.1 = 0.8,
        // so the samples cannot clip, and exp(-1.5 * 2) leaves about 5 % of the level at the end.
        auto buffer = AVAudioPCMBuffer::create(mono, 88200);
        buffer->setFrameLength(88200);
        for (AVAudioFrameCount i = 0; i < 88200; ++i) {
            const double t = i / 44100.0;
            // A plucked tone: fundamental and two partials under a slow decay.
            buffer->floatChannelData()[0][i] = static_cast<float>(
                std::exp(-1.5 * t) * (0.5 * std::sin(2 * M_PI * frequency * t) +
                                      0.2 * std::sin(4 * M_PI * frequency * t) + 0.1 * std::sin(6 * M_PI * frequency * t)));
        }
        // The file is local to the lambda, so it is closed when writeTone() returns, before the
        // sampler reads it.
        AVAudioFile file(URL::fileURLWithPath((folder / name).string()), mono->settings());
        file.write(*buffer);
    };
    writeTone("low.wav", 220.0);
    writeTone("high.wav", 440.0);
    // Keys 57 and 69 are the A at 220 Hz and the A at 440 Hz, matching the two tones, so those
    // keys play their sample at its own pitch. Note 60 plays low.wav three semitones up, and note
    // 64 plays high.wav five semitones down. The key ranges meet at 63 and 64 without a gap. The
    // unnamed stream closes at the end of the statement, so the text is complete before loadSFZ()
    // opens it.
    std::ofstream(folder / "demo.sfz") << "<group> lokey=0 hikey=63 pitch_keycenter=57\n<region> sample=low.wav\n"
                                          "<group> lokey=64 hikey=127 pitch_keycenter=69\n<region> sample=high.wav\n";

    // The engine has to be stopped when manual rendering is switched on, so the steps run in this
    // order: shut down what came before, assign the output, enable the mode, then start.
    BRManager::shutdown();
    auto engine = BRManager::engine();
    auto sampler = BRPolyphonicNode::make<BRSampler>();
    sampler->setReleaseDuration(0.3);
    // If the instrument does not load, no phrase is written; playGeneratorPhrase() begins with its
    // own shutdown(), so it can still run.
    if (!sampler->loadSFZ(URL::fileURLWithPath((folder / "demo.sfz").string()))) return;
    BRManager::setOutput(sampler);
    engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), 4410);
    engine->start();
    auto buffer = AVAudioPCMBuffer::create(engine->manualRenderingFormat(), 4410);
    const std::string out = (fs::path(outputFolder) / "sampler-phrase.wav").string();
    AVAudioFile file(URL::fileURLWithPath(out), engine->manualRenderingFormat()->settings());
    // Renders in blocks of 4410 frames, a tenth of a second at 44.1 kHz and the largest block
    // enabled above. Notes change only between calls, so they start and stop on tenths.
    auto render = [&](int tenths) {
        for (int i = 0; i < tenths; ++i) {
            engine->renderOffline(4410, *buffer);
            file.write(*buffer);
        }
    };
    // Eight notes of 0.2 s held and 0.1 s released make 2.4 s, and the closing render(6) brings
    // the file to 3.0 s. That leaves 0.7 s after the last stop(), longer than the 0.3 s release.
    const std::uint8_t phrase[] = {57, 60, 64, 69, 72, 69, 64, 60};
    for (std::uint8_t note : phrase) {
        sampler->play(note, 100, 0, 0.0);
        render(2);
        sampler->stop(note);
        render(1);
    }
    render(6);
    BRManager::shutdown();
    std::printf("  %-42s %s (%s s)\n", "sampler phrase written to", out.c_str(),
                swiftDescription(static_cast<double>(file.length()) / 44100.0).c_str());
}

// A bank chord, a table oscillator gliding under it, a tubular bell and a breath of pink noise.
void playGeneratorPhrase(const std::string& outputFolder) {
    namespace fs = std::filesystem;
    BRManager::shutdown();
    auto engine = BRManager::engine();
    auto bank = BROscillatorBank::create(BRTable(BRTableType::triangle), 0.05, 0.2, 0.6, 0.4);
    auto osc = BROscillator::create(BRTable(BRTableType::sawtooth), 110, 0.15);
    auto bell = BRTubularBells::create();
    auto noise = BRPinkNoise::create(0.05);
    auto mixer = BRMixer::create({bank, osc, bell, noise});
    // Four sources sound together, so the sum is halved to leave headroom.
    mixer->setVolume(0.5);
    BRManager::setOutput(mixer);
    engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), 4410);
    engine->start();
    auto buffer = AVAudioPCMBuffer::create(engine->manualRenderingFormat(), 4410);
    const std::string out = (fs::path(outputFolder) / "generators.wav").string();
    AVAudioFile file(URL::fileURLWithPath(out), engine->manualRenderingFormat()->settings());
    auto render = [&](int tenths) {
        for (int i = 0; i < tenths; ++i) {
            engine->renderOffline(4410, *buffer);
            file.write(*buffer);
        }
    };
    // The ramp time is set before the new frequency, so the move from 110 to 220 Hz glides over
    // 1.5 s. Set afterwards, it would come too late for this change.
    osc->setRampDuration(1.5);
    osc->start();
    osc->setFrequency(220);
    for (std::uint8_t note : {60, 64, 67}) bank->play(note, 90, 0, 0.0);
    // Chord, glide and noise run for 1.0 s, then the bell is struck. After another 0.5 s, as the
    // glide arrives, the chord and oscillator are stopped; the last 1.0 s holds the tails, 2.5 s
    // in all.
    render(10);
    bell->trigger(880, 0.6);
    render(5);
    noise->setAmplitude(0);
    for (std::uint8_t note : {60, 64, 67}) bank->stop(note);
    osc->stop();
    render(10);
    BRManager::shutdown();
    std::printf("  %-42s %s (%s s)\n", "generator phrase written to", out.c_str(),
                swiftDescription(static_cast<double>(file.length()) / 44100.0).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : "demo-output";
    std::puts("Brindle audio framework");
    std::puts("Built: the platform layer (foundation, audio session stand-in, audio units, engine graph with");
    std::puts("offline rendering, audio files, MIDI server), the framework's settings, logging, node graph,");
    std::puts("kernel and audio-unit base, audio files, MIDI, the voice engine, the signal-module kit and");
    std::puts("the generator nodes.");
    std::puts("");
    showSettings();
    try {
        const bool device = chooseDevice();
        // The files written below go into this folder, so it has to exist first; `true` also makes
        // missing parent folders.
        FileManager::defaultManager().createDirectory(folder, true);
        renderGraph(folder, device);
        std::puts("Sampler:");
        playSamplerPhrase(folder);
        std::puts("Generators:");
        playGeneratorPhrase(folder);
    } catch (const std::exception& e) {
        // An exception in any part ends the program with status 1; files finished by earlier parts
        // stay in the folder.
        std::fprintf(stderr, "demo failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
