// A wave table made from an audio file of any format.
#include <cstdint>

#include "brindle/audiofile/BRAudioFile.hpp"
#include "brindle/tables/BRTable.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/testing/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxFuzzInput) return -1;
    OSLogCapture quiet;
    const URL url = URL::fileURLWithPath(writeFuzzInput("table", data, size));
    try {
        BRAudioFile file(url);
        BRTable table(file);
        table.phaseOffset();
    } catch (const NSError&) {
    }
    return 0;
}
