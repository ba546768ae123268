/*
 * Wraps an instantiated audio unit in a node and forwards render requests to it. The callback in
 * instantiateUnit attaches the unit to the engine, stores it in internalAU_ and then connects the
 * input. The render methods reach the unit through unit(), which throws while internalAU_ is
 * empty. The overloads that take an error pointer call the throwing ones and turn a caught NSError
 * into a false or null result.
 */
#include "brindle/playback/offline/BROfflineRenderNode.hpp"

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRSettings.hpp"

std::shared_ptr<BROfflineRenderNode> BROfflineRenderNode::create(const std::shared_ptr<BRNode>& input) {
    std::shared_ptr<BROfflineRenderNode> node(new BROfflineRenderNode());
    // The description has to be registered before instantiateUnit asks for a unit under it.
    BRComponent<BROfflineRenderNode>::registerComponent();
    instantiateUnit(node, ComponentDescription(), input);
    return node;
}

void BROfflineRenderNode::instantiateUnit(const std::shared_ptr<BROfflineRenderNode>& node,
                                          const AudioComponentDescription& desc, const std::shared_ptr<BRNode>& input) {
    // The callback holds the node weakly, so a pending instantiation does not keep a dropped node
    // alive; the input is held strongly until the callback is gone.
    std::weak_ptr<BROfflineRenderNode> weak = node;
    AVAudioUnit::instantiate(desc, 0, [weak, input](std::shared_ptr<AVAudioUnit> avUnit, std::optional<NSError> error) {
        auto self = weak.lock();
        if (!self) {
            BRLog("Error: self is nil");
        } else if (error) {
            BRLog("Error creating AVAudioUnit: " + error->description());
        } else if (avUnit) {
            // The engine must know the unit before anything is connected to it, so attaching comes
            // first and the input last.
            BRManager::engine()->attach(avUnit);
            self->setAvAudioUnit(avUnit);
            self->setAvAudioNode(avUnit);
            // A unit of another class leaves internalAU_ null: the node still sits in the graph,
            // but its renders throw from unit().
            self->internalAU_ = std::dynamic_pointer_cast<BROfflineRenderAudioUnit>(avUnit->auAudioUnit());
            if (input) input->BROutput::connect(self, self->nextInput().bus);
        } else {
            BRLog("Error: AVAudioUnit is nil");
        }
    });
}

BROfflineRenderAudioUnit& BROfflineRenderNode::unit() const {
    if (!internalAU_)
        throw NSError(ErrorDomain, 1,
                      {{NSLocalizedDescriptionKey, std::string("BROfflineRenderNode has no audio unit: its instantiation failed")}});
    return *internalAU_;
}

void BROfflineRenderNode::renderToURL(const URL& url, double duration, const std::optional<AVAudioSettings>& settings,
                                      const RenderProgress& progress) {
    std::optional<NSError> error;
    if (!unit().renderToFile(url, duration, settings, &error, progress)) throw *error;
}

std::shared_ptr<AVAudioPCMBuffer> BROfflineRenderNode::renderToBuffer(double duration, const RenderProgress& progress) {
    std::optional<NSError> error;
    auto buffer = unit().renderToBuffer(duration, &error, progress);
    if (!buffer) throw *error;
    return buffer;
}

bool BROfflineRenderNode::renderToURL(const URL& url, double duration, const std::optional<AVAudioSettings>& settings,
                                      NSError* error, const RenderProgress& progress) {
    try {
        renderToURL(url, duration, settings, progress);
        return true;
    } catch (const NSError& e) {
        // Passing null for error is allowed; the caller then learns only that the render failed.
        if (error) *error = e;
        return false;
    }
}

std::shared_ptr<AVAudioPCMBuffer> BROfflineRenderNode::renderToBuffer(double duration, NSError* error,
                                                                      const RenderProgress& progress) {
    try {
        return renderToBuffer(duration, progress);
    } catch (const NSError& e) {
        if (error) *error = e;
        return nullptr;
    }
}
