// wayland_probe.cpp -- what the Wayland compositor offers, asked before the video library is chosen
#include "platform/wayland_probe.h"

#include <cstring>
#include <wayland-client.h>

// The globals SDL's Wayland driver cannot do without, by their protocol names.
static const char* const NEEDED[] = {"wl_compositor", "wl_shm", "xdg_wm_base", "wl_seat"};
constexpr int NEEDED_COUNT = sizeof(NEEDED) / sizeof(NEEDED[0]);
// Version 1 has the geometry and the mode, all that is read.
constexpr uint32_t OUTPUT_VERSION = 1;

struct probe_state {
    int found[NEEDED_COUNT] = {};
    wl_output* output = nullptr;
    int transform = WL_OUTPUT_TRANSFORM_NORMAL;
    wayland_output seen;
};

static void on_geometry(void* data, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                        const char*, int32_t transform)
{
    static_cast<probe_state*>(data)->transform = transform;
}

static void on_mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    probe_state* state = static_cast<probe_state*>(data);
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        state->seen.width = width;
        state->seen.height = height;
    }
}

static const wl_output_listener OUTPUT_LISTENER = {on_geometry, on_mode, nullptr, nullptr, nullptr, nullptr};

static void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    probe_state* state = static_cast<probe_state*>(data);
    for (int i = 0; i < NEEDED_COUNT; i++)
        if (strcmp(interface, NEEDED[i]) == 0)
            state->found[i] = 1;
    if (strcmp(interface, wl_output_interface.name) == 0 && !state->output) {
        uint32_t bound = version < OUTPUT_VERSION ? version : OUTPUT_VERSION;
        state->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, bound));
        wl_output_add_listener(state->output, &OUTPUT_LISTENER, state);
    }
}

static void on_global_remove(void*, wl_registry*, uint32_t)
{
}

static const wl_registry_listener REGISTRY_LISTENER = {on_global, on_global_remove};

int probe_wayland(wayland_output* output)
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return 0;
    probe_state state;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &REGISTRY_LISTENER, &state);
    // The first round trip lists the globals, the second brings the bound output's events.
    int ok = wl_display_roundtrip(display) >= 0 && wl_display_roundtrip(display) >= 0;
    for (int i = 0; i < NEEDED_COUNT; i++)
        ok = ok && state.found[i];
    // A display turned a quarter shows the mode's width as its height.
    if (state.transform & WL_OUTPUT_TRANSFORM_90) {
        int width = state.seen.width;
        state.seen.width = state.seen.height;
        state.seen.height = width;
    }
    *output = state.seen;
    if (state.output)
        wl_output_destroy(state.output);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return ok;
}
