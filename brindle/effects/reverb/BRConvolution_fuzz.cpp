// An impulse response read from an audio file of any format, as the convolution node reads it
// when it is made.
#include <cstdint>

#include "brindle/effects/reverb/BRConvolution.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/testing/FuzzInput.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RunLoop::main();  // this thread is the main thread
    BRSettings::setNotificationsEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxFuzzInput) return -1;
    OSLogCapture quiet;
    const URL url = URL::fileURLWithPath(writeFuzzInput("response", data, size));
    BRConvolution::create(nullptr, url, 256)->impulseResponseFrames();
    RunLoop::main().runUntilIdle();
    return 0;
}
