#pragma once
// The sampler's SFZ reader. The subset it reads, line by line (each line trimmed):
// - empty lines and lines starting "//" are skipped; a header counts only at the start of a line
//   (one per line). "<group>" and "<region>" are read: the rest of their line and the following
//   lines up to the next header are split into words at blanks; other headers are skipped with
//   their lines.
// - group words by prefix: key (root, lowest and highest note), lokey, hikey, pitch_keycenter;
//   region words: lovel, hivel, loop_mode, loop_start, loop_end, and sample, whose path is the
//   text after "sample=" up to the next opcode or header on its line (spaces included).
// - every value carries over to later regions until changed. A word without "=" or with a value
//   that is not a number in range is skipped.
// - a word beginning "sample" on a line without "sample=" names no path and is skipped.
// Sample paths are relative to the SFZ file's folder and must stay inside it, as written and once
// symbolic links are followed. A ".wv" path, or a ".wav" / ".aif" path with a ".wv" twin beside
// it, loads through WavPack; a region with any other ending, or with no sample, fails the load
// with its reason, as a missing sample does. Only regular files are read; an SFZ text
// over 8 MB and a sample over BRMaximumSampleValues values are refused. Regions that name the
// same file share one decoding of it.
#include <filesystem>
#include <string>
#include <vector>

#include "brindle/samplers/core/BRSampleDescriptor.hpp"
#include "brindle/samplers/sampler/BRSampleFileCache.hpp"

class BRSampler;

struct BRSFZRegion {
    BRSampleDescriptor descriptor;
    std::string samplePath;
};

// Fails (false, with the reason) only for text that is not ASCII.
bool BRParseSFZ(const std::string& text, std::vector<BRSFZRegion>& regions, std::string& error);

// The reader's sample rules, for other SFZ readers. Whether a relative path stays inside its
// folder as written.
bool BRSFZPathStaysInside(const std::string& samplePath);
// The sample's path in `folder` when it stays inside as written and also once symbolic links are
// followed (`resolvedFolder`: the folder with its links resolved); false with the reason otherwise.
bool BRResolveSFZSamplePath(const std::filesystem::path& folder, const std::filesystem::path& resolvedFolder,
                            const std::string& samplePath, std::filesystem::path& out, std::string& error);
// A sample file decoded as the reader decodes it (WavPack for ".wv", otherwise an audio file, read
// within BRMaximumSampleValues and the bytes on disk); a BRSampleFileCache decoder.
bool BRDecodeSFZSample(const std::filesystem::path& path, BRDecodedSample& samples, std::string& error);
// Hands one region and its decoded samples to the sampler's loader (loadRawSampleData).
void BRLoadSFZRegion(BRSampler& sampler, const BRSampleDescriptor& descriptor, const BRDecodedSample& samples);
