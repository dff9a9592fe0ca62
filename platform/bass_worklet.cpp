// bass_worklet.cpp -- the audio stand-in's output in the page's sound worklet: the mixer fills each render quantum
//
// Built into a small module of its own (swayboard-sound.wasm) that web/sound_worklet.js
// runs on the browser's audio thread. The page's instance (bass_web.cpp) sends it each
// module change; the processor calls the functions below between and during render
// quanta, on that one thread, so nothing here is locked.
#include "platform/bass.h"
#include "platform/bass_device.h"
#include "platform/bass_page.h"

#include <emscripten.h>
#include <cstdlib>

constexpr float SAMPLE_SCALE = 1.0f / SAMPLE_FULL_SCALE;

// Quanta are served from chunks mixed as the recorder mixes them (bass_device.h).
static int16_t mixed[BASS_PAGE_CHUNK_FRAMES * OUTPUT_CHANNELS];
static int mixed_used = BASS_PAGE_CHUNK_FRAMES; // frames of mixed already served
static float rendered[WORKLET_PLANE_FRAMES * OUTPUT_CHANNELS]; // one plane a channel (bass_page.h)

extern "C" {

// Mixes at rate Hz from now on; 0 for a rate no device would open.
EMSCRIPTEN_KEEPALIVE int worklet_open(int rate)
{
    if (rate <= 0 || !bass_init_arguments_valid(-1, static_cast<DWORD>(rate)))
        return 0;
    bass_set_mix_rate(rate);
    return 1;
}

// Room for a module's size bytes, for the processor to copy them into; null when memory is short.
EMSCRIPTEN_KEEPALIVE void* worklet_module_room(int size)
{
    return size > 0 ? malloc(static_cast<size_t>(size)) : nullptr;
}

// Decodes the module copied into room (and releases room): its handle here, or 0.
EMSCRIPTEN_KEEPALIVE int worklet_load(void* room, int size, int flags)
{
    HMUSIC handle = BASS_MusicLoad(1, room, 0, static_cast<DWORD>(size), static_cast<DWORD>(flags));
    free(room); // libopenmpt keeps its own copy of what it needs
    return static_cast<int>(handle);
}

// Plays from the next quantum on: what is left of the current chunk (silence before the
// first module) is dropped.
EMSCRIPTEN_KEEPALIVE int worklet_play(int handle)
{
    mixed_used = BASS_PAGE_CHUNK_FRAMES;
    return BASS_MusicPlay(static_cast<HMUSIC>(handle));
}

EMSCRIPTEN_KEEPALIVE int worklet_free(int handle)
{
    return BASS_MusicFree(static_cast<HMUSIC>(handle));
}

// The next frames (at most WORKLET_PLANE_FRAMES) of every playing module, as floats in
// planes from the returned address.
EMSCRIPTEN_KEEPALIVE float* worklet_render(int frames)
{
    if (frames > WORKLET_PLANE_FRAMES)
        frames = WORKLET_PLANE_FRAMES;
    for (int i = 0; i < frames; i++, mixed_used++) {
        if (mixed_used == BASS_PAGE_CHUNK_FRAMES) {
            bass_mix(mixed, BASS_PAGE_CHUNK_FRAMES);
            mixed_used = 0;
        }
        for (int c = 0; c < OUTPUT_CHANNELS; c++)
            rendered[c * WORKLET_PLANE_FRAMES + i] = mixed[OUTPUT_CHANNELS * mixed_used + c] * SAMPLE_SCALE;
    }
    return rendered;
}
}
