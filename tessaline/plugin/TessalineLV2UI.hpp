#pragma once
// The plug-in's view inside an LV2 host: the extension's view controller, with the instrument's
// root screen embedded, in a child of the host's parent window, working on the unit of the
// instance it is given (instance-access). A control moved in the view also writes its port
// through the host, so hosts record automation and port and unit agree; a port the host moves
// sets the unit's parameter, and the controls follow it.
// Decided here:
// - The host's UI thread is the program's main thread: each idle call reads the window's events
//   and runs the main run loop (queued blocks, timers, frames) without waiting.
// - The view opens at the pad layout's size, 1024 × 768 points, and tells the host so
//   (ui:resize); it follows the host's resizes of its window and those through its own ui:resize
//   interface.
// - Inside a host the main bundle, where the screens find their images, is the LV2 bundle.
// - Only changes made on the UI thread reach the host; changes the host made (port events, and
//   its ports applied while rendering) are not echoed back.
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <cstdint>
#include <memory>

#include "platform/audiotoolbox/AUParameterNode.hpp"

class AudioUnitViewController;
class Tessaline2000_AudioUnit;
class UIWindow;
class UIXlibBackend;

class TessalineLV2UI {
public:
    // Null, with the reason in the log, when the host lacks a required feature or the window
    // cannot be made.
    static std::unique_ptr<TessalineLV2UI> create(const char* bundlePath, LV2UI_Write_Function write,
                                                  LV2UI_Controller controller, LV2UI_Widget* widget,
                                                  const LV2_Feature* const* features);
    ~TessalineLV2UI();

    void portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer);
    // 0 while the view is open; 1 once its window is gone.
    int idle();
    // The host's size for the view, in pixels.
    int resize(int width, int height);

private:
    TessalineLV2UI() = default;
    void controlMoved(AUParameterAddress address, AUValue value);

    LV2UI_Write_Function write_ = nullptr;
    LV2UI_Controller host_ = nullptr;
    std::shared_ptr<Tessaline2000_AudioUnit> unit_;
    std::shared_ptr<AudioUnitViewController> controller_;
    std::shared_ptr<UIWindow> window_;
    UIXlibBackend* backend_ = nullptr;  // owned by the window
    AUParameterObserverToken token_ = 0;
};
