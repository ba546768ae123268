// A WavPack file decoded whole, as the sampler loads its samples.
#include <cstdint>
#include <string>

#include "brindle/samplers/sampler/BRWavPackDecoder.hpp"
#include "platform/testing/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxFuzzInput) return -1;
    const std::string path = writeFuzzInput("input.wv", data, size);
    BRWavPackSamples samples;
    std::string error;
    BRDecodeWavPackFile(path.c_str(), samples, error);
    return 0;
}
