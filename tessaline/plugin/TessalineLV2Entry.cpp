// The module's two exported symbols: the LV2 descriptors of the instrument and of its view.
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>

#include <cstring>

#include "tessaline/plugin/TessalineLV2Plugin.hpp"
#include "tessaline/plugin/TessalineLV2UI.hpp"

namespace {
// Valid because the handle was made from a pointer of exactly this type in instantiate.
TessalineLV2Plugin* self(LV2_Handle handle) { return static_cast<TessalineLV2Plugin*>(handle); }

LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char* bundlePath, const LV2_Feature* const* features) {
    // Ownership passes to the host, which gives it back through cleanup. A null from create goes
    // out as a null handle, which tells the host that instantiation failed.
    return TessalineLV2Plugin::create(rate, bundlePath, features).release();
}
void connectPort(LV2_Handle h, uint32_t port, void* data) { self(h)->connectPort(port, data); }
void activate(LV2_Handle h) { self(h)->activate(); }
void run(LV2_Handle h, uint32_t frames) { self(h)->run(frames); }
void deactivate(LV2_Handle h) { self(h)->deactivate(); }
void cleanup(LV2_Handle h) { delete self(h); }

// The host's flags and features are dropped here, so they cannot influence what is saved.
LV2_State_Status save(LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t,
                      const LV2_Feature* const*) {
    return self(h)->save(store, handle);
}
LV2_State_Status restore(LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t,
                         const LV2_Feature* const*) {
    return self(h)->restore(retrieve, handle);
}

const void* extensionData(const char* uri) {
    // Static, because the host keeps using the returned pointer after the call. URIs are compared
    // by their text, and an unknown one yields null.
    static const LV2_State_Interface state{save, restore};
    return std::strcmp(uri, LV2_STATE__interface) == 0 ? &state : nullptr;
}

// The fields are filled by position, so their order has to follow the LV2 struct.
const LV2_Descriptor kDescriptor{TessalineLV2::kPluginURI, instantiate, connectPort, activate, run,
                                 deactivate, cleanup, extensionData};

TessalineLV2UI* view(LV2UI_Handle handle) { return static_cast<TessalineLV2UI*>(handle); }

LV2UI_Handle instantiateView(const LV2UI_Descriptor*, const char*, const char* bundlePath, LV2UI_Write_Function write,
                             LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
    // Released to the host in the same way as the instrument; cleanupView deletes it.
    return TessalineLV2UI::create(bundlePath, write, controller, widget, features).release();
}
void cleanupView(LV2UI_Handle h) { delete view(h); }
void portEvent(LV2UI_Handle h, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    view(h)->portEvent(port, size, format, buffer);
}
// The result goes straight to the host, for which a non-zero value means the view has closed.
int idleView(LV2UI_Handle h) { return view(h)->idle(); }
// The handle is cast to the view, so the caller has to pass the view's own handle, not the null
// one stored in the resize struct.
int resizeView(LV2UI_Feature_Handle h, int width, int height) { return view(h)->resize(width, height); }

const void* viewExtensionData(const char* uri) {
    static const LV2UI_Idle_Interface idle{idleView};
    static const LV2UI_Resize resize{nullptr, resizeView};
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0) return &idle;
    if (std::strcmp(uri, LV2_UI__resize) == 0) return &resize;
    return nullptr;
}

const LV2UI_Descriptor kViewDescriptor{TessalineLV2::kUIURI, instantiateView, cleanupView, portEvent,
                                       viewExtensionData};
}  // namespace

// Hosts count up from 0 until they get null, so index 1 ends the list. C linkage keeps the name
// findable by symbol lookup.
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &kViewDescriptor : nullptr;
}
