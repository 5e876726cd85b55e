/*
 * Checks the design size chosen for a surface: 900 x 1600 when the larger side is above 1400,
 * otherwise 720 wide with the surface's height up to 1280.
 */
#include "desktop/DesktopApp.h"

#include "tests/support/TestNames.h"

#include <gtest/gtest.h>

namespace {

struct SurfaceCase {
    float width, height;
    float designWidth, designHeight;
};

class DesignSizeTest : public testing::TestWithParam<SurfaceCase> {};

TEST_P(DesignSizeTest, FollowsTheLargerSideAndTheHeight) {
    const SurfaceCase& c = GetParam();
    const engine::Size design = desktop::DesktopApp::designSizeFor(c.width, c.height);
    EXPECT_EQ(design.width, c.designWidth);
    EXPECT_EQ(design.height, c.designHeight);
}

// The width follows no aspect ratio: 480 x 800 becomes 720 x 800, while 788 x 1400 has its height
// cut to 1280.
INSTANTIATE_TEST_SUITE_P(
    Table, DesignSizeTest,
    testing::Values(SurfaceCase{1080, 1920, 900, 1600}, SurfaceCase{720, 1280, 720, 1280},
                    SurfaceCase{480, 800, 720, 800},
                    // Exactly 1400 is not above it.
                    SurfaceCase{788, 1400, 720, 1280}, SurfaceCase{1401, 700, 900, 1600},
                    // A landscape window keeps its own height.
                    SurfaceCase{1280, 720, 720, 720}),
    [](const testing::TestParamInfo<SurfaceCase>& info) {
        // Without the casts to int, to_string would give 1080.000000, and gtest allows no dot in a
        // case name.
        return test_support::caseName(info.index, std::to_string(int(info.param.width)) + "x" +
                                                      std::to_string(int(info.param.height)));
    });

} // namespace
