// The framework's demonstration program: shows what of the framework is built so far.
#include <cstdio>
#include <string>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "brindle/samplers/sampler/BRSampler.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/NumberText.hpp"

namespace {
void show(const std::string& name, const std::string& value) {
    std::printf("  %-42s %s\n", name.c_str(), value.c_str());
}

// A short phrase on a two-sample SFZ instrument made in a temporary folder, rendered offline
// through the sampler node into "sampler-phrase.wav" in the current directory.
void playSamplerPhrase() {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(NSTemporaryDirectory()) / "brindle-demo-instrument";
    fs::create_directories(folder);
    auto mono = AVAudioFormat::standard(44100, 1);
    auto writeTone = [&](const std::string& name, double frequency) {
        auto buffer = AVAudioPCMBuffer::create(mono, 88200);
        buffer->setFrameLength(88200);
        for (AVAudioFrameCount i = 0; i < 88200; ++i) {
            const double t = i / 44100.0;
            // A plucked tone: fundamental and two partials under a slow decay.
            buffer->floatChannelData()[0][i] = static_cast<float>(
                std::exp(-1.5 * t) * (0.5 * std::sin(2 * M_PI * frequency * t) +
                                      0.2 * std::sin(4 * M_PI * frequency * t) + 0.1 * std::sin(6 * M_PI * frequency * t)));
        }
        AVAudioFile file(URL::fileURLWithPath((folder / name).string()), mono->settings());
        file.write(*buffer);
    };
    writeTone("low.wav", 220.0);
    writeTone("high.wav", 440.0);
    std::ofstream(folder / "demo.sfz") << "<group> lokey=0 hikey=63 pitch_keycenter=57\n<region> sample=low.wav\n"
                                          "<group> lokey=64 hikey=127 pitch_keycenter=69\n<region> sample=high.wav\n";

    auto engine = BRManager::engine();
    auto sampler = BRPolyphonicNode::make<BRSampler>();
    sampler->setReleaseDuration(0.3);
    if (!sampler->loadSFZ(URL::fileURLWithPath((folder / "demo.sfz").string()))) return;
    BRManager::setOutput(sampler);
    engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), 4410);
    engine->start();
    auto buffer = AVAudioPCMBuffer::create(engine->manualRenderingFormat(), 4410);
    const std::string out = (fs::current_path() / "sampler-phrase.wav").string();
    AVAudioFile file(URL::fileURLWithPath(out), engine->manualRenderingFormat()->settings());
    auto render = [&](int tenths) {
        for (int i = 0; i < tenths; ++i) {
            engine->renderOffline(4410, *buffer);
            file.write(*buffer);
        }
    };
    const std::uint8_t phrase[] = {57, 60, 64, 69, 72, 69, 64, 60};
    for (std::uint8_t note : phrase) {
        sampler->play(note, 100, 0, 0.0);
        render(2);
        sampler->stop(note);
        render(1);
    }
    render(6);
    engine->stop();
    std::printf("  %-42s %s (%s s)\n", "sampler phrase written to", out.c_str(),
                swiftDescription(static_cast<double>(file.length()) / 44100.0).c_str());
}

}  // namespace

int main() {
    std::puts("Brindle audio framework");
    std::puts("Built: the platform foundation (errors, notifications, unified log, number text),");
    std::puts("audio formats, a scriptable audio session without a device behind it,");
    std::puts("and the framework's settings, logging, exception trap and value helpers.");
    std::puts("No audio engine, nodes or device output exist yet.");
    std::puts("");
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
    show("enableLogging", swiftDescription(BRSettings::enableLogging()));
    show("audioInputEnabled", swiftDescription(BRSettings::audioInputEnabled()));
    show("mixWithOthers", swiftDescription(BRSettings::mixWithOthers()));
    show("computedSessionCategory", BRSettings::computedSessionCategory().description());
    show("computedSessionOptions", BRSettings::computedSessionOptions().description());
    show("appSupportsBackgroundAudio", swiftDescription(BRSettings::appSupportsBackgroundAudio()));
    std::puts("");
    std::puts("A framework log record (written to stderr):");
    std::fflush(stdout);
    BRLog("Brindle demo running at", BRSettings::sampleRate(), "Hz");
    std::puts("");
    std::puts("Sampler:");
    playSamplerPhrase();
    return 0;
}
