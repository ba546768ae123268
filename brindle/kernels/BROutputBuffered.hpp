#pragma once
// Second base of the older kernels that render into the host's buffers: the output list of the
// current render call, set by the unit's render block before the kernel processes it.
#include "platform/audiotoolbox/AudioBufferList.hpp"

class BROutputBuffered {
public:
    void setBuffer(AudioBufferList* outBufferList) { outBufferListPtr = outBufferList; }

    AudioBufferList* outBufferListPtr = nullptr;
};
