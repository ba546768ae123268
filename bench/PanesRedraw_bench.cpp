// The instrument's screens redrawn headless on the frame clock at 1024 × 768, scale 1 and 2: the
// main pane (its output plot fed by the instrument playing a note, rendered offline between
// frames), the more pane and the preset browser (the shipped factory banks, in a throw-away
// container), every view redrawn each frame; and a drag on the main pane's volume knob, which must
// repaint the knob alone. Each run also replays the Cairo and Pango calls of one such frame
// straight into Cairo, so the view layer's cost shows as a ratio.
// Counters: ms_per_frame, direct_ms_per_frame, ratio, calls (aims: under 16 ms a pane, the knob
// drag under 2 ms, ratios at most 1.5).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RedrawMeasure.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"
#include "platform/coremidi/MIDIServer.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/UUID.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/presets/FileConstants.hpp"
#include "tessaline/presets/PresetsManager.hpp"
#include "tessaline/screens/ControlPanel.hpp"
#include "tessaline/screens/MainController.hpp"
#include "tessaline/screens/PaneScenes.hpp"
#include "tessaline/screens/PresetsController.hpp"

namespace {

using redraw_bench::measure;

// A conductor over the shipped sounds, rendering offline, and a window showing one screen; the
// banks live in a fresh container that goes with the rig.
struct Rig {
    std::filesystem::path container =
        std::filesystem::path(NSTemporaryDirectory()) / ("panes-bench-" + UUID().uuidString());
    TestClock clock{100};
    std::shared_ptr<Conductor> conductor;
    std::shared_ptr<AVAudioEngine> engine;
    std::shared_ptr<AVAudioPCMBuffer> buffer;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<PresetsManager> presets;

    explicit Rig(CGFloat scale) {
        std::filesystem::create_directories(container);
        setenv("TESSALINE_CONTAINER", container.c_str(), 1);
        unsetenv("TESSALINE_ASSETS");  // the bundle beside the program
        FileConstants::resetSharedContainerPath();
        FileConstants::resetSoundsFolderPath();
        MIDIServer::shared().setSystemBridgeEnabled(false);
        BRManager::shutdown();
        conductor = Conductor::create();
        engine = BRManager::engine();
        BRManager::setOutput(conductor->instrument->finalDCBlock);
        engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), 1024);
        buffer = AVAudioPCMBuffer::create(engine->manualRenderingFormat(), 1024);
        engine->start();
        window = std::make_shared<UIWindow>(CGRect{0, 0, 1024, 768}, scale);
        window->makeKeyAndVisible();
    }
    ~Rig() {
        window.reset();
        RunLoop::main().runFor(0.1);
        engine->stop();
        conductor.reset();
        RunLoop::main().runUntilIdle();
        BRManager::shutdown();
        unsetenv("TESSALINE_CONTAINER");
        FileConstants::resetSharedContainerPath();
        std::error_code ec;
        std::filesystem::remove_all(container, ec);
    }
    void show(const std::shared_ptr<UIViewController>& screen) {
        window->setRootViewController(screen);
        RunLoop::main().runUntilIdle();
        clock.advance(1.0 / 60);
        RunLoop::main().runUntilIdle();
    }
    std::shared_ptr<ControlPanel> pane(const std::string& scene) {
        registerPaneStoryboard();
        auto p = std::static_pointer_cast<ControlPanel>(UIStoryboard::named("Panes")->instantiateViewController(scene));
        p->conductor = conductor;
        show(p);
        return p;
    }
    std::shared_ptr<PresetsController> browser() {
        PresetsController::registerStoryboard();
        auto p = std::static_pointer_cast<PresetsController>(
            UIStoryboard::named("PresetsPanel")->instantiateViewController("PresetsController"));
        presets = std::make_shared<PresetsManager>();
        p->presetsList = presets;
        p->conductor = conductor;
        show(p);
        return p;
    }
    // About a frame's worth of sound, so the plot's tap has a buffer to show.
    void renderAudio() { engine->renderOffline(1024, *buffer); }
};

void markAll(UIView& v) {
    v.setNeedsDisplay();
    for (const auto& s : v.subviews()) markAll(*s);
}

// Every view of the screen redrawn each frame.
void redrawWhole(benchmark::State& state, Rig& rig, bool playing) {
    if (playing) rig.conductor->receivedMIDINoteOn(57, 100, 0, 0, 0);
    measure(
        state, *rig.window, {rig.window}, rig.clock, [&](long) { markAll(*rig.window); },
        [&](long) {
            if (playing) rig.renderAudio();
        });
}

void MainPaneRedraw(benchmark::State& state) {
    Rig rig(CGFloat(state.range(0)));
    const auto pane = std::static_pointer_cast<MainController>(rig.pane("MainPanel"));
    const auto plot = pane->outputPlot;
    const std::uint64_t updates = plot ? plot->updateCount() : 0;
    redrawWhole(state, rig, true);
    if (!plot || plot->updateCount() - updates + 2 < std::uint64_t(state.iterations()))
        state.SkipWithError("the output plot was not fed every frame");
}
BENCHMARK(MainPaneRedraw)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void MorePaneRedraw(benchmark::State& state) {
    Rig rig(CGFloat(state.range(0)));
    rig.pane("MorePanel");
    redrawWhole(state, rig, false);
}
BENCHMARK(MorePaneRedraw)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void PresetBrowserRedraw(benchmark::State& state) {
    Rig rig(CGFloat(state.range(0)));
    rig.browser();
    redrawWhole(state, rig, false);
}
BENCHMARK(PresetBrowserRedraw)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The main pane's volume knob, from the middle of its range, dragged four points a frame up and
// down within 80 points; any frame that paints outside the knob stops the run.
void MainPaneKnobDrag(benchmark::State& state) {
    Rig rig(CGFloat(state.range(0)));
    rig.conductor->control(BaseParameter::mainVolume).param->setValue(0.5f);
    const auto pane = rig.pane("MainPanel");
    const auto controls = pane->parameterControls();
    auto knob = controls.empty() ? nullptr : std::dynamic_pointer_cast<UIView>(controls.front());
    if (!knob) {
        state.SkipWithError("the main pane has no volume knob");
        return;
    }
    const CGRect extent = knob->windowExtent();
    const CGPoint centre{extent.midX(), extent.midY()};
    rig.window->touchDown(0, centre);
    bool outside = false;
    measure(
        state, *rig.window, {knob}, rig.clock,
        [&](long n) {
            const long k = n % 80, offset = k < 20 ? k + 1 : k < 60 ? 39 - k : k - 79;  // never the same twice
            rig.window->touchMove(0, {centre.x, centre.y - CGFloat(4 * offset)});
        },
        [&](long n) {
            if (n == 0) return;
            for (const CGRect& r : rig.window->lastPaintedRects())
                if (!extent.insetBy(-1, -1).contains(r)) outside = true;
        });
    rig.window->touchUp(0, centre);
    if (outside) state.SkipWithError("the drag repainted more than the knob");
}
BENCHMARK(MainPaneKnobDrag)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
