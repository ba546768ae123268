// The standalone program: the instrument in a window, on the default audio device, played from
// the system's MIDI ports and the on-screen keyboard.
#include "platform/uikit/UIApplicationMain.hpp"
#include "tessaline/app/AppDelegate.hpp"
#include "tessaline/app/PadLayout.hpp"

int main(int argc, char* argv[]) {
    auto delegate = std::make_shared<AppDelegate>();
    const int status = UIApplicationMain(argc, argv, delegate, {"Tessaline", padMinimumPixelSize()});
    return status;
}
