#pragma once
// The JACK server every client of the program talks to: audio, microphone and MIDI alike.
#include <cstdlib>

// libjack finds its server by JACK_DEFAULT_SERVER; the project's own setting names it first.
inline void chooseJackServer() {
    const char* name = std::getenv("BRINDLE_JACK_SERVER");
    if (name && *name) setenv("JACK_DEFAULT_SERVER", name, 1);
}
