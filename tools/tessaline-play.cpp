// Plays the instrument until the standalone program exists: builds it, sets the layer sounds to 2
// and 20 (after the random pick), switches reverb and delay on and plays an eight-second phrase
// (chords on both layers, a melody with pitch wheel and sustain pedal) through the default audio
// device; without one it writes the phrase to <folder>/instrument-phrase.wav.
// Usage: tessaline-play [output folder]   (default: ./demo-output)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/avfoundation/AVAudioSession.hpp"
#include "platform/device/AudioDeviceSelector.hpp"
#include "platform/device/RtAudioDevice.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/uikit/UIApplication.hpp"
#include "tessaline/audio/Conductor.hpp"

namespace {
// One MIDI message of the phrase, at its time in seconds, given to the Conductor as MIDI input.
struct Step {
    double time;
    std::vector<std::uint8_t> message;
};

std::vector<Step> phrase() {
    std::vector<Step> steps;
    const std::vector<std::vector<std::uint8_t>> chords{{48, 55, 64}, {45, 52, 60}, {41, 48, 57}, {43, 50, 59}};
    for (std::size_t c = 0; c < chords.size(); ++c)
        for (std::uint8_t note : chords[c]) {
            steps.push_back({2.0 * double(c), {0x90, note, 64}});
            steps.push_back({2.0 * double(c) + 1.9, {0x80, note, 0}});
        }
    const std::uint8_t melody[] = {72, 76, 79, 77, 76, 74, 72, 74, 76, 77, 79, 81, 79, 77, 76, 72};
    for (std::size_t i = 0; i < std::size(melody); ++i) {
        steps.push_back({0.5 * double(i), {0x90, melody[i], 100}});
        steps.push_back({0.5 * double(i) + 0.45, {0x80, melody[i], 0}});
    }
    // A bend up a whole tone and back on the fourth note, the pedal held over the last two bars.
    for (int i = 0; i <= 10; ++i) {
        const int bend = 8192 + (i <= 5 ? i : 10 - i) * 8191 / 5;
        steps.push_back({1.5 + 0.04 * i, {0xE0, std::uint8_t(bend & 0x7F), std::uint8_t(bend >> 7)}});
    }
    steps.push_back({4.0, {0xB0, 64, 127}});
    steps.push_back({7.6, {0xB0, 64, 0}});
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.time < b.time; });
    return steps;
}
constexpr double kLength = 9.5;  // the phrase and the tail of the reverb and the delay

void give(Conductor& conductor, const Step& step, MIDITimeStamp offset) {
    const auto& m = step.message;
    switch (m[0] & 0xF0) {
        case 0x90: conductor.receivedMIDINoteOn(m[1], m[2], 0, std::nullopt, offset); break;
        case 0x80: conductor.receivedMIDINoteOff(m[1], m[2], 0, std::nullopt, offset); break;
        case 0xB0: conductor.receivedMIDIController(m[1], m[2], 0, std::nullopt, offset); break;
        case 0xE0: conductor.receivedMIDIPitchWheel(std::uint16_t(m[1] | m[2] << 7), 0, std::nullopt, offset); break;
    }
}

std::string soundNames(const Conductor& conductor) {
    const auto& core = *conductor.instrument->core;
    return "layer 1 \"" + (core.layer1SFZ ? core.layer1SFZ->name : std::string("none")) + "\", layer 2 \"" +
           (core.layer2SFZ ? core.layer2SFZ->name : std::string("none")) + "\"";
}

bool chooseDevice() {
    auto device = AVAudioIODevice::factory()();
    AVAudioIODevice::factory() = [device] { return device; };
    if (auto* rt = dynamic_cast<RtAudioDevice*>(device.get())) {
        std::printf("Audio device: %s \"%s\"\n", AudioDeviceSelector::name(rt->backend()).c_str(),
                    rt->outputDeviceName().c_str());
        return true;
    }
    return false;
}

void playThroughDevice(Conductor& conductor) {
    BRManager::start();
    const auto begin = std::chrono::steady_clock::now();
    for (const Step& step : phrase()) {
        std::this_thread::sleep_until(begin + std::chrono::duration<double>(step.time));
        give(conductor, step, 0);
    }
    std::this_thread::sleep_until(begin + std::chrono::duration<double>(kLength));
    BRManager::stop();
}

// Offline in 256-frame calls; each message lands at its frame within its call.
std::string renderToFile(Conductor& conductor, const std::string& folder) {
    auto engine = BRManager::engine();
    constexpr AVAudioFrameCount kFrames = 256;
    engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), kFrames);
    engine->start();
    auto buffer = AVAudioPCMBuffer::create(engine->manualRenderingFormat(), kFrames);
    std::filesystem::create_directories(folder);
    const std::string path = (std::filesystem::path(folder) / "instrument-phrase.wav").string();
    AVAudioFile file(URL::fileURLWithPath(path), engine->manualRenderingFormat()->settings());
    const auto steps = phrase();
    std::size_t next = 0;
    const auto total = static_cast<AVAudioFramePosition>(kLength * 44100);
    for (AVAudioFramePosition at = 0; at < total; at += kFrames) {
        for (; next < steps.size() && steps[next].time * 44100 < double(at + kFrames); ++next)
            give(conductor, steps[next], static_cast<MIDITimeStamp>(std::max(0.0, steps[next].time * 44100 - double(at))));
        engine->renderOffline(kFrames, *buffer);
        file.write(*buffer);
    }
    engine->stop();
    return path;
}
}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "demo-output";
    try {
        AVAudioSession::sharedInstance()->setPreferredSampleRate(44100);
        const bool device = chooseDevice();
        auto conductor = Conductor::create();
        std::printf("Sounds picked at random: %s\n", soundNames(*conductor).c_str());
        conductor->control(BaseParameter::layer1Sound).param->setValue(2);
        conductor->control(BaseParameter::layer2Sound).param->setValue(20);
        std::printf("Playing with: %s\n", soundNames(*conductor).c_str());
        conductor->control(BaseParameter::verbEnable).param->setValue(1);
        conductor->control(BaseParameter::delayEnable).param->setValue(1);
        conductor->control(BaseParameter::limiterAmount).param->setValue(1);  // 0 dB instead of -20 dB

        const auto tokens = conductor->addAppStateObservers();
        BRManager::setOutput(conductor->instrument->finalDCBlock);
        if (device) {
            std::printf("Playing the phrase (%.1f s) through the audio device...\n", kLength);
            std::fflush(stdout);
            playThroughDevice(*conductor);
        } else {
            std::puts("No audio device found (set BRINDLE_AUDIO_BACKEND=jack|alsa|pulse to force one):");
            std::printf("wrote the phrase to %s\n", renderToFile(*conductor, folder).c_str());
        }
        for (const auto& token : tokens) NSNotificationCenter::defaultCenter().removeObserver(token);
        BRManager::shutdown();
    } catch (const NSError& e) {
        std::fprintf(stderr, "tessaline-play: %s\n", e.localizedDescription().c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessaline-play: %s\n", e.what());
        return 1;
    }
    return 0;
}
