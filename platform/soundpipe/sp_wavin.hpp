#pragma once
// The kit's WAV reader for streaming from disk. A reader thread keeps a small cache of blocks
// around the play head (the play head's block, the next two in the playing direction and the loop
// start's block); the render thread reads only cached blocks and never waits: a sample whose block
// is not cached reads 0 and counts a miss. Decided here: samples between two frames interpolate
// linearly within a channel; a file is WAV only (anything else is refused), read through libsndfile.
#include <cstdint>

#include "platform/soundpipe/sp_base.hpp"

struct sp_wavin;

int sp_wavin_create(sp_wavin** p);
int sp_wavin_destroy(sp_wavin** p);
// Opens the file and starts its reader; SP_NOT_OK (and nothing open) for a missing or non-WAV file.
// Opening again replaces the file.
int sp_wavin_init(sp_data* sp, sp_wavin* p, const char* filename);

// Render thread: the sample at a fractional interleaved index: the integer part names frame ×
// channels + channel, the fraction lies between that frame and the channel's next one (so a
// fractional play head p reads floor(p) × channels + channel + fract(p)). 0 outside the file or
// when its block is not cached yet. The play head and direction the reader
// prefetches for follow the reads.
SPFLOAT sp_wavin_get_sample(sp_data* sp, sp_wavin* p, SPFLOAT index);
// The same read at a fractional frame of one channel, in double precision: a 32-bit float index
// loses the channel past 2^24 interleaved samples (about three minutes of stereo at 44.1 kHz).
SPFLOAT sp_wavin_get_sample_at(sp_data* sp, sp_wavin* p, double frame, std::uint32_t channel);
// Moves the play head to an interleaved sample index (held inside the file) and asks the reader
// for its block.
void sp_wavin_seek(sp_data* sp, sp_wavin* p, std::uint64_t sample);
void sp_wavin_reset_to_start(sp_data* sp, sp_wavin* p);
// The frame kept cached for a loop's start.
void sp_wavin_set_loop_start(sp_data* sp, sp_wavin* p, std::uint64_t frame);

double sp_wavin_sample_rate(const sp_wavin* p);
std::uint32_t sp_wavin_channels(const sp_wavin* p);
// All channels.
std::uint64_t sp_wavin_total_samples(const sp_wavin* p);
// Reads that found their block missing.
std::uint64_t sp_wavin_misses(const sp_wavin* p);
// True once the reader has fetched what every request so far asked for (for tests and benchmarks
// that render faster than real time).
bool sp_wavin_settled(const sp_wavin* p);
// Blocks the reader has read from the file.
std::uint64_t sp_wavin_blocks_read(const sp_wavin* p);
