/*
 * Looks up decoded samples by resolved path and runs the decoder only on a miss.
 */
#include "brindle/samplers/sampler/BRSampleFileCache.hpp"

std::shared_ptr<const BRDecodedSample> BRSampleFileCache::samples(const std::filesystem::path& path,
                                                                  std::string& error) {
    std::error_code failed;
    std::filesystem::path key = std::filesystem::weakly_canonical(path, failed);
    // Resolving can fail, for example on a loop of links; the key is then cleaned up as text only,
    // without following links.
    if (failed) key = path.lexically_normal();
    if (auto found = entries_.find(key); found != entries_.end()) return found->second;
    auto decoded = std::make_shared<BRDecodedSample>();
    // Returning before emplace keeps failures out of the map.
    if (!decode_(path, *decoded, error)) return nullptr;
    entries_.emplace(key, decoded);
    return decoded;
}
