// The sound database as the instrument reads it: a ".tsv" table, its rows turned into sounds.
#include <cstdint>

#include "platform/testing/FuzzInput.hpp"
#include "tessaline/audio/DBFileReader.hpp"
#include "tessaline/audio/SFZCollection.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxFuzzInput) return -1;
    OSLogCapture quiet;
    const std::string path = writeFuzzInput("fuzz-sounds.tsv", data, size);
    if (const auto rows = DBFileReader::read(URL::fileURLWithPath(path)))
        for (const auto& row : *rows) (void)SFZDefinition::fromRow(row, "/sounds");
    return 0;
}
