// ffmpeg_arguments.h -- ffmpeg's command line for the recorder's videos, built from the show's own rates and sizes
#pragma once

#include "recorder/options.h"

#include <string>
#include <vector>

constexpr int SOUND_INPUT_FD = 3; // the descriptor ffmpeg reads the sound from

// ffmpeg's whole argument list, its name first: the raw picture (width x height in
// pixel_format, SHOW_RATE frames a second) on standard input, the sound (signed 16-bit,
// OUTPUT_RATE, OUTPUT_CHANNELS) on SOUND_INPUT_FD, enlarged by scale into out_path in
// container's format.
std::vector<std::string> ffmpeg_arguments(video_container container, int scale, int width, int height,
                                          const char* pixel_format, const char* out_path);
