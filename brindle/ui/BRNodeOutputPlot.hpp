#pragma once
// Views that draw the live output of a node: a tap on output bus 0 hands the plot view the last
// `bufferSize` frames of channel 0 of every tapped buffer, on the engine's tap thread, without
// copying or allocating here (the plot view copies). "IAAConnected" and "IAADisconnected" on the
// default centre reinstall the tap.
// Decided here: a tapped buffer hands n = min(bufferSize, its frame length, 8192) samples, the
// last n it holds; the buffer itself is left as delivered. A plot removes only the tap it
// installed, so a second plot on a tapped bus never ends the first one's drawing.
#include <cstdint>
#include <memory>
#include <vector>

#include "brindle/internals/BRNode.hpp"
#include "platform/accelerate/FFTAnalyser.hpp"
#include "platform/avfoundation/AVAudioNodeTap.hpp"
#include "platform/foundation/NSNotificationCenter.hpp"
#include "platform/uikit/AudioPlotView.hpp"

class BRNodeOutputPlot : public AudioPlotView {
public:
    static std::shared_ptr<BRNodeOutputPlot> create(std::shared_ptr<BRNode> node, CGRect frame,
                                                    std::uint32_t bufferSize = 1024);
    // From an interface file: taps the engine's output.
    static std::shared_ptr<BRNodeOutputPlot> create(const NSCoder& coder);
    ~BRNodeOutputPlot() override;

    bool isConnected() const { return isConnected_; }
    void setIsConnected(bool c) { isConnected_ = c; }
    bool isNotConnected() const { return !isConnected_; }
    std::uint32_t bufferSize() const { return bufferSize_.load(std::memory_order_relaxed); }
    void setBufferSize(std::uint32_t n) { bufferSize_.store(n, std::memory_order_relaxed); }
    const std::shared_ptr<BRNode>& node() const { return node_; }
    // Moves the tap: pause, store, resume.
    void setNode(std::shared_ptr<BRNode> node);

    virtual void setupNode(const std::shared_ptr<BRNode>& input);
    virtual void pause();
    virtual void resume() { setupNode(node_); }
    void reconnect();

    // The block installed on the node; it holds the plot weakly.
    static AVAudioNodeTapBlock tapBlock(std::weak_ptr<BRNodeOutputPlot> plot);

    // Tag types that keep the constructors for `create` and subclasses.
    explicit BRNodeOutputPlot(CGRect frame);
    explicit BRNodeOutputPlot(const NSCoder& coder);

protected:
    // Tap thread: the samples picked from one buffer.
    virtual void receive(const float* samples, std::uint32_t count) { updateBuffer(samples, count); }
    // Whether a tap that outlives its plot says so in the log.
    virtual bool logsWhenGone() const { return true; }
    // The steps after the constructor: tap the node, keep it, listen for the reconnect names.
    void start(const std::shared_ptr<BRNode>& node);
    template <class T>
    static std::shared_ptr<T> made(std::shared_ptr<T> plot, const std::shared_ptr<BRNode>& node,
                                   std::uint32_t bufferSize) {
        plot->setBufferSize(bufferSize);
        static_cast<BRNodeOutputPlot&>(*plot).start(node);
        return plot;
    }
    void setupPlot();

private:
    void removeOwnTap();
    bool isConnected_ = false;
    bool tapInstalled_ = false;
    std::atomic<std::uint32_t> bufferSize_{1024};
    std::shared_ptr<BRNode> node_;
    std::vector<NSNotificationToken> observers_;
};

// The engine's output as a scrolling level history.
class BRRollingOutputPlot : public BRNodeOutputPlot {
public:
    static std::shared_ptr<BRRollingOutputPlot> create(CGRect frame, std::uint32_t bufferSize = 1024);
    static std::shared_ptr<BRRollingOutputPlot> create(const NSCoder& coder);
    // A plain view of (0, 0, width, height) holding a new rolling plot of the same frame.
    static std::shared_ptr<UIView> createView(CGFloat width, CGFloat height);
    using BRNodeOutputPlot::BRNodeOutputPlot;
};

// The engine's output as a plain waveform inside a container view.
class BROutputWaveformPlot : public BRNodeOutputPlot {
public:
    static std::shared_ptr<BROutputWaveformPlot> create(std::shared_ptr<BRNode> node, CGRect frame,
                                                        std::uint32_t bufferSize = 1024);
    static std::shared_ptr<BROutputWaveformPlot> create(const NSCoder& coder);
    static std::shared_ptr<UIView> createView(CGFloat width, CGFloat height);
    using BRNodeOutputPlot::BRNodeOutputPlot;
};

// The live spectrum of a node: each tapped block goes through the plot package's FFT analyser
// and its N values (N/2 squared magnitudes scaled by 10/(2N), then N/2 zeros) are handed to the
// plot view. The analyser is made on the first tap set-up and kept.
// Decided here: the values are handed to the plot view on the tap thread, where the view copies
// them, so drawing never reads the analyser's array while it is rewritten and the tap thread
// allocates nothing; a tap that outlives its plot returns silently.
class BRNodeFFTPlot : public BRNodeOutputPlot, public FFTAnalyserDelegate {
public:
    static std::shared_ptr<BRNodeFFTPlot> create(std::shared_ptr<BRNode> node, CGRect frame,
                                                 std::uint32_t bufferSize = 1024);
    static std::shared_ptr<BRNodeFFTPlot> create(const NSCoder& coder);
    using BRNodeOutputPlot::BRNodeOutputPlot;

    FFTAnalyser* fft() const { return fft_.get(); }
    void setupNode(const std::shared_ptr<BRNode>& input) override;
    void fftAnalyserDidCompute(FFTAnalyser& fft, const float* values, std::size_t count) override;

protected:
    void receive(const float* samples, std::uint32_t count) override;
    bool logsWhenGone() const override { return false; }

private:
    std::unique_ptr<FFTAnalyser> fft_;
};
