/*
 * Opens the instrument's screen inside a host's X11 window and keeps the view, the unit and the
 * host's ports in step. Creation checks the host's features, borrows the unit from the plug-in
 * instance, builds the window and its controller, then registers an observer on the parameter
 * tree. A change in the view runs from the tree through that observer to the host's write
 * function; a port event sets the parameter with the observer's token, so it is not written back.
 * The host's idle call drives both window events and the main run loop.
 */
#include "tessaline/plugin/TessalineLV2UI.hpp"

#include <lv2/instance-access/instance-access.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/audiotoolbox/AUParameterTree.hpp"
#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/NSBundle.hpp"
#include "platform/foundation/OSLogSink.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/uikit/UIWindow.hpp"
#include "platform/uikit/UIXlibWindow.hpp"
#include "tessaline/audiounit/AudioUnitViewController.hpp"
#include "tessaline/plugin/TessalineLV2Plugin.hpp"
#include "tessaline/plugin/TessalineLV2URIs.hpp"
#include "tessaline/screens/ParentController.hpp"

namespace {
// The pad layout's design size.
constexpr CGSize kViewSize{1024, 768};

// A feature may be offered with null data, which the result alone cannot tell from a feature not
// offered; `present` tells them apart.
const void* feature(const LV2_Feature* const* features, const char* uri, bool* present = nullptr) {
    for (auto f = features; f && *f; ++f)
        if (std::strcmp((*f)->URI, uri) == 0) {
            if (present) *present = true;
            return (*f)->data;
        }
    return nullptr;
}
}  // namespace

std::unique_ptr<TessalineLV2UI> TessalineLV2UI::create(const char* bundlePath, LV2UI_Write_Function write,
                                                        LV2UI_Controller controller, LV2UI_Widget* widget,
                                                        const LV2_Feature* const* features) {
    auto* plugin = static_cast<TessalineLV2Plugin*>(const_cast<void*>(feature(features, LV2_INSTANCE_ACCESS_URI)));
    bool hasParent = false;
    const void* parent = feature(features, LV2_UI__parent, &hasParent);
    const auto* hostResize = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize));
    // The chain names the first thing lacking, in this order; an instance-access feature whose
    // data is null counts as lacking too.
    const char* missing = !feature(features, LV2_URID__map) ? "urid:map"
                          : !plugin                          ? "instance-access"
                          : !hasParent                       ? "ui:parent"
                          : !widget                          ? "a widget to fill"
                                                             : nullptr;
    if (missing) {
        os_log_with_type(OS_LOG_DEFAULT(), OSLogType::error,
                         std::string("Tessaline: the host offers no ") + missing + " to the view");
        return nullptr;
    }
    // The host's UI thread runs the program's main queue from now on.
    RunLoop::main().makeCurrentThreadMain();
    if (bundlePath) NSBundle::setMainBundlePath(bundlePath);
    ParentController::registerStoryboards();

    // The constructor is private, so make_unique cannot reach it. A return from here on destroys a
    // half-filled object, which is why the destructor tests its members.
    std::unique_ptr<TessalineLV2UI> ui(new TessalineLV2UI);
    ui->write_ = write;
    ui->host_ = controller;
    ui->unit_ = plugin->sharedUnit();
    const CGRect bounds{{0, 0}, kViewSize};
    auto backend = UIXlibBackend::open(reinterpret_cast<std::uintptr_t>(parent), bounds.size);
    if (!backend) {
        os_log_with_type(OS_LOG_DEFAULT(), OSLogType::error, "Tessaline: cannot open the view's window");
        return nullptr;
    }
    // The pointer and the window number are taken before the move below empties `backend`.
    ui->backend_ = backend.get();
    const unsigned long xWindow = backend->xWindow();
    ui->window_ = std::make_shared<UIWindow>(bounds, backend->scale());
    ui->window_->setBackend(std::move(backend));
    ui->controller_ = std::make_shared<AudioUnitViewController>(InterfaceFileCoder{});
    ui->controller_->audioUnit = ui->unit_;
    ui->window_->setRootViewController(ui->controller_);
    ui->window_->makeKeyAndVisible();
    // Registered after the screens are built, so values set while building them write no port.
    if (const auto tree = ui->unit_->parameterTree()) {
        TessalineLV2UI* self = ui.get();
        ui->token_ = tree->tokenByAddingParameterObserver(
            [self](AUParameterAddress address, AUValue value) { self->controlMoved(address, value); });
    }
    if (hostResize && hostResize->ui_resize)
        hostResize->ui_resize(hostResize->handle, ui->backend_->pixelWidth(), ui->backend_->pixelHeight());
    *widget = reinterpret_cast<LV2UI_Widget>(static_cast<std::uintptr_t>(xWindow));
    return ui;
}

TessalineLV2UI::~TessalineLV2UI() {
    // The observer holds a bare pointer to this object, so it goes first.
    if (const auto tree = unit_ ? unit_->parameterTree() : nullptr; tree && token_) tree->removeParameterObserver(token_);
    if (window_) {
        RunLoop::main().makeCurrentThreadMain();
        window_->setRootViewController(nullptr);
        window_->setHidden(true);
    }
    controller_.reset();
    window_.reset();
    // What the view left queued (frames, the screens' updates) runs now, against nothing.
    RunLoop::main().runUntilIdle();
}

void TessalineLV2UI::controlMoved(AUParameterAddress address, AUValue value) {
    // A parameter's address is also its port index.
    if (!write_ || address >= TessalineLV2::kParameterPorts || !DispatchQueue::isMainThread()) return;
    write_(host_, static_cast<std::uint32_t>(address), sizeof(float), 0, &value);
}

void TessalineLV2UI::portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer) {
    // Format 0 is LV2's plain float. NaN passes the clamp unchanged and is dropped below, as is a
    // value the parameter already has.
    if (format != 0 || size != sizeof(float) || !buffer || port >= TessalineLV2::kParameterPorts) return;
    float value;
    std::memcpy(&value, buffer, sizeof value);
    value = TessalineLV2::clampedToPort(port, value);
    const auto tree = unit_->parameterTree();
    const auto parameter = tree ? tree->parameterWithAddress(port) : nullptr;
    if (!parameter || std::isnan(value) || parameter->value() == value) return;
    // As the host's own change: the observer that writes ports does not hear it.
    parameter->setValue(value, token_);
}

int TessalineLV2UI::idle() {
    RunLoop::main().makeCurrentThreadMain();
    // Events come first, so the blocks they queue run in this same call.
    backend_->dispatchPending(*window_);
    RunLoop::main().runUntilIdle();
    return backend_->isAlive() ? 0 : 1;
}

int TessalineLV2UI::resize(int width, int height) {
    if (width <= 0 || height <= 0) return 1;
    const CGFloat scale = backend_->scale();
    // Pixels become points: at scale 2, 1800 × 1400 pixels give a frame of 900 × 700.
    window_->setFrame({0, 0, width / scale, height / scale});
    return 0;
}
