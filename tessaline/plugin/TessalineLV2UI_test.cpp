// The plug-in's view as an X11 host meets it: found through liblilv, instantiated from the
// bundle's module with a parent window on the test's own X connection, idled, read back, and
// driven through XTest. Skipped without a display (scripts/test starts Xvfb).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/uikit/UIWindow.hpp"
#include "tessaline/audio/BaseParameter.hpp"
#include "tessaline/presets/SettingsStore.hpp"
#include "tessaline/plugin/TessalineLV2URIs.hpp"
#include "tessaline/screens/MainController.hpp"
#include "tessaline/screens/ParentController.hpp"
#include "tessaline/testing/InstrumentRig.hpp"
#include "tessaline/testing/LV2URIDMap.hpp"
#include "tessaline/testing/PresetsFixture.hpp"

// Last: Xlib's macros (None, Bool, Status ...) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {
using namespace TessalineLV2;
// The port's index is the parameter's raw value, so writes can be compared with it directly.
constexpr std::uint32_t kVolumePort = static_cast<std::uint32_t>(BaseParameter(BaseParameter::mainVolume).rawValue());

// Linux lists one entry per thread of the process in this directory; the names starting with a dot
// are the directory links. The result is 0 when the directory cannot be opened.
int threadCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

// What a window shows: the share of pixels unlike its top-left one, and a digest of a region.
struct Readback {
    // Both stay 0, and the pixels empty, when the window's image could not be read. Pixels are
    // stored row by row from the top.
    int width = 0, height = 0;
    std::vector<unsigned long> pixels;
    // A window of one colour gives 0. For 1024 × 768 there are 786432 pixels, so a share above
    // 0.05 needs at least 39322 that differ from the corner.
    double coverage() const {
        if (pixels.empty()) return 0;
        std::size_t other = 0;
        for (auto p : pixels) other += p != pixels[0];
        return double(other) / double(pixels.size());
    }
    // The rectangle is cut to the image, so one that lies partly outside gives fewer pixels and
    // one wholly outside gives none.
    std::vector<unsigned long> region(int x, int y, int w, int h) const {
        std::vector<unsigned long> out;
        for (int j = std::max(0, y); j < std::min(height, y + h); ++j)
            for (int i = std::max(0, x); i < std::min(width, x + w); ++i) out.push_back(pixels[j * width + i]);
        return out;
    }
};

