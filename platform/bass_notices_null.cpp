// bass_notices_null.cpp -- link this beside a device that mixes where the modules are loaded: their notices have nowhere to go
//
// bass_sdl.cpp (SDL's thread, in the same process) and bass_worklet.cpp (the worklet's own
// instance, which loads the modules itself) need nothing handed on; bass_web.cpp, which
// repeats each change in the worklet, has notices of its own and does not link this file.
#include "platform/bass_device.h"

void bass_device_module_loaded(HMUSIC, const void*, size_t, DWORD)
{
}

void bass_device_module_playing(HMUSIC)
{
}

void bass_device_module_freed(HMUSIC)
{
}
