#pragma once
// A node of the framework's own sequencer: owns one sequencer engine unit and aims its MIDI at
// the unit of a target node. It has no sound of its own; it joins the engine's final mixer (through
// `BRManager::internalConnections`) only so that the engine pulls its unit every cycle.
#include <cstdint>
#include <memory>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/midi/BRMIDIEvent.hpp"
#include "brindle/midi/BRMIDIStatus.hpp"
#include "brindle/sequencing/BRSequencerEngine.hpp"

class BRSequencerTrack : public BRNode {
public:
    using BRAudioUnitType = BRSequencerEngine;
    static constexpr const char* typeName = "BRSequencerTrack";
    static AudioComponentDescription ComponentDescription() { return BRComponentDescription::instrument("sqcr"); }

    // The unit exists (when it could be made) and the track waits in the internal connections.
    static std::shared_ptr<BRSequencerTrack> create();
    static std::shared_ptr<BRSequencerTrack> create(const std::shared_ptr<BRNode>& targetNode);

    // Writing the field alone does not re-aim the engine; setTarget does.
    const std::shared_ptr<BRNode>& targetNode() const { return targetNode_; }
    void setTargetNode(std::shared_ptr<BRNode> node) { targetNode_ = std::move(node); }
    virtual void setTarget(const std::shared_ptr<BRNode>& node);

    const std::shared_ptr<BRSequencerEngine>& internalAU() const { return internalAU_; }
    double rampDuration() const { return rampDuration_; }
    void setRampDuration(double seconds);

    virtual double length() const { return internalAU_ ? internalAU_->length() : 0; }
    virtual void setLength(double beats) {
        if (internalAU_) internalAU_->setLength(beats);
    }
    virtual double tempo() const { return internalAU_ ? internalAU_->tempo() : 0; }
    virtual void setTempo(double bpm) {
        if (internalAU_) internalAU_->setTempo(bpm);
    }
    virtual double maximumPlayCount() const { return internalAU_ ? internalAU_->maximumPlayCount() : 0; }
    virtual void setMaximumPlayCount(double count) {
        if (internalAU_) internalAU_->setMaximumPlayCount(count);
    }
    virtual bool seqEnabled() const { return internalAU_ && internalAU_->seqEnabled(); }
    virtual void setSeqEnabled(bool enabled) {
        if (internalAU_) internalAU_->setSeqEnabled(enabled);
    }
    virtual bool loopEnabled() const { return internalAU_ && internalAU_->loopEnabled(); }
    virtual void setLoopEnabled(bool enabled) {
        if (internalAU_) internalAU_->setLoopEnabled(enabled);
    }
    virtual bool isPlaying() const { return internalAU_ && internalAU_->isPlaying(); }
    virtual double currentPosition() const { return internalAU_ ? internalAU_->currentPosition() : 0; }

    virtual void play();
    virtual void playFromStart();
    virtual void playAfterDelay(double beats);
    // Ends the notes that are sounding.
    virtual void stop();
    virtual void rewind();
    virtual void seek(double beat);
    virtual void stopPlayingNotes();

    // Notes carry their channel: 0x90|channel and 0x80|channel.
    virtual void add(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel, double position,
                     double duration);
    virtual void add(BRMIDIStatus status, std::uint8_t data1, std::uint8_t data2, double position);
    // Only channel-voice messages of three or more bytes are kept.
    virtual void add(const BRMIDIEvent& event, double position);
    virtual void removeEvent(double position);
    virtual void removeNote(double position);
    virtual void clear();

protected:
    BRSequencerTrack() = default;

private:
    std::shared_ptr<BRNode> targetNode_;
    double rampDuration_ = 0;
    std::shared_ptr<BRSequencerEngine> internalAU_;
};
