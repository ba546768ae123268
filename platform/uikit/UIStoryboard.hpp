#pragma once
// Storyboards over a registry of scene builders written in C++: each scene makes its controller,
// builds its views (connecting outlets weakly) and declares its segues. Programs register their
// storyboards by an explicit call from their entry (a static library drops objects that would
// register themselves).
// Decided here: an unknown storyboard, controller identifier or segue raises an NSException
// whose reason names it, and the name is logged.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/NSCoder.hpp"
#include "platform/uikit/UIViewController.hpp"

class NSBundle;

class UIStoryboardSegue {
public:
    enum class Kind { show, presentModally, popover, embed, custom };
    UIStoryboardSegue(std::string identifier, std::shared_ptr<UIViewController> source,
                      std::shared_ptr<UIViewController> destination)
        : identifier_(std::move(identifier)), source_(std::move(source)), destination_(std::move(destination)) {}
    virtual ~UIStoryboardSegue() = default;
    const std::string& identifier() const { return identifier_; }
    std::shared_ptr<UIViewController> source() const { return source_; }
    std::shared_ptr<UIViewController> destination() const { return destination_; }
    virtual void perform();

    Kind kind = Kind::presentModally;
    bool animated = true;
    // For embed segues: the view of the source that holds the child's view.
    std::shared_ptr<UIView> container;
    std::function<void(UIStoryboardSegue&)> customPerform;

private:
    std::string identifier_;
    std::shared_ptr<UIViewController> source_;
    std::shared_ptr<UIViewController> destination_;
};

// A segue a scene declares.
struct UIStoryboardSegueTemplate {
    std::string identifier;
    std::string destination;  // a scene of the same storyboard
    UIStoryboardSegue::Kind kind = UIStoryboardSegue::Kind::presentModally;
    UIModalPresentationStyle style = UIModalPresentationStyle::automatic;
    // The view a pop-over points at, or the container of an embedded child; the source's view
    // when it answers null.
    std::function<std::shared_ptr<UIView>(UIViewController& source)> anchor;
    unsigned arrowDirections = 15;  // UIPopoverArrowDirection bits
    bool animated = true;
};

struct UIStoryboardScene {
    std::string identifier;  // the scene's storyboard identifier
    std::function<std::shared_ptr<UIViewController>(const NSCoder&)> makeController;
    // Builds the controller's views into its (already made) root view and connects its outlets.
    std::function<void(UIViewController&)> buildView;
    std::vector<UIStoryboardSegueTemplate> segues;
};

struct UIStoryboardDefinition {
    std::string name;
    std::string initialScene;
    std::vector<UIStoryboardScene> scenes;
};

class UIStoryboard : public std::enable_shared_from_this<UIStoryboard> {
public:
    static void registerStoryboard(UIStoryboardDefinition definition);
    static void unregisterStoryboard(const std::string& name);
    static bool isRegistered(const std::string& name);

    // Raises NSException ("NSInvalidArgumentException") for an unknown name.
    static std::shared_ptr<UIStoryboard> named(const std::string& name, const NSBundle* bundle = nullptr);
    const std::string& name() const { return def_->name; }
    std::shared_ptr<UIViewController> instantiateInitialViewController();
    // Raises NSException for an identifier no scene has.
    std::shared_ptr<UIViewController> instantiateViewController(const std::string& identifier);

    const UIStoryboardScene* scene(const std::string& identifier) const;
    const UIStoryboardSegueTemplate* segue(const std::string& scene, const std::string& identifier) const;

    explicit UIStoryboard(std::shared_ptr<const UIStoryboardDefinition> def) : def_(std::move(def)) {}

private:
    std::shared_ptr<const UIStoryboardDefinition> def_;
};
