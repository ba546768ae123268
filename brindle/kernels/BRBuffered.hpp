#pragma once
// Second bases of the older kernels: the buffer lists of the current render call, set by the
// unit's render block before the kernel processes.
#include "platform/audiotoolbox/AudioBufferList.hpp"

struct BROutputBuffered {
    AudioBufferList* outBufferListPtr = nullptr;
};

struct BRBuffered : BROutputBuffered {
    const AudioBufferList* inBufferListPtr = nullptr;
};
