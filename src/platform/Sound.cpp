#include "platform/Sound.h"

#include <canberra.h>

namespace pictova::Sound {

namespace {

// One context for the life of the process; none when it cannot be opened.
ca_context* context() {
    static ca_context* ctx = [] {
        ca_context* c = nullptr;
        if (ca_context_create(&c) != CA_SUCCESS) return static_cast<ca_context*>(nullptr);
        // Through the sound server only (PulseAudio, or PipeWire speaking its
        // protocol): without one the context does not open and nothing plays,
        // instead of falling back to the raw sound devices.
        ca_context_set_driver(c, "pulse");
        ca_context_change_props(c, CA_PROP_APPLICATION_NAME, "Pictova", CA_PROP_APPLICATION_ID,
                                "pictova", nullptr);
        if (ca_context_open(c) != CA_SUCCESS) {
            ca_context_destroy(c);
            return static_cast<ca_context*>(nullptr);
        }
        return c;
    }();
    return ctx;
}

}  // namespace

void playCapture() {
    if (ca_context* c = context())
        ca_context_play(c, 0, CA_PROP_EVENT_ID, "screen-capture", CA_PROP_EVENT_DESCRIPTION, "Tink",
                        nullptr);
}

}  // namespace pictova::Sound
