#pragma once
// A shape layer that turns a float array into a filled waveform path, mirrored about its
// horizontal centre by default; the path is rebuilt when the size, mirroring or gain changes.
// At most about one point per whole unit of width is drawn however long the table is.
// Decided here: `gain` scales the drawn values; a table whose absolute maximum is 0 draws a flat
// line (no division by zero).
#include <memory>
#include <optional>
#include <vector>

#include "platform/quartzcore/CAShapeLayer.hpp"
#include "platform/uikit/NSCoder.hpp"
#include "platform/uikit/UIColor.hpp"

class BRWaveformLayer : public CAShapeLayer {
public:
    BRWaveformLayer() = default;
    // The presentation copy: base and shape properties only, no waveform fields.
    BRWaveformLayer(const BRWaveformLayer& other) : CAShapeLayer(other) {}
    explicit BRWaveformLayer(const NSCoder&) {}
    static std::shared_ptr<BRWaveformLayer> create(std::vector<float> table, std::optional<UIColor> fillColor = {},
                                                   std::optional<UIColor> strokeColor = {},
                                                   std::optional<UIColor> backgroundColor = {},
                                                   float opacity = 1, bool isMirrored = true);

    bool allowActions = true;
    bool isMirrored() const { return mirrored_; }
    void setIsMirrored(bool m);
    const std::optional<std::vector<float>>& table() const { return table_; }
    // Refuses an array holding a non-finite value (the old table stays); does not rebuild.
    void setTable(std::optional<std::vector<float>> table);
    bool isEmpty() const { return !table_ || table_->empty(); }
    float gain() const { return gain_; }
    void setGain(float g);
    double absmax() const { return absmax_; }

    void updateLayer();
    void updateLayer(CGSize size);
    void dispose();
    std::shared_ptr<CAAction> action(const std::string& key) const override;

    // The path for a size; none without values or when both sides are 0.
    std::optional<CGPath> createPath(CGSize size) const;

private:
    bool mirrored_ = true;
    std::optional<std::vector<float>> table_;
    float gain_ = 1.0f;
    double absmax_ = 1.0;
};

// The larger of the maximum (1 when empty) and the magnitude of the minimum (1 when empty).
double BRAbsoluteMaximum(const float* values, std::size_t count);
