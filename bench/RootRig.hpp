/*
 * Builds a playable instrument with its root screen for a bench and takes it down when the rig
 * goes out of scope. open() creates the conductor first, routes its output into the offline
 * engine, then shows the screen with that conductor. Until open() returns true the pointers are
 * null, so a caller must return at once on false.
 */
#pragma once
// The instrument's root screen in a headless 1024 × 768 window over the engine in offline manual
// rendering: what the root-screen benches share.
#include <benchmark/benchmark.h>

#include <exception>
#include <memory>

#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/uikit/UIDevice.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "platform/uikit/UIWindow.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/screens/ParentController.hpp"

struct RootRig {
    std::shared_ptr<Conductor> conductor;
    std::shared_ptr<AVAudioEngine> engine;
    std::shared_ptr<AVAudioPCMBuffer> buffer;  // one cycle of `cycle` frames
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<ParentController> root;

    // False, with the bench skipped, when there is no sound-assets bundle.
    bool open(benchmark::State& state, AVAudioFrameCount cycle, CGFloat scale) {
        UIDevice::current().setUserInterfaceIdiom(UIUserInterfaceIdiom::pad);
        ParentController::registerStoryboards();
        try {
            // If this throws, `conductor` stays null, which is how the destructor knows that
            // nothing else was built.
            conductor = Conductor::create();
        } catch (const std::exception&) {
            state.SkipWithError("no sound-assets bundle");
            return false;
        }
        engine = BRManager::engine();
        BRManager::setOutput(conductor->instrument->finalDCBlock);
        // The mode is set before the engine starts, and the buffer after it, since its format
        // comes from the mode. `cycle` is the most one render may ask for; RootRedraw opens with
        // 1024 and renders 735.
        engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), cycle);
        buffer = AVAudioPCMBuffer::create(engine->manualRenderingFormat(), cycle);
        engine->start();

        window = std::make_shared<UIWindow>(CGRect{0, 0, 1024, 768}, scale);
        window->makeKeyAndVisible();
        root = std::static_pointer_cast<ParentController>(
            UIStoryboard::named("Parent")->instantiateViewController("ParentController"));
        // The panes get their conductor before the window shows the root.
        root->conductor = conductor;
        root->passConductorToPanes();
        window->setRootViewController(root);
        RunLoop::main().runUntilIdle();
        return true;
    }

    ~RootRig() {
        if (!conductor) return;
        window->setHidden(true);
        root.reset();
        window.reset();
        // The screen is gone by now; the engine stops before the conductor whose instrument it
        // renders is released.
        engine->stop();
        BRManager::stop(nullptr);
        conductor.reset();
    }
};
