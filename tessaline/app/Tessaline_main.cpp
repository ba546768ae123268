// The standalone program: the instrument in a window, on the default audio device, played from
// the system's MIDI ports and the on-screen keyboard. Closing the window, SIGINT or SIGTERM end
// it: settings stored, engine stopped, MIDI ports closed.
#include "platform/uikit/UIApplicationMain.hpp"
#include "platform/uikit/UIWindow.hpp"
#include "tessaline/app/AppDelegate.hpp"
#include "tessaline/app/PadLayout.hpp"
#include "tessaline/app/StandaloneLifeCycle.hpp"

int main(int argc, char* argv[]) {
    installStandalone();
    auto delegate = std::make_shared<AppDelegate>();
    const int status = UIApplicationMain(argc, argv, delegate, {"Tessaline", padMinimumPixelSize()});
    if (const auto window = delegate->window()) quitStandalone(window->rootViewController());
    return status;
}
