// The plain stand-ins of the root screen's pop-overs: each destination an empty panel, set up
// by nobody. The pop-ups themselves replace this file.
#include "tessaline/screens/RootSegues.hpp"

#include "tessaline/screens/PresetSavePopOver.hpp"

void prepareRootSegue(ParentController&, UIStoryboardSegue&, const std::shared_ptr<UIResponder>&) {}

namespace {
UIStoryboardScene plainScene(const std::string& identifier, CGSize size) {
    UIStoryboardScene s;
    s.identifier = identifier;
    s.makeController = [size](const NSCoder& coder) {
        auto c = std::make_shared<UIViewController>(coder);
        c->setPreferredContentSize(size);
        return c;
    };
    return s;
}
}  // namespace

std::vector<UIStoryboardScene> rootPopOverScenes() {
    return {PresetSavePopOver::scene(),
            plainScene("PopUpMIDIController", {660, 330}),
            plainScene("PopUpKeySettingsController", {410, 408}),
            plainScene("PopUpMODController", {380, 340}),
            plainScene("PopUpVelocityController", {340, 330}),
            plainScene("IntroController", {540, 400})};
}
