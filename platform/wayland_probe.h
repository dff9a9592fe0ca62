// wayland_probe.h -- what the Wayland compositor offers, asked before the video library is chosen
//
// Linux only. SDL's Wayland driver needs a compositor, shared memory, a shell and an input
// seat; without a seat it crashes in its start-up rather than failing, so the intro asks first.
#pragma once

// The output the show opens on: its size in physical pixels.
struct wayland_output {
    int width = 0, height = 0; // 0 where the compositor named no current mode
};

// Connects to the compositor WAYLAND_DISPLAY names, notes the first output and disconnects.
// 1 when everything SDL's Wayland driver needs is on offer; 0 otherwise, also when there is
// no compositor to reach.
int probe_wayland(wayland_output* output);
