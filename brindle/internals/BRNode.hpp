#pragma once
// The base of every node of the framework's graph: one platform node, and the platform audio unit
// when the node is backed by one. Polyphonic nodes add the note interface and one tuning table
// shared by all of them. Toggleable nodes start and stop.
#include <cstdint>
#include <memory>
#include <vector>

#include "brindle/internals/BRConnection.hpp"
#include "brindle/tables/BRTuningTable.hpp"
#include "platform/avfoundation/AVAudioNode.hpp"
#include "platform/avfoundation/AVAudioUnit.hpp"
#include "platform/avfoundation/AVAudioUnitMIDIInstrument.hpp"

class BRNode : public BRInput {
public:
    // A placeholder node, attached nowhere; node classes whose unit arrives later start here.
    BRNode();
    BRNode(std::shared_ptr<AVAudioNode> avAudioNode, bool attach);
    BRNode(std::shared_ptr<AVAudioUnit> avAudioUnit, bool attach);
    ~BRNode() override = default;

    virtual std::shared_ptr<AVAudioNode> avAudioNode() const { return avAudioNode_; }
    virtual void setAvAudioNode(std::shared_ptr<AVAudioNode> node) { avAudioNode_ = std::move(node); }
    virtual std::shared_ptr<AVAudioUnit> avAudioUnit() const { return avAudioUnit_; }
    virtual void setAvAudioUnit(std::shared_ptr<AVAudioUnit> unit) { avAudioUnit_ = std::move(unit); }
    // The node the framework attaches, detaches and connects.
    virtual std::shared_ptr<AVAudioNode> avAudioUnitOrNode() const;
    std::shared_ptr<AVAudioNode> outputNode() const override { return avAudioUnitOrNode(); }

    // Detaches the node from the shared engine when it is in an engine.
    virtual void detach();
    // The node's own detach().
    void disconnect() { detach(); }
    // Detaches each of the nodes that is in an engine; this node takes no part.
    void disconnect(const std::vector<std::shared_ptr<AVAudioNode>>& nodes);
    // As connect(to:bus:), the destination being the target's avAudioUnitOrNode.
    void addConnectionPoint(const std::shared_ptr<BRNode>& node, std::int64_t bus);

private:
    void attachIfAsked(const std::shared_ptr<AVAudioNode>& node, bool attach);
    std::shared_ptr<AVAudioNode> avAudioNode_;
    std::shared_ptr<AVAudioUnit> avAudioUnit_;
};

// Note interface of the note-playing nodes.
class BRPolyphonic {
public:
    virtual ~BRPolyphonic() = default;
    virtual void play(std::uint8_t noteNumber, std::uint8_t velocity, double frequency, std::uint8_t channel) = 0;
    virtual void play(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel, double perNoteAdjustment) = 0;
    virtual void stop(std::uint8_t noteNumber) = 0;
};

// A polyphonic node detaches itself when it is destroyed, through its most derived detach().
// C++ destructors do not dispatch virtually, so such nodes are made with `make`, whose deleter
// calls detach() before the object is taken apart.
class BRPolyphonicNode : public BRNode, public BRPolyphonic {
public:
    BRPolyphonicNode() = default;
    BRPolyphonicNode(std::shared_ptr<AVAudioNode> node, bool attach) : BRNode(std::move(node), attach) {}
    BRPolyphonicNode(std::shared_ptr<AVAudioUnit> unit, bool attach) : BRNode(std::move(unit), attach) {}

    template <class T, class... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        return std::shared_ptr<T>(new T(std::forward<Args>(args)...), [](T* node) {
            node->detach();
            delete node;
        });
    }

    std::shared_ptr<AVAudioUnitMIDIInstrument> midiInstrument() const { return midiInstrument_; }
    void setMidiInstrument(std::shared_ptr<AVAudioUnitMIDIInstrument> i) { midiInstrument_ = std::move(i); }

    // Shared by every polyphonic node; made on first use (twelve-tone equal temperament).
    static std::shared_ptr<BRTuningTable> tuningTable();
    static void setTuningTable(std::shared_ptr<BRTuningTable> table);

    // The base only logs; subclasses play and release notes.
    void play(std::uint8_t noteNumber, std::uint8_t velocity, double frequency, std::uint8_t channel) override;
    // Looks the frequency up in the shared tuning table; note numbers past the table are ignored.
    void play(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel, double perNoteAdjustment) override;
    void stop(std::uint8_t noteNumber) override;

private:
    std::shared_ptr<AVAudioUnitMIDIInstrument> midiInstrument_;
};

// Start/stop interface of the processing nodes.
class BRToggleable {
public:
    virtual ~BRToggleable() = default;
    virtual bool isStarted() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;

    bool isPlaying() const { return isStarted(); }
    bool isStopped() const { return !isStarted(); }
    bool isBypassed() const { return !isStarted(); }
    void play() { start(); }
    void bypass() { stop(); }
};
