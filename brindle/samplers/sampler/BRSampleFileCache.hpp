#pragma once
// The decoded sample files of one instrument load. Regions that name the same file, by whatever
// spelling or symbolic link, share one decoding: entries are keyed by the file's resolved path.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct BRDecodedSample {
    float sampleRate = 0;
    std::int32_t channelCount = 0;
    std::int32_t sampleCount = 0;  // frames per channel
    bool interleaved = false;      // otherwise one block per channel
    std::vector<float> data;
};

class BRSampleFileCache {
public:
    // Decodes the file at the path it is given; false with the reason in `error`.
    using Decoder = std::function<bool(const std::filesystem::path&, BRDecodedSample&, std::string&)>;

    explicit BRSampleFileCache(Decoder decode) : decode_(std::move(decode)) {}

    // The samples of the file at `path`, decoded on its first request. Null with the reason when
    // it cannot be decoded; a failure is not kept, so a later request tries again.
    std::shared_ptr<const BRDecodedSample> samples(const std::filesystem::path& path, std::string& error);

private:
    Decoder decode_;
    std::map<std::filesystem::path, std::shared_ptr<const BRDecodedSample>> entries_;
};
