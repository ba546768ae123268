#pragma once
// Stereo position swept by an oscillator over a wave table: (2 × table value − 1) × depth, so a
// table within 0 … 1 sweeps from hard left to hard right. The table is sent once, at creation,
// inside the instantiation completion; `waveform` keeps the table given.
#include "brindle/effects/BRKernelNode.hpp"
#include "brindle/tables/BRTable.hpp"

class BRAutoPanner : public BRKernelEffect<BRAutoPanner> {
public:
    static constexpr const char* typeName = "AutoPanner";

    // Without a table, a 4096-point positive sine.
    static std::shared_ptr<BRAutoPanner> create(const std::shared_ptr<BRNode>& input = nullptr, double frequency = 10,
                                                double depth = 1, std::shared_ptr<BRTable> waveform = nullptr);

    double frequency() const { return value(0); }
    void setFrequency(double v) { setValue(0, v); }
    double depth() const { return value(1); }
    void setDepth(double v) { setValue(1, v); }
    std::shared_ptr<AUParameter> frequencyParameter() const { return parameter(0); }
    std::shared_ptr<AUParameter> depthParameter() const { return parameter(1); }
    const std::shared_ptr<BRTable>& waveform() const { return waveform_; }

    BRAutoPanner(Key, double frequency, double depth, std::shared_ptr<BRTable> waveform)
        : BRKernelEffect({frequency, depth}), waveform_(std::move(waveform)) {}

protected:
    void unitAdopted() override;

private:
    std::shared_ptr<BRTable> waveform_;
};

using BRAutoPannerAudioUnit = BRKernelAudioUnit<BRAutoPanner>;

// Sends a table to a unit: its point count, then every point in index order.
void BRUploadWaveform(BRAudioUnitBase& unit, const BRTable& table);