// Finds the view's description through lilv but loads the module and calls its UI descriptor
// directly, playing the host. The lilv world is shared by the suite; the instance, the view and
// the records of what the view asked for belong to one test. This class opens no display, so tests
// of the description alone run without one.
class LV2View : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Set before the world loads, because the path decides which bundles it finds.
        setenv("LV2_PATH", BRINDLE_BINARY_DIR "/lv2:/usr/lib/lv2", 1);
        world = lilv_world_new();
        lilv_world_load_all(world);
    }
    static void TearDownTestSuite() {
        lilv_world_free(world);
        world = nullptr;
    }
    void SetUp() override {
        // A returning user's settings: no first-run intro over the screen.
        AppSetting settings;
        settings.firstRun = false;
        ASSERT_TRUE(SettingsStore::save(settings));
        LilvNode* uri = lilv_new_uri(world, kPluginURI);
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        lilv_node_free(uri);
        ASSERT_NE(plugin, nullptr);
        LilvUIs* uis = lilv_plugin_get_uis(plugin);
        LilvNode* uiURI = lilv_new_uri(world, kUIURI);
        ui = lilv_uis_get_by_uri(uis, uiURI);
        lilv_node_free(uiURI);
        ASSERT_NE(ui, nullptr) << "the plug-in names no view " << kUIURI;
        // `ui` points into this list, so the list lives until TearDown.
        uiList = uis;
        char* path = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
        binary = path;
        lilv_free(path);
        path = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_bundle_uri(ui)), nullptr);
        bundle = path;
        lilv_free(path);
        module = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(module, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        // A module numbers its UI descriptors from 0 and returns null past the last; that null
        // ends the loop and fails the assertion below.
        for (std::uint32_t i = 0; (descriptor = entry(i)); ++i)
            if (std::string(descriptor->URI) == kUIURI) break;
        ASSERT_NE(descriptor, nullptr);
    }
    // The order matters: the view works on the instance's unit, so it closes first; the module may
    // be unloaded once neither is left; the parent window outlives the child made in it. It also
    // runs after a SetUp that stopped early, hence the tests for null.
    void TearDown() override {
        closeView();
        closePlugin();
        if (uiList) lilv_uis_free(uiList);
        if (module) dlclose(module);
        if (display) {
            if (parent) XDestroyWindow(display, parent);
            XCloseDisplay(display);
        }
    }

    // Connects the parameter ports alone and neither activates nor runs the instance. What reaches
    // the unit in these tests therefore comes through the view, not through rendering.
    void openPlugin() {
        instance = lilv_plugin_instantiate(plugin, 44100, hostFeatures);
        ASSERT_NE(instance, nullptr);
        for (std::uint32_t i = 0; i < kParameterPorts; ++i) lilv_instance_connect_port(instance, i, &controls[i]);
    }
    void closePlugin() {
        if (instance) lilv_instance_free(instance);
        instance = nullptr;
    }
    // Needs openPlugin first, since the view is given the instance's handle as a feature.
    void openView() {
        LV2_Feature access{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(instance)};
        LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(parent)};
        LV2_Feature resizeFeature{LV2_UI__resize, &hostResize};
        LV2_Feature idleFeature{LV2_UI__idleInterface, nullptr};
        const LV2_Feature* features[] = {&mapFeature, &access, &parentFeature, &resizeFeature, &idleFeature, nullptr};
        handle = descriptor->instantiate(descriptor, kPluginURI, bundle.c_str(), &LV2View::write, this, &widget, features);
        ASSERT_NE(handle, nullptr);
        idleInterface = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        ASSERT_NE(idleInterface, nullptr);
    }
    void closeView() {
        if (handle) descriptor->cleanup(handle);
        handle = nullptr;
    }
    // Idles at least once, even for 0 seconds. A failed assertion here leaves this helper only;
    // the calling test goes on with the failure recorded.
    void idleFor(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        do {
            ASSERT_EQ(idleInterface->idle(handle), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < end);
    }
    // For an X11 view the widget is the window's number carried in a pointer.
    Window child() const { return static_cast<Window>(reinterpret_cast<std::uintptr_t>(widget)); }
    // The size is asked for anew at each call, so a readback after a resize has the window's new
    // size. A failed read gives an empty result, whose coverage is 0.
    Readback readBack() {
        XWindowAttributes a{};
        XGetWindowAttributes(display, child(), &a);
        Readback r;
        XImage* image = XGetImage(display, child(), 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
        if (!image) return r;
        r.width = a.width, r.height = a.height;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) r.pixels.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return r;
    }
    // The unit's value of a parameter, from the state the instance saves.
    double savedValue(const std::string& identifier) {
        // Goes through the plug-in's own state interface rather than its ports, so a test can see
        // whether unit and port agree. The result is NaN when the text does not parse or lacks the
        // parameter, and a comparison with NaN fails the test.
        const auto* state = static_cast<const LV2_State_Interface*>(
            lilv_instance_get_extension_data(instance, LV2_STATE__interface));
        std::string text;
        state->save(
            lilv_instance_get_handle(instance),
            [](LV2_State_Handle h, uint32_t, const void* value, size_t size, uint32_t, uint32_t) {
                // The length given may count a terminating zero, which strnlen leaves out of the
                // text.
                static_cast<std::string*>(h)->assign(static_cast<const char*>(value), strnlen(static_cast<const char*>(value), size));
                return LV2_STATE_SUCCESS;
            },
            &text, 0, nullptr);
        const auto json = nlohmann::json::parse(text, nullptr, false);
        if (json.is_discarded()) return NAN;
        for (const auto& pair : json["appStatePreset"]["parameterValues"])
            if (pair.value("identifier", "") == "tessaline" + identifier) return pair.value("value", NAN);
        return NAN;
    }
    // Where the view lays out its volume knob, in its window's points: the same screens built here.
    CGRect volumeKnobFrame(CGSize size) {
        // The view's own controllers are out of reach behind the module's C interface, so a second
        // set is built here at scale 1, where points and pixels coincide. An empty rectangle means
        // that the pane or the knob was not found.
        ParentController::registerStoryboards();
        auto window = std::make_shared<UIWindow>(CGRect{{0, 0}, size}, 1);
        auto controller = std::make_shared<AudioUnitViewController>(InterfaceFileCoder{});
        window->setRootViewController(controller);
        window->layoutIfNeeded();
        std::shared_ptr<MainController> pane;
        std::vector<std::shared_ptr<UIViewController>> open{controller};
        // Depth-first search through the child controllers with a stack, ending at the first
        // MainController.
        while (!open.empty() && !pane) {
            auto c = open.back();
            open.pop_back();
            pane = std::dynamic_pointer_cast<MainController>(c);
            for (const auto& k : c->children()) open.push_back(k);
        }
        if (!pane) return {};
        const auto knob = pane->mainVolumeKnob.lock();

        return knob ? knob->convertTo(knob->bounds(), nullptr) : CGRect{};
    }
    // Plays a pointer drag through the X server and idles after each step, so the view handles the
    // moves one by one. A drag of 60 points in the default 10 steps moves 6 points a time.
    void drag(CGPoint from, CGPoint to, int steps = 10) {
        int x = 0, y = 0;
        Window unused;
        // XTest places the pointer in screen coordinates, so the child's origin on the root window
        // is added to each point.
        XTranslateCoordinates(display, child(), DefaultRootWindow(display), 0, 0, &x, &y, &unused);
        XTestFakeMotionEvent(display, -1, x + int(from.x), y + int(from.y), 0);
        // A flush sends the request at once; without it the event could wait in the client's
        // buffer while the view idles.
        XFlush(display);
        idleFor(0.05);
        XTestFakeButtonEvent(display, 1, True, 0);
        XFlush(display);
        idleFor(0.05);
        for (int i = 1; i <= steps; ++i) {
            const double t = double(i) / steps;
            XTestFakeMotionEvent(display, -1, x + int(from.x + (to.x - from.x) * t), y + int(from.y + (to.y - from.y) * t), 0);
            XFlush(display);
            idleFor(0.03);
        }
        XTestFakeButtonEvent(display, 1, False, 0);
        XFlush(display);
        idleFor(0.2);
    }

    // The host's side of a control moved in the view. It records the write for the test to
    // inspect.
    static void write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer) {
        auto& self = *static_cast<LV2View*>(controller);
        ASSERT_EQ(protocol, 0u);
        ASSERT_EQ(size, sizeof(float));
        const float value = *static_cast<const float*>(buffer);
        self.writes.push_back({port, value});
        if (port < kParameterPorts) self.controls[port] = value;  // as a host keeps its ports
    }

    static inline LilvWorld* world = nullptr;
    InstrumentAssets assets;
    ContainerFixture container;
    URIDMap urids;
    LV2_Feature mapFeature{LV2_URID__map, &urids.mapFeature};
    const LV2_Feature* hostFeatures[2] = {&mapFeature, nullptr};
    Display* display = nullptr;
    Window parent = 0;
    const LilvPlugin* plugin = nullptr;
    LilvUIs* uiList = nullptr;
    const LilvUI* ui = nullptr;
    std::string binary, bundle;
    void* module = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    LilvInstance* instance = nullptr;
    float controls[kParameterPorts] = {};
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    std::vector<std::pair<std::uint32_t, float>> writes;
    std::vector<std::pair<int, int>> requestedSizes;
    // The view's size requests arrive here; a lambda without captures converts to the C function
    // pointer, and the handle carries the fixture.
    LV2UI_Resize hostResize{this, [](LV2UI_Feature_Handle h, int w, int hgt) {
                                static_cast<LV2View*>(h)->requestedSizes.push_back({w, hgt});
                                return 0;
                            }};
};

