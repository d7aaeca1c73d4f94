// The orientation arithmetic and the launch image names.
#include <gtest/gtest.h>

#include "Classes/UI/OrientationSupport.h"
#include "Platform/uikit/Foundation.h"

namespace {

TEST(OrientationSupport, RotationsLeadToTheirOrientations)
{
    const CGAffineTransform plus90 = TransformForOrientation(3);
    const CGAffineTransform minus90 = TransformForOrientation(4);
    const CGAffineTransform halfTurn = TransformForOrientation(2);
    const int expected[][4] = {{3, 4, 2, 1}, {4, 3, 1, 2}, {2, 1, 4, 3}};
    for (int o = 1; o <= 4; ++o) {
        EXPECT_EQ(expected[0][o - 1], OrientationAfterTransform(o, plus90)) << o;
        EXPECT_EQ(expected[1][o - 1], OrientationAfterTransform(o, minus90)) << o;
        EXPECT_EQ(expected[2][o - 1], OrientationAfterTransform(o, halfTurn)) << o;
        EXPECT_EQ(o, OrientationAfterTransform(o, CGAffineTransform())) << o;
        // The transform between two orientations leads from one to the other.
        for (int to = 1; to <= 4; ++to)
            EXPECT_EQ(to, OrientationAfterTransform(o, TransformBetweenOrientations(o, to))) << o << "->" << to;
    }
    EXPECT_EQ(3, OrientationAfterTransform(1, plus90));
    EXPECT_EQ(2, OrientationAfterTransform(4, minus90));

    testing::internal::CaptureStdout();
    EXPECT_EQ(7, OrientationAfterTransform(7, plus90));
    EXPECT_EQ("rotation unhandled: 90\n", testing::internal::GetCapturedStdout());
    EXPECT_THROW(OrientationAfterTransform(1, CGAffineTransformMakeRotation(0.5)), NSAssertionException);
    EXPECT_EQ(1, ClampOrientation(9));
    EXPECT_EQ(0, ClampOrientation(0));
}

TEST(LaunchImages, NamesFollowTheScreen)
{
    LaunchImageQuery phone667;
    phone667.width = 375;
    phone667.height = 667;
    phone667.scale = 3;
    phone667.portrait = true;
    EXPECT_EQ("LaunchImage-800-667h@2x", LaunchImageFileName(phone667));
    EXPECT_STREQ("LaunchImage~667h", LaunchImageCatalogueName(phone667));

    LaunchImageQuery phone736 = phone667;
    phone736.width = 414;
    phone736.height = 736;
    EXPECT_TRUE(IsLargeScreen(phone736));
    EXPECT_EQ("LaunchImage-800-Portrait-736h@3x", LaunchImageFileName(phone736));

    LaunchImageQuery pad;
    pad.idiom = 1;
    pad.width = 1024;
    pad.height = 768;
    pad.scale = 2;
    pad.orientation = 3;
    pad.landscapeRight = true;
    pad.landscapeLeft = true;
    EXPECT_EQ("LaunchImage-700-Landscape@2x~ipad", LaunchImageFileName(pad));
    pad.ios7OrNewer = false;
    pad.scale = 1;
    EXPECT_EQ("LaunchImage-Landscape~ipad", LaunchImageFileName(pad));

    LaunchImageQuery small;
    small.width = 320;
    small.height = 568;
    small.scale = 2;
    EXPECT_EQ("LaunchImage-700-568h@2x", LaunchImageFileName(small));
    small.height = 480;
    small.scale = 1;
    EXPECT_EQ("LaunchImage-700", LaunchImageFileName(small));
    EXPECT_STREQ("LaunchImage", LaunchImageCatalogueName(small));
}

} // namespace
