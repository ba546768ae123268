/*
 * Brings together an audio unit and a root screen that may arrive in either order. createAudioUnit
 * and viewDidLoad both lead to handConductor, and parentController gives both the same screen as
 * long as something keeps it alive. The screen loader is shared by all controllers and guarded by
 * a mutex.
 */
#include "tessaline/audiounit/AudioUnitViewController.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/OSLogSink.hpp"
#include "platform/uikit/UIScreen.hpp"
#include "tessaline/audiounit/CrashReportClient.hpp"
#include "tessaline/audiounit/Tessaline2000_AudioUnit.hpp"

namespace {
// Function-local statics are built on first use, so a loader may register even during another
// source file's static initialisation.
std::mutex& loaderMutex() {
    static std::mutex m;
    return m;
}
RootScreenLoader& loader() {
    static RootScreenLoader l;
    return l;
}
void trace(const char* text) {
    os_log_console(std::string("deboog: ") + text);
}
}  // namespace

void AudioUnitViewController::registerRootScreenLoader(RootScreenLoader l) {
    std::lock_guard lock(loaderMutex());
    loader() = std::move(l);
}

std::string AudioUnitViewController::applicationSecret() {
    const char* secret = std::getenv("TESSALINE_CRASH_REPORT_SECRET");
    return secret ? secret : "";
}

std::string AudioUnitViewController::rootScreenIdentifier(InterfaceIdiom idiom) {
    return idiom == InterfaceIdiom::phone ? "iPhoneParentController" : "ParentController";
}

AudioUnitViewController::AudioUnitViewController(const InterfaceFileCoder&) {}
AudioUnitViewController::AudioUnitViewController(std::optional<std::string>, NSBundle*) {}

std::shared_ptr<AudioUnitRootScreen> AudioUnitViewController::parentController() {
    // The cache is weak: the screen lives only while others hold it, as child_ does after
    // viewDidLoad. Once it is released, the next call makes a new one.
    if (auto cached = parentControllerCache.lock()) return cached;
    RootScreenLoader l;
    {
        // The loader is copied under the lock and called outside it, so one that registers another
        // loader does not deadlock.
        std::lock_guard lock(loaderMutex());
        l = loader();
    }
    if (!l.instantiate) return nullptr;
    const InterfaceIdiom idiom = l.idiom ? l.idiom() : InterfaceIdiom::unspecified;
    auto screen = l.instantiate("Parent", rootScreenIdentifier(idiom));
    parentControllerCache = screen;
    return screen;
}

void AudioUnitViewController::handConductor(const std::shared_ptr<AUAudioUnit>& unit) {
    auto screen = parentController();
    if (!screen) return;
    const auto instrument = std::dynamic_pointer_cast<Tessaline2000_AudioUnit>(unit);
    // A unit of another type clears the screen's conductor, and the panes are told of that too.
    screen->conductor = instrument ? instrument->conductor : nullptr;
    screen->passConductorToPanes();
}

void AudioUnitViewController::loadView() {
    auto root = std::make_shared<UIView>(UIScreen::main().bounds());
    auto container = std::make_shared<UIView>(root->bounds());
    container->setAutoresizingMask(UIViewAutoresizing::flexibleWidth | UIViewAutoresizing::flexibleHeight);
    root->addSubview(container);
    // A weak reference is enough, since root now owns the container.
    containerView = container;
    setView(root);
}

std::shared_ptr<UIViewController> AudioUnitViewController::embedded() const {
    // Null before the view has loaded, and also when the screen is not a view controller.
    return std::dynamic_pointer_cast<UIViewController>(child_);
}

void AudioUnitViewController::viewDidLoad() {
    AUViewController::viewDidLoad();
    trace("AU VC didLoad");
    CrashReportClient::start(applicationSecret(), CrashReportClient::crashes);
    child_ = parentController();
    const auto screen = embedded();
    const auto container = containerView.lock();
    if (screen && container) {
        // UIKit's containment order: addChild first, then the view, and didMove last.
        addChild(screen);
        const auto view = screen->view();
        container->addSubview(view);
        // Filling the bounds first gives the mask a full-size frame to keep in step.
        view->setFrame(container->bounds());
        view->setAutoresizingMask(UIViewAutoresizing::flexibleWidth | UIViewAutoresizing::flexibleHeight);
        screen->didMove(std::static_pointer_cast<UIViewController>(shared_from_this()));
    }
    // Covers a unit created before the view. If its screen was released meanwhile, the new one
    // gets the conductor here.
    if (audioUnit) handConductor(audioUnit);
}

void AudioUnitViewController::viewWillAppear(bool animated) {
    if (auto screen = embedded()) screen->beginAppearance(true, animated);
}
void AudioUnitViewController::viewDidAppear(bool animated) {
    if (auto screen = embedded()) screen->endAppearance(true, animated);
}
void AudioUnitViewController::viewWillDisappear(bool animated) {
    if (auto screen = embedded()) screen->beginAppearance(false, animated);
}
void AudioUnitViewController::viewDidDisappear(bool animated) {
    if (auto screen = embedded()) screen->endAppearance(false, animated);
}

std::shared_ptr<AUAudioUnit> AudioUnitViewController::createAudioUnit(const AudioComponentDescription& description) {
    trace("createAudioUnit with from AUVC");
    std::shared_ptr<AUAudioUnit> unit = std::make_shared<Tessaline2000_AudioUnit>(description);
    audioUnit = unit;
    // Screens live on the main thread; hosts call from wherever they like.
    if (DispatchQueue::isMainThread()) {
        handConductor(unit);
    } else {
        // Holds the unit strongly and the controller weakly: if the controller is gone when the
        // block runs, nothing happens.
        DispatchQueue::main().async([weak = weak_from_this(), unit] {
            if (auto self = weak.lock()) static_cast<AudioUnitViewController&>(*self).handConductor(unit);
        });
    }
    return unit;
}
