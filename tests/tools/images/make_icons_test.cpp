// make_icons_test.cpp -- the desktop icons: sizes, transparency, the critter pixel for pixel, the same bytes every run, the page's copy
#include "tests/tools/data_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Every test walks these sizes. Each one is read from root/NxN/apps/swayboard.png.
static const int SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256};
// The sprite sheet's background colour. In the icons it must show only as fully transparent
// pixels.
static const uint32_t MAGENTA = 0xFF00FF;
static const int FRAME = 34;   // the sprite sheet's frame width and height

// Returns the command's exit status, or -1 when it was ended by a signal rather than exiting.
static int run(const std::string& command)
{
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

static std::string icon_path(const std::string& root, int size)
{
    return root + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/swayboard.png";
}

// Stays empty until one generator run succeeds, and the tests treat empty as failure.
static std::string made_root;

static void remove_made_icons()
{
    run("rm -rf " + made_root);
}

// The generator runs once a process, into a scratch directory removed at exit.
static const std::string& made_icons()
{
    // A failed run leaves made_root empty, so the next call tries again in a new scratch
    // directory. After a success, atexit is registered only once.
    if (made_root.empty()) {
        char scratch[] = "/tmp/icons_test_XXXXXX";
        if (mkdtemp(scratch) && run(std::string(MAKE_ICONS_PATH) + " " + scratch) == 0) {
            made_root = scratch;
            std::atexit(remove_made_icons);
        }
    }
    return made_root;
}

struct rgba_image {
    int width = 0;
    int height = 0;
    // Whether the stored file had an alpha channel, recorded before the read converts everything
    // to RGBA.
    int had_alpha = 0;
    std::vector<uint8_t> pixels;   // four bytes a pixel, straight alpha
};

static rgba_image load_png(const std::string& path)
{
    rgba_image out;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // On any read failure the image keeps width and height 0, so the callers' size assertions stop
    // before any pixel is indexed.
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return out;
    out.had_alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    // Passing a row stride of 0 lets libpng use the packed default of four times the width.
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr))
        return out;
    out.width = int(png.width);
    out.height = int(png.height);
    out.pixels = pixels;
    return out;
}

static uint32_t colour_at(const rgba_image& image, int x, int y)
{
    const uint8_t* p = &image.pixels[4 * (size_t(y) * size_t(image.width) + size_t(x))];
    // Packs as 0xRRGGBB and drops alpha, so the result compares directly with bmp_pixel values and
    // MAGENTA.
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

static int alpha_at(const rgba_image& image, int x, int y)
{
    return image.pixels[4 * (size_t(y) * size_t(image.width) + size_t(x)) + 3];
}

// The standing frame of the committed sprite sheet: 0xRRGGBB by row, top first.
static std::vector<uint32_t> standing_frame()
{
    bmp_view sheet = load_bmp_view(SWAYBOARD_SOURCE_DIR "/resources/data/bub.bmp");
    std::vector<uint32_t> frame;
    // Checks that the file is large enough for a 54-byte header plus stride times height bytes
    // before any bmp_pixel call reads rows.
    if (sheet.width < FRAME || sheet.height < FRAME || sheet.bytes.size() < 54 + size_t(sheet.stride) * size_t(sheet.height))
        return frame;
    for (int y = 0; y < FRAME; y++)
        for (int x = 0; x < FRAME; x++)
            frame.push_back(bmp_pixel(sheet, x, y));
    return frame;
}

struct box {
    int left, top, right, bottom;   // inclusive; right < left when empty
};

template <typename covered_fn>
static box bounds(int width, int height, covered_fn covered)
{
    // Starts inverted (left = width, right = -1) so that an area with nothing covered keeps right
    // < left. One covered pixel at (5, 7) gives {5, 7, 5, 7}.
    box b{width, height, -1, -1};
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            if (!covered(x, y))
                continue;
            b.left = x < b.left ? x : b.left;
            b.right = x > b.right ? x : b.right;
            b.top = y < b.top ? y : b.top;
            b.bottom = y > b.bottom ? y : b.bottom;
        }
    }
    return b;
}

