#pragma once
#include <algorithm>

namespace BrindleCore {

// Envelopes, LFOs and glide move once per chunk of 16 frames. The chunks lie on one grid counted
// from the engine's first frame, whatever the lengths of the render calls: a chunk a call ends
// inside is finished by the next one, so any split of the same frames renders the same samples.
class ChunkGrid {
public:
    static constexpr unsigned size = 16;

    // Calls piece(offset, frames, starts, left) for each piece of the next `count` frames, in
    // order: `starts` when the piece begins a chunk, `left` the frames from the piece's first
    // frame to its chunk's end (size when it starts one).
    template <class Piece>
    void split(unsigned count, Piece&& piece) {
        for (unsigned offset = 0; offset < count;) {
            const unsigned left = size - into_;
            const unsigned frames = std::min(left, count - offset);
            piece(offset, frames, into_ == 0, left);
            offset += frames;
            into_ = (into_ + frames) % size;
        }
    }
    // Frames of the current chunk already rendered.
    unsigned into() const { return into_; }
    void reset() { into_ = 0; }

private:
    unsigned into_ = 0;
};

// Sets the settings that change within a render, before each chunk (render thread).
struct ChunkSource {
    // `offset`: the chunk's first frame, counted from the start of the render call.
    virtual void beforeChunk(unsigned offset) = 0;

protected:
    ~ChunkSource() = default;
};

}  // namespace BrindleCore