// The host's top-level window, on the test's own connection, holds the view. One such test at a
// time has the display (tests run in parallel): windows on top of each other and one pointer.
class LV2ViewOnDisplay : public LV2View {
protected:
    void SetUp() override {
        const char* name = std::getenv("DISPLAY");
        // Skipping returns before the base SetUp, so TearDown then finds nothing to release.
        if (!name || !(display = XOpenDisplay(nullptr))) GTEST_SKIP() << "no X display";
        std::string lock = std::filesystem::temp_directory_path() / "tessaline-view-tests-display";
        // The display's number is part of the lock's name: ":99" gives a file ending in
        // "display99", so tests on different displays do not wait for each other.
        lock += std::string(name).substr(std::string(name).find(':') + 1);
        lockFile = ::open(lock.c_str(), O_RDWR | O_CREAT, 0666);
        ASSERT_GE(lockFile, 0) << lock;
        // Waits until another holder closes its file. The lock is taken before the windows are
        // made and released after they are gone.
        ASSERT_EQ(flock(lockFile, LOCK_EX), 0);
        LV2View::SetUp();
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1024, 768, 0, 0, 0);
        XMapWindow(display, parent);
        // XSync waits until the server has handled the requests, so the parent's number is valid
        // on other connections too.
        XSync(display, False);
    }
    void TearDown() override {
        LV2View::TearDown();
        if (lockFile >= 0) ::close(lockFile);
    }
    int lockFile = -1;
};
}  // namespace

