/*
 * Builds the session on the first call; the language makes that thread-safe.
 */
#include "platform/coremidi/MIDINetworkSession.hpp"

MIDINetworkSession& MIDINetworkSession::defaultSession() {
    static MIDINetworkSession session;
    return session;
}
