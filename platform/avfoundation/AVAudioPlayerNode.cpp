#include "platform/avfoundation/AVAudioPlayerNode.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/avfoundation/AVAudioChannelMapping.hpp"
#include "platform/foundation/NSException.hpp"

void AVAudioPlayerNode::scheduleBuffer(std::shared_ptr<AVAudioPCMBuffer> buffer) {
    if (!buffer || !buffer->floatChannelData() || (buffer->format()->isInterleaved() && buffer->format()->channelCount() > 1))
        NSException::raise(NSInvalidArgumentException, "the player node plays deinterleaved float buffers only");
    publish(false, std::move(buffer));
}

void AVAudioPlayerNode::scheduleFile(AVAudioFile& file) {
    if (file.processingFormat()->commonFormat() != AVAudioCommonFormat::pcmFormatFloat32)
        throw NSError(NSOSStatusErrorDomain, kAudioFileUnsupportedDataFormatError);
    file.setFramePosition(0);
    publish(false, AVAudioFileReadToEnd(file));
}

void AVAudioPlayerNode::stop() {
    playing_.store(false);
    publish(true, nullptr);
}

void AVAudioPlayerNode::publish(bool restart, std::shared_ptr<AVAudioPCMBuffer> add) {
    std::lock_guard<std::mutex> lock(scheduleMutex_);
    if (restart) {
        items_.clear();
        ++epoch_;
    }
    if (add) items_.push_back(std::move(add));
    schedule_.publish(std::make_unique<Schedule>(Schedule{items_, epoch_}));
}

OSStatus AVAudioPlayerNode::renderBus(const AVAudioRenderPull&, NSUInteger, const AudioTimeStamp&,
                                      AUAudioFrameCount frames, AudioBufferList* out) {
    AVAudioSilence(out, frames);
    const Schedule* schedule = schedule_.begin();
    if (schedule && schedule->epoch != renderEpoch_) {
        renderEpoch_ = schedule->epoch;
        item_ = 0;
        frame_ = 0;
    }
    AUAudioFrameCount done = 0;
    while (schedule && playing_.load(std::memory_order_relaxed) && done < frames && item_ < schedule->items.size()) {
        const AVAudioPCMBuffer& item = *schedule->items[item_];
        const AVAudioFrameCount n = std::min<AVAudioFrameCount>(frames - done, item.frameLength() - frame_);
        const std::uint32_t sources = item.format()->channelCount();
        for (UInt32 c = 0; c < out->mNumberBuffers; ++c) {
            const std::uint32_t source = sources == 1 ? 0 : c;
            if (source >= sources) continue;
            std::memcpy(static_cast<float*>(out->mBuffers[c].mData) + done, item.floatChannelData()[source] + frame_,
                        n * sizeof(float));
        }
        done += n;
        frame_ += n;
        if (frame_ >= item.frameLength()) {
            ++item_;
            frame_ = 0;
        }
    }
    schedule_.end();
    return noErr;
}