TEST_F(LV2View, TheBundleDescribesAnX11ViewInThePluginsModuleThatNeedsTheInstance) {
    LilvNode* x11 = lilv_new_uri(world, LV2_UI__X11UI);
    EXPECT_TRUE(lilv_ui_is_a(ui, x11));
    lilv_node_free(x11);
    char* pluginBinary = lilv_file_uri_parse(lilv_node_as_uri(lilv_plugin_get_library_uri(plugin)), nullptr);
    // View and plug-in must share one binary, since the view uses the instance's C++ object
    // through instance-access.
    EXPECT_EQ(binary, pluginBinary);
    lilv_free(pluginBinary);
    LilvNode* required = lilv_new_uri(world, LV2_CORE__requiredFeature);
    LilvNodes* features = lilv_world_find_nodes(world, lilv_ui_get_uri(ui), required, nullptr);
    std::vector<std::string> names;
    LILV_FOREACH (nodes, i, features) names.push_back(lilv_node_as_uri(lilv_nodes_get(features, i)));
    lilv_nodes_free(features);
    lilv_node_free(required);
    for (const char* need : {LV2_INSTANCE_ACCESS_URI, LV2_UI__parent, LV2_URID__map})
        EXPECT_NE(std::find(names.begin(), names.end(), need), names.end()) << need;
}

