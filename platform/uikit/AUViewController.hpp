#pragma once
// The view controller an audio-unit extension shows inside its host, and the factory interface
// through which the host asks the extension for its unit.
// Decided here: the controller is a plain view controller; the host embeds its view wherever it
// shows plug-in views (an LV2 host's parent window through UIXlibWindow.hpp).
#include <memory>

#include "platform/audiotoolbox/AUAudioUnit.hpp"
#include "platform/uikit/UIViewController.hpp"

class AUViewController : public UIViewController {
public:
    AUViewController() = default;
    explicit AUViewController(const NSCoder& coder) : UIViewController(coder) {}
};

class AUAudioUnitFactory {
public:
    virtual ~AUAudioUnitFactory() = default;
    // `createAudioUnit(with:)`: throws the unit's NSError.
    virtual std::shared_ptr<AUAudioUnit> createAudioUnit(const AudioComponentDescription& componentDescription) = 0;
};
