// ffmpeg_arguments.cpp -- ffmpeg's command line: the two raw inputs, then each container's codecs and colours
#include "recorder/ffmpeg_arguments.h"

#include "recorder/sound.h"

std::vector<std::string> ffmpeg_arguments(video_container container, int scale, int width, int height,
                                          const char* pixel_format, const char* out_path)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string rate = std::to_string(SHOW_RATE);
    std::vector<std::string> args = {
        "ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
        "-f", "rawvideo", "-pix_fmt", pixel_format, "-video_size", size, "-framerate", rate, "-i", "pipe:0",
        "-f", "s16le", "-ar", std::to_string(OUTPUT_RATE), "-ac", std::to_string(OUTPUT_CHANNELS),
        "-i", "pipe:" + std::to_string(SOUND_INPUT_FD),
        "-map", "0:v", "-map", "1:a"};
    const std::string enlarge = "scale=iw*" + std::to_string(scale) + ":ih*" + std::to_string(scale) + ":flags=neighbor";
    if (container == VIDEO_MKV) {
        // Every pixel and sample exactly: FFV1 in planar RGB, FLAC; a key frame every second.
        args.insert(args.end(), {"-vf", enlarge + ",format=gbrp", "-c:v", "ffv1", "-level", "3", "-slices", "4",
                                 "-g", rate, "-c:a", "flac", "-f", "matroska"});
    } else {
        // Enlarged by nearest neighbour first, so each 2x2 chroma sample of 4:2:0 covers
        // copies of one source pixel and the fonts' colour edges survive.
        args.insert(args.end(), {"-vf", enlarge + ":out_color_matrix=bt709:out_range=tv,format=yuv420p",
                                 "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709",
                                 "-color_range", "tv"});
        // H.264 at CRF 18 shows no loss at a glance; "veryfast" keeps a whole pass within
        // about real time on two cores. VP9 in its real-time mode for the same reason.
        if (container == VIDEO_MP4)
            args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-c:a", "aac",
                                     "-b:a", "192k", "-movflags", "+faststart", "-f", "mp4"});
        else
            args.insert(args.end(), {"-c:v", "libvpx-vp9", "-crf", "32", "-b:v", "0", "-deadline", "realtime",
                                     "-cpu-used", "8", "-row-mt", "1", "-c:a", "libopus", "-b:a", "160k",
                                     "-f", "webm"});
    }
    args.push_back(out_path);
    return args;
}