// Follows one value both ways: a drag must reach port and unit alike, and a port event must reach
// unit and knob without a write in return.
TEST_F(LV2ViewOnDisplay, ShowsTheScreenAndKnobsAndPortsAgree) {
    ASSERT_NO_FATAL_FAILURE(openPlugin());
    ASSERT_NO_FATAL_FAILURE(openView());
    ASSERT_EQ(requestedSizes.size(), 1u);
    EXPECT_EQ(requestedSizes[0], (std::pair{1024, 768}));
    idleFor(0.5);
    const Readback shown = readBack();
    ASSERT_EQ(shown.width, 1024);
    EXPECT_GT(shown.coverage(), 0.05) << "the view's window is blank";

    const CGRect knob = volumeKnobFrame({1024, 768});
    ASSERT_FALSE(knob.isEmpty());
    const double before = savedValue("volumeControl");
    // Drops what opening the view may have written, so the list holds the drag's writes alone.
    writes.clear();
    // Y grows downwards, so 60 points less is an upward drag, which must raise the volume.
    drag({knob.midX(), knob.midY()}, {knob.midX(), knob.midY() - 60});
    std::vector<float> volumeWrites;
    for (const auto& [port, value] : writes) {
        EXPECT_EQ(port, kVolumePort) << "only the dragged knob's port is written";
        if (port == kVolumePort) volumeWrites.push_back(value);
    }
    ASSERT_FALSE(volumeWrites.empty()) << "the drag wrote no port";
    EXPECT_GT(volumeWrites.back(), before);
    EXPECT_NEAR(savedValue("volumeControl"), volumeWrites.back(), 1e-6) << "port and unit disagree";

    // The host moves the port: the unit follows, the knob moves, and nothing is written back.
    const auto knobPixels = [&] {
        return readBack().region(int(knob.minX()), int(knob.minY()), int(knob.width()), int(knob.height()));
    };
    // Taken after the drag, so the comparison below shows the movement caused by the port event.
    const auto raised = knobPixels();
    writes.clear();
    const float low = 0.05f;
    descriptor->port_event(handle, kVolumePort, sizeof low, 0, &low);
    idleFor(0.4);
    EXPECT_NEAR(savedValue("volumeControl"), low, 1e-6);
    EXPECT_NE(knobPixels(), raised) << "the knob did not move";
    EXPECT_TRUE(writes.empty()) << "the host's own change was echoed";
}

// One row resizes through the view's own interface, the other resizes its X window from outside.
// Both must end in a window of the new size with the screen drawn in it.
TEST_F(LV2ViewOnDisplay, FollowsTheHostsResizes) {
    ASSERT_NO_FATAL_FAILURE(openPlugin());
    ASSERT_NO_FATAL_FAILURE(openView());
    idleFor(0.2);
    const struct {
        const char* how;
        int width, height;
    } rows[] = {{"interface", 900, 700}, {"window", 800, 600}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        if (std::string(row.how) == "window") {
            // As embedding hosts do on their allocation.
            XResizeWindow(display, child(), unsigned(row.width), unsigned(row.height));
            // The resize must have reached the server before the view idles and looks for its
            // event.
            XSync(display, False);
        } else {
            const auto* resize = static_cast<const LV2UI_Resize*>(descriptor->extension_data(LV2_UI__resize));
            ASSERT_NE(resize, nullptr);
            EXPECT_EQ(resize->ui_resize(handle, row.width, row.height), 0);
        }
        idleFor(0.4);
        const Readback shown = readBack();
        EXPECT_EQ(shown.width, row.width);
        EXPECT_EQ(shown.height, row.height);
        EXPECT_GT(shown.coverage(), 0.05);
    }
}

TEST_F(LV2ViewOnDisplay, ClosingTheViewAndTheInstanceLeavesNoThread) {
    // Once, for the process-wide services that start with the first instance.
    ASSERT_NO_FATAL_FAILURE(openPlugin());
    ASSERT_NO_FATAL_FAILURE(openView());
    idleFor(0.2);
    closeView();
    closePlugin();
    // Counted after one full open and close, so the threads that stay for the process are in the
    // baseline.
    const int baseline = threadCount();
    for (int round = 0; round < 2; ++round) {
        ASSERT_NO_FATAL_FAILURE(openPlugin());
        ASSERT_NO_FATAL_FAILURE(openView());
        idleFor(0.3);
        closeView();
        closePlugin();
    }
    // Threads may take a moment to end, so the count gets up to 100 waits of 20 ms, 2 seconds in
    // all, to fall back.
    for (int i = 0; i < 100 && threadCount() > baseline; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(threadCount(), baseline);
}
