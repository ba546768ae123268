#pragma once
// The instrument's own SFZ reader, line by line (not the framework's `BRSampler::loadSFZ`, whose
// grammar differs):
// - settings (key=, lokey, hikey, pitch_keycenter, lovel, hivel, loop_mode, loop_start,
//   loop_end) stick from line to line; "<global>" resets them all but the loop mode;
// - `sample=` takes the line up to the next opcode (blanks included), backslashes become
//   slashes, and a line with a sample emits one region; ".wv" loads compressed, ".wav"/".aif"
//   load their ".wv" twin when there is one, other endings (case counts) are skipped with a log
//   line;
// - key and velocity values are clamped into 0…127; a region whose low key lies above its high
//   key is skipped with a log line.
// Every sample path must stay inside the SFZ file's folder, as written and once symbolic links
// are followed. Every sample is decoded first, each file once per load however many regions name
// it (the framework's sample cache); the new set replaces the sampler's only once the file was read
// and every sample decoded. Otherwise the reason is logged, false comes back and the loaded
// instrument keeps playing.
#include "brindle/samplers/sampler/BRSampler.hpp"
#include "platform/foundation/URL.hpp"

bool loadSFZAndFixBackslash(BRSampler& sampler, const URL& url);
