// An SFZ instrument loaded into the sampler and played for a moment. The input is the SFZ text,
// then a zero byte, then one sample file, stored in the instrument's folder as "s.wv" and as
// "s.wav", so a region may name it either way. Every input gets a fresh engine and sampler.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "brindle/samplers/sampler/BRSampler.hpp"
#include "brindle/samplers/testing/BRSamplerGraphRig.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/testing/FuzzInput.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RunLoop::main();  // this thread is the main thread
    BRSettings::setNotificationsEnabled(false);
    std::filesystem::create_directories(NSTemporaryDirectory() + "sfz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxFuzzInput) return -1;
    OSLogCapture quiet;
    const auto* split = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::size_t textSize = split ? std::size_t(split - data) : size;
    const std::size_t sampleAt = split ? textSize + 1 : size;
    writeFuzzInput("sfz/i.sfz", data, textSize);
    writeFuzzInput("sfz/s.wv", data + sampleAt, size - sampleAt);
    writeFuzzInput("sfz/s.wav", data + sampleAt, size - sampleAt);

    BRSamplerGraphRig rig;
    auto sampler = BRPolyphonicNode::make<BRSampler>();
    if (sampler->loadSFZ(NSTemporaryDirectory() + "sfz", "i.sfz")) {
        rig.start(sampler);
        sampler->play(60, 100, 0, 0.0);
        rig.render(0.02);
        sampler->play(72, 127, 0, 0.0);
        sampler->stop(60);
        rig.render(0.02);
    }
    RunLoop::main().runUntilIdle();
    return 0;
}
