// Holds voices on the sampler node through the audio device for a while and prints the xruns of
// this program beside those the server reported. Usage: brindle-xrun-soak [seconds] [voices]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "brindle/samplers/sampler/BRSampler.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/avfoundation/AVAudioIODevice.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"
#include "platform/device/RtAudioDevice.hpp"
#include "platform/foundation/NSPathUtilities.hpp"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 600;
    const int voices = argc > 2 ? std::atoi(argv[2]) : 64;
    auto device = AVAudioIODevice::factory()();
    // The cast gives null both for an empty device and for one of another kind, so a single test
    // covers the two cases.
    auto* rt = dynamic_cast<RtAudioDevice*>(device.get());
    if (!rt) {
        std::fputs("brindle-xrun-soak: no real audio device opened (start a JACK server)\n", stderr);
        return 1;
    }
    // From here on the factory hands out this same device, so whoever asks it for one gets the
    // device whose counters are read through rt.
    AVAudioIODevice::factory() = [device] { return device; };

    // One looping second of a sine at the root key, so every held voice keeps sounding.
    const fs::path folder = fs::path(NSTemporaryDirectory()) / "brindle-xrun-soak";
    fs::create_directories(folder);
    auto mono = AVAudioFormat::standard(44100, 1);
    auto tone = AVAudioPCMBuffer::create(mono, 44100);
    tone->setFrameLength(44100);
    // At 441 Hz a cycle takes exactly 100 samples, so the buffer holds 441 whole cycles and the
    // loop joins without a jump. The low level leaves room for many voices: 64 of them add up to
    // at most 0.64 before any gain.
    for (AVAudioFrameCount i = 0; i < 44100; ++i)
        tone->floatChannelData()[0][i] = static_cast<float>(0.01 * std::sin(2 * M_PI * 441 * i / 44100.0));
    {
        // The block ends the file object's life before the sampler loads the tone.
        AVAudioFile file(URL::fileURLWithPath((folder / "tone.wav").string()), mono->settings());
        file.write(*tone);
    }
    // The temporary stream is flushed and closed at the end of this statement, before loadSFZ
    // reads the file. The sample path is relative, so both files share a folder; loop_end names
    // the last frame, 44099 of 44100.
    std::ofstream(folder / "soak.sfz") << "<region> sample=tone.wav pitch_keycenter=69 loop_mode=loop_continuous "
                                          "loop_start=0 loop_end=44099\n";
    auto sampler = BRPolyphonicNode::make<BRSampler>();
    if (!sampler->loadSFZ(URL::fileURLWithPath((folder / "soak.sfz").string()))) return 1;
    BRSettings::setDisableAVAudioSessionCategoryManagement(true);
    BRManager::setOutput(sampler);
    BRManager::start();
    // Notes run from 30 to 119, within the MIDI range; voice 63 plays 93, and from voice 90 on the
    // notes repeat from 30.
    for (int v = 0; v < voices; ++v) sampler->play(static_cast<std::uint8_t>(30 + v % 90), 100, 0, 0.0);
    std::printf("%d voices held on %s, %u frames at %.0f Hz, for %.0f s\n", voices,
                rt->outputDeviceName().c_str(), rt->ioBufferFrames(), device->outputFormat()->sampleRate(), seconds);
    // Without the flush, a piped or redirected output could hold this line back for the whole run.
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // The counters are read before the stop, so they cover only the time the voices were held.
    const auto own = rt->xrunCount(), server = rt->serverXrunCount(), cycles = rt->callbacks();
    BRManager::stop();
    std::printf("cycles %llu, xruns of this program %llu, reported by the server %llu\n",
                static_cast<unsigned long long>(cycles), static_cast<unsigned long long>(own),
                static_cast<unsigned long long>(server));
    BRManager::shutdown();
    return 0;
}