TEST(icons, every_size_is_a_square_png_with_alpha_that_fills_most_of_it_centred)
{
    const std::string& root = made_icons();
    ASSERT_FALSE(root.empty()) << "make_icons failed";
    for (int size : SIZES) {
        SCOPED_TRACE(size);
        rgba_image icon = load_png(icon_path(root, size));
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        EXPECT_TRUE(icon.had_alpha);
        // Transparent corners, and no key colour anywhere the figure shows.
        EXPECT_EQ(alpha_at(icon, 0, 0) + alpha_at(icon, size - 1, 0) + alpha_at(icon, 0, size - 1) +
                  alpha_at(icon, size - 1, size - 1), 0);
        // keyed counts visible pixels that are near magenta, with red and blue above 0xC0 and
        // green below 0x60, so a half-transparent magenta fringe counts too. opaque counts only
        // alpha 255.
        int keyed = 0, opaque = 0;
        for (int y = 0; y < size; y++) {
            for (int x = 0; x < size; x++) {
                uint32_t c = colour_at(icon, x, y);
                int a = alpha_at(icon, x, y);
                keyed += a > 0 && (c >> 16) > 0xC0 && (c >> 8 & 0xFF) < 0x60 && (c & 0xFF) > 0xC0;
                opaque += a == 255;
            }
        }
        EXPECT_EQ(keyed, 0) << "magenta ground leaked into the icon";
        // At 16 pixels this needs more than 85 of the 256 pixels fully opaque.
        EXPECT_GT(opaque, size * size / 3) << "the figure is mostly see-through";
        // The figure's longer side takes between three quarters and seven eighths of
        // the icon, with the margins left and right, top and bottom, alike within a pixel.
        box figure = bounds(size, size, [&](int x, int y) { return alpha_at(icon, x, y) > 0; });
        ASSERT_GE(figure.right, figure.left);
        int width = figure.right - figure.left + 1, height = figure.bottom - figure.top + 1;
        int longest = width > height ? width : height;
        // These two checks keep longest between 3/4 and 7/8 of the size plus one pixel. At 16 that
        // is 12 to 15, and at 256 it is 192 to 225.
        EXPECT_GE(4 * longest, 3 * size);
        EXPECT_LE(8 * longest, 7 * size + 8);
        // Left margin against right margin, and top against bottom on the next line. Odd leftovers
        // may tip either way by one pixel.
        EXPECT_LE(std::abs(figure.left - (size - 1 - figure.right)), 1);
        EXPECT_LE(std::abs(figure.top - (size - 1 - figure.bottom)), 1);
    }
}

TEST(icons, large_sizes_are_the_standing_critter_enlarged_pixel_for_pixel)
{
    const std::string& root = made_icons();
    ASSERT_FALSE(root.empty()) << "make_icons failed";
    std::vector<uint32_t> frame = standing_frame();
    ASSERT_EQ(frame.size(), size_t(FRAME * FRAME)) << "resources/data/bub.bmp is unreadable";
    // The figure is the smallest box holding every non-magenta pixel of the 34 by 34 standing
    // frame.
    box figure = bounds(FRAME, FRAME, [&](int x, int y) { return frame[size_t(y * FRAME + x)] != MAGENTA; });
    int width = figure.right - figure.left + 1, height = figure.bottom - figure.top + 1;
    // The sizes where a whole factor fills the room: every sprite pixel a sharp block.
    const struct { int size; int factor; } crisp[] = {{128, 3}, {256, 6}};
    for (const auto& c : crisp) {
        SCOPED_TRACE(c.size);
        rgba_image icon = load_png(icon_path(root, c.size));
        ASSERT_EQ(icon.width, c.size);
        // Integer halving puts any odd leftover pixel on the right or bottom. For example, a
        // figure 30 wide at factor 3 in 128 starts at (128 - 90) / 2 = 19.
        int left = (c.size - width * c.factor) / 2, top = (c.size - height * c.factor) / 2;
        int wrong = 0;
        for (int y = 0; y < c.size; y++) {
            for (int x = 0; x < c.size; x++) {
                int fx = x - left, fy = y - top;
                uint32_t expected = MAGENTA;
                if (fx >= 0 && fy >= 0 && fx < width * c.factor && fy < height * c.factor)
                    expected = frame[size_t((figure.top + fy / c.factor) * FRAME + figure.left + fx / c.factor)];
                // Magenta inside the figure's box must be transparent just like the area outside
                // it. Every other pixel must be fully opaque and exactly the sprite's colour, with
                // no blending at block edges.
                int ok = expected == MAGENTA ? alpha_at(icon, x, y) == 0
                                             : alpha_at(icon, x, y) == 255 && colour_at(icon, x, y) == expected;
                // Only the first five mismatches are reported individually, but wrong keeps
                // counting them all for the final check.
                if (!ok && wrong++ < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(icons, generator_writes_the_same_bytes_every_run_and_reports_what_it_cannot_write)
{
    const std::string& first = made_icons();
    ASSERT_FALSE(first.empty()) << "make_icons failed";
    char scratch[] = "/tmp/icons_test_XXXXXX";
    ASSERT_NE(mkdtemp(scratch), nullptr);
    // A second run into a fresh directory, compared byte for byte with the first for every size.
    ASSERT_EQ(run(std::string(MAKE_ICONS_PATH) + " " + scratch), 0);
    for (int size : SIZES) {
        std::vector<uint8_t> again = file_bytes(icon_path(scratch, size).c_str());
        EXPECT_FALSE(again.empty());
        EXPECT_TRUE(again == file_bytes(icon_path(first, size).c_str())) << size << " differs between runs";
    }
    run(std::string("rm -rf ") + scratch);
    // The web page's home-screen icon is the largest, committed.
    EXPECT_TRUE(file_bytes(SWAYBOARD_SOURCE_DIR "/web/icon.png") == file_bytes(icon_path(first, 256).c_str()))
        << "web/icon.png is not what make_icons draws at 256 pixels";
    // An output directory that cannot be created, and then no argument at all, must each end with
    // a nonzero status. Their messages are discarded.
    EXPECT_NE(run(std::string(MAKE_ICONS_PATH) + " /nonexistent/icons_test 2>/dev/null"), 0);
    EXPECT_NE(run(std::string(MAKE_ICONS_PATH) + " 2>/dev/null"), 0);
}
