#pragma once
// The platform's player node: a source with no inputs whose one output bus takes the format of the
// connection made from it. Decided here where the platform is left open:
// - `scheduleFile` reads the file whole, from its first frame, when it is scheduled (a failed read
//   throws the file's NSError and schedules nothing); `scheduleBuffer` keeps the buffer. What is
//   scheduled plays in order, once, as soon as the node plays; there are no start times and no
//   completion handlers.
// - `play` starts at the next render cycle; `stop` ends playback and forgets everything scheduled.
//   `isPlaying` stays true after the last item ends, until `stop`.
// - Items are played at the output's rate without conversion; a mono item sounds on every output
//   channel, otherwise channel i plays on channel i.
// Rendering neither allocates nor locks.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/avfoundation/AVAudioNode.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"
#include "platform/avfoundation/AVAudioRenderHandoff.hpp"

class AVAudioPlayerNode : public AVAudioNode {
public:
    NSUInteger numberOfInputs() const override { return 0; }
    std::string description() const override { return describe("AVAudioPlayerNode"); }

    // A buffer that is not deinterleaved float is refused (NSInvalidArgumentException).
    void scheduleBuffer(std::shared_ptr<AVAudioPCMBuffer> buffer);
    void scheduleFile(AVAudioFile& file);
    void play() { playing_.store(true); }
    void stop();
    bool isPlaying() const { return playing_.load(); }

    OSStatus renderBus(const AVAudioRenderPull& pull, NSUInteger bus, const AudioTimeStamp& ts,
                       AUAudioFrameCount frames, AudioBufferList* out) override;

private:
    struct Schedule {
        std::vector<std::shared_ptr<AVAudioPCMBuffer>> items;
        std::uint64_t epoch = 0;  // a new epoch starts playback over
    };
    void publish(bool restart, std::shared_ptr<AVAudioPCMBuffer> add);

    std::mutex scheduleMutex_;
    std::vector<std::shared_ptr<AVAudioPCMBuffer>> items_;
    std::uint64_t epoch_ = 0;
    AVAudioRenderHandoff<Schedule> schedule_;
    std::atomic<bool> playing_{false};
    // Render side.
    std::uint64_t renderEpoch_ = 0;
    std::size_t item_ = 0;
    AVAudioFrameCount frame_ = 0;
};
