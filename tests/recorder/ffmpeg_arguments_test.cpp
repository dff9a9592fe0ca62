// ffmpeg_arguments_test.cpp -- ffmpeg's command line: the inputs at the show's rates, each container's codecs, the file last
#include "recorder/ffmpeg_arguments.h"
#include "recorder/sound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The word after each place flag stands in args, in order.
static std::vector<std::string> after(const std::vector<std::string>& args, const std::string& flag)
{
    std::vector<std::string> values;
    // The bound i + 1 < size skips a flag standing last, since it has no word after it, and it
    // cannot underflow on an empty list. For example, {"-f", "x", "-f"} gives {"x"}.
    for (size_t i = 0; i + 1 < args.size(); i++)
        if (args[i] == flag)
            values.push_back(args[i + 1]);
    return values;
}

TEST(ffmpeg_arguments, inputs_follow_the_show_and_each_container_gets_its_codecs)
{
    using words = std::vector<std::string>;
    // The show's rate as text. It is expected after -framerate for every container, and after -g
    // only for MKV, which asks for one key frame every SHOW_RATE frames.
    const std::string rate = std::to_string(SHOW_RATE);
    struct row {
        video_container container;
        int scale;
        // An empty key_every means the arguments must contain no -g at all.
        words video, audio, format, key_every;
        const char* filter_start;
    } rows[] = {
        // lossless: planar RGB, a key frame each second
        {VIDEO_MKV, 1, {"ffv1"}, {"flac"}, {"rawvideo", "s16le", "matroska"}, {rate}, "scale=iw*1:ih*1:flags=neighbor,"},
        // upload copies: enlarged before the 4:2:0 conversion
        {VIDEO_MP4, 3, {"libx264"}, {"aac"}, {"rawvideo", "s16le", "mp4"}, {}, "scale=iw*3:ih*3:flags=neighbor:"},
        {VIDEO_WEBM, 8, {"libvpx-vp9"}, {"libopus"}, {"rawvideo", "s16le", "webm"}, {}, "scale=iw*8:ih*8:flags=neighbor:"},
    };
    for (const row& r : rows) {
        // The output path has a space in it, and the check below needs it back whole as the last
        // word.
        const words args = ffmpeg_arguments(r.container, r.scale, 800, 600, "bgr0", "out dir/show.part");
        SCOPED_TRACE(r.format.back());
        EXPECT_EQ(args.front(), "ffmpeg");
        EXPECT_EQ(args.back(), "out dir/show.part");
        // The order is rawvideo for the picture pipe, s16le for the sound descriptor, and then the
        // output container.
        EXPECT_EQ(after(args, "-f"), r.format);
        EXPECT_EQ(after(args, "-i"), (words{"pipe:0", "pipe:" + std::to_string(SOUND_INPUT_FD)}));
        EXPECT_EQ(after(args, "-pix_fmt"), words{"bgr0"});
        EXPECT_EQ(after(args, "-video_size"), words{"800x600"});
        EXPECT_EQ(after(args, "-framerate"), words{rate});
        EXPECT_EQ(after(args, "-ar"), words{std::to_string(OUTPUT_RATE)});
        EXPECT_EQ(after(args, "-ac"), words{std::to_string(OUTPUT_CHANNELS)});
        EXPECT_EQ(after(args, "-c:v"), r.video);
        EXPECT_EQ(after(args, "-c:a"), r.audio);
        EXPECT_EQ(after(args, "-g"), r.key_every);
        ASSERT_EQ(after(args, "-vf").size(), 1u);
        // rfind(prefix, 0) == 0 is a starts-with test, so only the start of the filter chain is
        // pinned. MKV's prefix ends in a comma because another filter follows. The others end in a
        // colon because the scale filter takes more options.
        EXPECT_EQ(after(args, "-vf")[0].rfind(r.filter_start, 0), 0u) << after(args, "-vf")[0];
    }
}
