// An SFZ file read by the instrument's own reader into a sampler and played for a moment (the
// input's form is in SFZFuzzInput.hpp). Every input gets a fresh sampler.
#include "brindle/samplers/testing/SFZFuzzInput.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "tessaline/audio/InstrumentSFZReader.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RunLoop::main();  // this thread is the main thread
    BRSettings::setNotificationsEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxFuzzInput) return -1;
    OSLogCapture quiet;
    const std::string sfz = writeSFZFuzzInput("isfz", data, size);
    BRSamplerGraphRig rig;
    auto sampler = BRPolyphonicNode::make<BRSampler>();
    if (loadSFZAndFixBackslash(*sampler, URL::fileURLWithPath(sfz))) playSFZFuzzInstrument(rig, sampler);
    RunLoop::main().runUntilIdle();
    return 0;
}
