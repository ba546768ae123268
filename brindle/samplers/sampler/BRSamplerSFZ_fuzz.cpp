// An SFZ instrument loaded into the sampler and played for a moment (the input's form is in
// SFZFuzzInput.hpp). Every input gets a fresh engine and sampler.
#include "brindle/samplers/testing/SFZFuzzInput.hpp"
#include "platform/foundation/RunLoop.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RunLoop::main();  // this thread is the main thread
    BRSettings::setNotificationsEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxFuzzInput) return -1;
    OSLogCapture quiet;
    writeSFZFuzzInput("sfz", data, size);
    BRSamplerGraphRig rig;
    auto sampler = BRPolyphonicNode::make<BRSampler>();
    if (sampler->loadSFZ(NSTemporaryDirectory() + "sfz", "i.sfz")) playSFZFuzzInstrument(rig, sampler);
    RunLoop::main().runUntilIdle();
    return 0;
}
