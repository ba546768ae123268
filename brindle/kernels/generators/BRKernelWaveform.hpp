#pragma once
// A waveform table a node sends point by point, and the table its module reads. A module binds
// the latest table at its kernel's `init` (or the morphing oscillator's `reset`); a table set up
// later waits for the next binding, and the table it replaces lives until then, since the module
// may still read it on the render thread. Points outside the table are ignored.
#include <cstdint>

#include "platform/soundpipe/sp_base.hpp"

class BRKernelWaveform {
public:
    static constexpr std::uint32_t kDefaultSize = 4096;

    BRKernelWaveform() = default;
    ~BRKernelWaveform() {
        if (bound_ != latest_) sp_ftbl_destroy(&bound_);
        sp_ftbl_destroy(&latest_);
    }
    BRKernelWaveform(const BRKernelWaveform&) = delete;
    BRKernelWaveform& operator=(const BRKernelWaveform&) = delete;

    void setUp(sp_data* sp, std::uint32_t size) {
        if (latest_ != bound_) sp_ftbl_destroy(&latest_);
        size_ = size;
        sp_ftbl_create(sp, &latest_, size);
    }
    void write(std::uint32_t index, float value) {
        if (latest_ && index < latest_->size) latest_->tbl[index] = value;
    }
    // The table for a module to read from now on (null when none was sent).
    sp_ftbl* bind() {
        if (bound_ != latest_) sp_ftbl_destroy(&bound_);
        bound_ = latest_;
        return bound_;
    }
    std::uint32_t size() const { return size_; }

private:
    sp_ftbl* latest_ = nullptr;
    sp_ftbl* bound_ = nullptr;
    std::uint32_t size_ = kDefaultSize;
};
