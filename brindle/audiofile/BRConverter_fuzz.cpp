// The converter's PCM path: an audio file of any format turned into WAVE, AIFF or CAF. The first
// byte picks the output container and the options (rate, channels, bit depth, interleaving); the
// rest is the input file.
#include <cstdint>
#include <optional>

#include "brindle/audiofile/BRConverter.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/testing/FuzzInput.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RunLoop::main();  // this thread is the main thread
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > kMaxFuzzInput) return -1;
    OSLogCapture quiet;
    const std::uint8_t pick = data[0];
    const URL in = URL::fileURLWithPath(writeFuzzInput("input.wav", data + 1, size - 1));
    const char* outputs[] = {"output.caf", "output.aif", "output.caf", "output.wav"};
    const URL out = URL::fileURLWithPath(NSTemporaryDirectory() + outputs[pick & 3]);

    BRConverter::Options options;
    const double rates[] = {0, 8000, 22050, 96000};
    if (rates[(pick >> 2) & 3] > 0) options.sampleRate = rates[(pick >> 2) & 3];
    if (pick & 0x10) options.channels = (pick & 0x20) ? 2 : 1;
    const std::uint32_t depths[] = {0, 16, 24, 32};
    if (depths[(pick >> 6) & 3] > 0) options.bitDepth = depths[(pick >> 6) & 3];
    options.isInterleaved = (pick & 0x20) != 0;

    BRConverter converter(in, out, options);
    converter.start([](std::optional<NSError>) {});  // the PCM path completes on this thread
    RunLoop::main().runUntilIdle();
    return 0;
}
