// video_changes_test.cpp -- the rectangles a presenter shows: each band's changed columns, merged only where that is cheap
#include "platform/video_changes.h"

#include <gtest/gtest.h>

#include <vector>

TEST(video_changes, each_band_gives_its_changed_columns_and_neighbours_merge_only_where_cheap)
{
    constexpr int W = 64, H = 2 * BAND_ROWS + BAND_ROWS / 2; // the last band is half a band
    struct span {
        int y, x0, x1; // one row's changed columns, x0 to x1
    };
    struct {
        const char* what;
        std::vector<span> changes;
        std::vector<SDL_Rect> expected;
    } cases[] = {
        {"nothing changed", {}, {}},
        {"one pixel", {{25, 7, 7}}, {{7, 20, 1, 20}}},
        {"two rows of a band: the columns of both", {{3, 10, 12}, {15, 5, 8}}, {{5, 0, 8, 20}}},
        {"the short last band keeps its own height", {{45, 0, 0}}, {{0, 40, 1, 10}}},
        {"lone pixels in two bands stay apart", {{5, 10, 10}, {45, 12, 12}}, {{10, 0, 1, 20}, {12, 40, 1, 10}}},
        {"full rows in neighbouring bands merge", {{5, 0, W - 1}, {30, 0, W - 1}}, {{0, 0, W, 40}}},
        {"a band between them with no change stops the merge",
         {{5, 0, W - 1}, {45, 0, W - 1}},
         {{0, 0, W, 20}, {0, 40, W, 10}}},
        {"bounds much larger than the two do not merge",
         {{5, 0, 39}, {30, 30, W - 1}},
         {{0, 0, 40, 20}, {30, 20, 34, 20}}},
        {"the first and last columns are found", {{0, 0, 0}, {1, W - 1, W - 1}}, {{0, 0, W, 20}}},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> before(W * H, 0x112233), now = before;
        for (const span& s : c.changes)
            for (int x = s.x0; x <= s.x1; x++)
                now[s.y * W + x] = 0x445566;
        std::vector<SDL_Rect> changed(most_changes(H));
        int count = find_changes(now.data(), before.data(), W, H, 0, changed.data());
        ASSERT_EQ(count, int(c.expected.size())) << c.what;
        for (int i = 0; i < count; i++) {
            const SDL_Rect &got = changed[i], &want = c.expected[i];
            EXPECT_TRUE(got.x == want.x && got.y == want.y && got.w == want.w && got.h == want.h)
                << c.what << ", rectangle " << i << ": " << got.x << "," << got.y << " " << got.w << "x" << got.h;
        }
        // What was found is now the frame shown: the same frame again changes nothing.
        EXPECT_EQ(before, now) << c.what;
        EXPECT_EQ(find_changes(now.data(), before.data(), W, H, 0, changed.data()), 0) << c.what;
        // The first frame is shown whole, whatever it holds.
        ASSERT_EQ(find_changes(now.data(), before.data(), W, H, 1, changed.data()), 1) << c.what;
        EXPECT_TRUE(changed[0].x == 0 && changed[0].y == 0 && changed[0].w == W && changed[0].h == H) << c.what;
    }
}
