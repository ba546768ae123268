#pragma once
// An effect node that passes its input through and, on request, pulls a given duration of it
// faster than real time into an audio file or a PCM buffer, through its BROfflineRenderAudioUnit.
// The node must be connected and the engine must have rendered at least once before a render.
// Without a unit (instantiation failed) the render operations throw a clear error.
#include <memory>
#include <optional>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/internals/BROfflineRenderAudioUnit.hpp"
#include "platform/foundation/NSError.hpp"

class BROfflineRenderNode : public BRNode {
public:
    using BRAudioUnitType = BROfflineRenderAudioUnit;
    using RenderProgress = BROfflineRenderAudioUnit::RenderProgress;
    static constexpr const char* typeName = "BROfflineRenderNode";
    static inline const std::string ErrorDomain = "BROfflineRenderNode";
    static AudioComponentDescription ComponentDescription() { return BRComponentDescription::effect("mnrn"); }

    // The only way to make the node; its unit exists and the input is connected on return.
    static std::shared_ptr<BROfflineRenderNode> create(const std::shared_ptr<BRNode>& input = nullptr);

    const std::shared_ptr<BROfflineRenderAudioUnit>& internalAU() const { return internalAU_; }

    // False, and not settable, without a unit.
    bool internalRenderEnabled() const { return internalAU_ && internalAU_->internalRenderEnabled(); }
    void setInternalRenderEnabled(bool enabled) {
        if (internalAU_) internalAU_->setInternalRenderEnabled(enabled);
    }

    // Throw the unit's error (see BROfflineRenderAudioUnit for the progress handler).
    void renderToURL(const URL& url, double duration, const std::optional<AVAudioSettings>& settings = std::nullopt,
                     const RenderProgress& progress = nullptr);
    std::shared_ptr<AVAudioPCMBuffer> renderToBuffer(double duration, const RenderProgress& progress = nullptr);
    // The same with a success flag (or the buffer) and the error.
    bool renderToURL(const URL& url, double duration, const std::optional<AVAudioSettings>& settings, NSError* error,
                     const RenderProgress& progress = nullptr);
    std::shared_ptr<AVAudioPCMBuffer> renderToBuffer(double duration, NSError* error,
                                                     const RenderProgress& progress = nullptr);

protected:
    BROfflineRenderNode() = default;
    // Instantiates the unit registered under the description, logging what goes wrong, and
    // connects the input on its next free bus.
    static void instantiateUnit(const std::shared_ptr<BROfflineRenderNode>& node, const AudioComponentDescription& desc,
                                const std::shared_ptr<BRNode>& input);

private:
    BROfflineRenderAudioUnit& unit() const;
    std::shared_ptr<BROfflineRenderAudioUnit> internalAU_;
};
