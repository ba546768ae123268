#pragma once
// The sampler's SFZ reader. The subset it reads, line by line (each line trimmed):
// - empty lines and lines starting "//" are skipped; a line counts only when it starts with
//   "<group>" or "<region>" (one header per line); the rest is split into words at blanks.
// - group words by prefix: key (root, lowest and highest note), lokey, hikey, pitch_keycenter;
//   region words: lovel, hivel, loop_mode, loop_start, loop_end, and sample, whose path is the
//   rest of the line after "sample=" (spaces included).
// - every value carries over to later regions until changed. A word without "=" or with a value
//   that is not a number in range is skipped.
// - a word beginning "sample" on a line without "sample=" names no path and is skipped.
// Sample paths are relative to the SFZ file's folder and must stay inside it, as written and once
// symbolic links are followed. A ".wv" path, or a ".wav" / ".aif" path with a ".wv" twin beside
// it, loads through WavPack; other endings load nothing. Only regular files are read; an SFZ text
// over 8 MB and a sample over BRMaximumSampleValues values are refused. Regions that name the
// same file share one decoding of it.
#include <string>
#include <vector>

#include "brindle/samplers/core/BRSampleDescriptor.hpp"

struct BRSFZRegion {
    BRSampleDescriptor descriptor;
    std::string samplePath;
};

// Fails (false, with the reason) only for text that is not ASCII.
bool BRParseSFZ(const std::string& text, std::vector<BRSFZRegion>& regions, std::string& error);
