// An audio file of any format, opened and read through to the end (up to kReadLimit frames), then
// read again from the middle. The last byte's lowest bit picks the processing format: float
// deinterleaved, or 16-bit integers interleaved.
#include <cstdint>

#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/testing/FuzzInput.hpp"

namespace {
constexpr AVAudioFramePosition kReadLimit = 1 << 22;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxFuzzInput) return -1;
    OSLogCapture quiet;
    const URL url = URL::fileURLWithPath(writeFuzzInput("input", data, size));
    const bool integers = size > 0 && (data[size - 1] & 1);
    try {
        AVAudioFile file(url, integers ? AVAudioCommonFormat::pcmFormatInt16 : AVAudioCommonFormat::pcmFormatFloat32, integers);
        auto buffer = AVAudioPCMBuffer::create(file.processingFormat(), 4096);
        for (AVAudioFramePosition read = 0; read < kReadLimit;) {
            file.read(*buffer);
            if (buffer->frameLength() == 0) break;
            read += buffer->frameLength();
        }
        file.setFramePosition(file.length() / 2);
        file.read(*buffer, 100);
    } catch (const NSError&) {
    }
    return 0;
}
