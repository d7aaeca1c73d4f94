// The sample level drawn by vorla-player as a program: the captured last frame holds the
// camera's clear colour and the sprite where the level puts it, a scripted drag moves the
// sprite by its distance through the sample's script, runs repeat their pixels (headless
// and in a window on SDL's offscreen driver), and a damaged shared-assets file leaves the
// level drawn without its sprite.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/vorla-player/tests/PlayerProgramSupport.h"
#include "Game/Sample/SampleMover.h"
#include "Game/app/GameManager.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Tools/data-builder/SampleLevel.h"

using namespace PlayerProgram;

namespace {

bool IsClearColour(const uint8_t* p)
{
    return p[0] == kSampleClearColor.r && p[1] == kSampleClearColor.g && p[2] == kSampleClearColor.b &&
           p[3] == kSampleClearColor.a;
}

// The smallest rectangle holding every pixel that is not the clear colour, in image
// pixels with the top row 0 (right and bottom exclusive); all -1 when there is none.
struct Box
{
    int left = -1, top = -1, right = -1, bottom = -1;
};

Box DrawnBox(const Picture& picture)
{
    Box box;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (IsClearColour(picture.At(x, y)))
                continue;
            if (box.left < 0 || x < box.left)
                box.left = x;
            if (box.right < x + 1)
                box.right = x + 1;
            if (box.top < 0)
                box.top = y;
            box.bottom = y + 1;
        }
    }
    return box;
}

// The sprite's rectangle on the 750 x 1334 screen: one texel a pixel, centred on the
// camera's axis at rest, `dx` pixels to the right.
Box ExpectedBox(int width, int height, int dx)
{
    const int half = kSampleSpriteTexels / 2;
    return Box{width / 2 - half + dx, height / 2 - half, width / 2 + half + dx, height / 2 + half};
}

// Each edge within one pixel: bilinear filtering may spread the sprite's edge by one.
void ExpectBoxNear(const Box& expected, const Box& actual)
{
    EXPECT_NEAR(actual.left, expected.left, 1);
    EXPECT_NEAR(actual.top, expected.top, 1);
    EXPECT_NEAR(actual.right, expected.right, 1);
    EXPECT_NEAR(actual.bottom, expected.bottom, 1);
}

// The sprite renderer's class (212) has code in this build.
bool SpriteRenderersExist()
{
    Object* probe = CreateObjectByClassID(212, 0, kMemLabelBaseObject, kCreateAndRegister);
    if (probe == nullptr)
        return false;
    DestroySingleObject(probe);
    return true;
}

class SampleLevelTest : public PlayerProgramTest
{
protected:
    void SetUp() override
    {
        PlayerProgramTest::SetUp();
        Write(SampleDataBuilderOptions());
    }

    // 60 frames of the sample with `arguments` added, the last one captured.
    struct Capture
    {
        PlayerRun run;
        Picture picture;
    };
    Capture RunAndCapture(std::vector<std::string> arguments, const std::string& name)
    {
        const std::string file = (m_Bundle / name).string();
        arguments.insert(arguments.end(), {"-frames", "60", "-capture", file});
        Capture capture;
        capture.run = Start(arguments);
        capture.picture = ReadPicture(file);
        return capture;
    }

    std::string WriteInput(const std::string& text)
    {
        const std::string path = (m_Bundle / "drag.txt").string();
        FILE* f = std::fopen(path.c_str(), "w");
        EXPECT_NE(f, nullptr);
        if (f != nullptr) {
            std::fputs(text.c_str(), f);
            std::fclose(f);
        }
        return path;
    }
};

TEST_F(SampleLevelTest, TheLastFrameShowsTheSpriteOnTheClearColourTheSameOnEveryRun)
{
    if (!SpriteRenderersExist())
        GTEST_SKIP() << "this build has no sprite renderer";
    const Capture first = RunAndCapture({"-headless"}, "first.png");
    ASSERT_EQ(first.run.exitStatus, 0) << first.run.output;
    EXPECT_FALSE(ReportsAnError(first.run.output)) << first.run.output;
    // The script starts once, on its first frame.
    EXPECT_EQ(CountOf(first.run.output, std::string(Game::Sample::SampleMover::kStartMessage) + "\n"), 1u)
        << first.run.output;
    const Picture& picture = first.picture;
    ASSERT_EQ(picture.width, 750);
    ASSERT_EQ(picture.height, 1334);
    for (const auto& corner : {std::pair{0, 0}, std::pair{749, 0}, std::pair{0, 1333}, std::pair{749, 1333}})
        EXPECT_TRUE(IsClearColour(picture.At(corner.first, corner.second))) << corner.first << "," << corner.second;
    const Box expected = ExpectedBox(picture.width, picture.height, 0);
    ExpectBoxNear(expected, DrawnBox(picture));
    // Inside the frame the texture's fill, texel for pixel.
    const uint8_t* centre = picture.At(picture.width / 2, picture.height / 2);
    EXPECT_NEAR(centre[0], kSampleSpriteFill.r, 2);
    EXPECT_NEAR(centre[1], kSampleSpriteFill.g, 2);
    EXPECT_NEAR(centre[2], kSampleSpriteFill.b, 2);
    const uint8_t* frame = picture.At(expected.left + 3, picture.height / 2);
    EXPECT_NEAR(frame[0], kSampleSpriteFill.r, 2) << "the frame is two texels wide";
    // The frame's inner texel is filtered with the fill beside it: it lies nearer the frame.
    const uint8_t* edge = picture.At(expected.left + 1, picture.height / 2);
    EXPECT_LT(std::abs(int(edge[1]) - int(kSampleSpriteFrame.g)), std::abs(int(edge[1]) - int(kSampleSpriteFill.g)));

    const Capture second = RunAndCapture({"-headless"}, "second.png");
    ASSERT_EQ(second.run.exitStatus, 0) << second.run.output;
    EXPECT_EQ(first.picture.Hash(), second.picture.Hash());
}

TEST_F(SampleLevelTest, ADragMovesTheSpriteByItsDistanceOnScreen)
{
    if (!SpriteRenderersExist())
        GTEST_SKIP() << "this build has no sprite renderer";
    // 40 pixels to the right in ten steps over frames 10 to 20: points are half pixels on
    // the 375 x 667-point screen. The finger starts on the sprite and lifts at frame 21.
    std::string text = "10 touch 1 began 187.5 333.5\n";
    for (int frame = 11; frame <= 20; ++frame)
        text += std::to_string(frame) + " touch 1 moved " + std::to_string(187.5 + 2.0 * (frame - 10)) + " 333.5\n";
    text += "21 touch 1 ended 207.5 333.5\n";
    const Capture dragged = RunAndCapture({"-headless", "-input", WriteInput(text)}, "dragged.png");
    ASSERT_EQ(dragged.run.exitStatus, 0) << dragged.run.output;
    ExpectBoxNear(ExpectedBox(750, 1334, 40), DrawnBox(dragged.picture));

    // A finger held still moves nothing.
    const Capture held = RunAndCapture({"-headless", "-input",
                                        WriteInput("10 touch 1 began 187.5 333.5\n"
                                                   "15 touch 1 stationary 187.5 333.5\n"
                                                   "20 touch 1 ended 187.5 333.5\n")},
                                       "held.png");
    ASSERT_EQ(held.run.exitStatus, 0) << held.run.output;
    ExpectBoxNear(ExpectedBox(750, 1334, 0), DrawnBox(held.picture));
}

TEST_F(SampleLevelTest, AWindowOnTheOffscreenDriverDrawsTheSamePixels)
{
    const Capture headless = RunAndCapture({"-headless"}, "headless.png");
    ASSERT_EQ(headless.run.exitStatus, 0) << headless.run.output;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const Capture window = RunAndCapture({"-window"}, "window.png");
    unsetenv("SDL_VIDEODRIVER");
    ASSERT_EQ(window.run.exitStatus, 0) << window.run.output;
    ASSERT_EQ(window.picture.width, headless.picture.width);
    ASSERT_EQ(window.picture.height, headless.picture.height);
    EXPECT_EQ(window.picture.Hash(), headless.picture.Hash());
}

TEST_F(SampleLevelTest, ADamagedSharedAssetsFileLeavesTheLevelDrawnWithoutItsSprite)
{
    // The file's header promises more than the file holds: nothing in it can be read.
    const std::filesystem::path shared = m_Bundle / "Data" / "sharedassets0.assets";
    std::filesystem::resize_file(shared, std::filesystem::file_size(shared) / 2);
    const Capture damaged = RunAndCapture({"-headless"}, "damaged.png");
    EXPECT_EQ(damaged.run.exitStatus, 0) << damaged.run.output;
    EXPECT_NE(damaged.run.output.find("The serialized file '" + shared.string() + "' cannot be opened"),
              std::string::npos)
        << damaged.run.output;
    EXPECT_EQ(CountOf(damaged.run.output, std::string(Game::Sample::SampleMover::kStartMessage) + "\n"), 1u);
    ASSERT_EQ(damaged.picture.width, 750);
    const Box none;
    const Box drawn = DrawnBox(damaged.picture);
    EXPECT_EQ(drawn.left, none.left) << "something besides the clear colour is drawn at " << drawn.left << ","
                                     << drawn.top;
}

TEST_F(SampleLevelTest, ACaptureThatCannotBeWrittenEndsTheRunWithStatusOne)
{
    const std::string file = (m_Bundle / "missing-folder" / "f.png").string();
    const PlayerRun run = Start({"-headless", "-frames", "3", "-capture", file});
    EXPECT_EQ(run.exitStatus, 1) << run.output;
    EXPECT_NE(run.output.find("\n   -capture: the frame could not be written to '" + file + "'\n"), std::string::npos)
        << run.output;
}

// The game's boot with the sample in the title's place at build index 1: the boot scene
// starts the root manager, the boot root moves through the loading scene to the sample,
// whose root reveals it.
TEST_F(SampleLevelTest, TheDefaultDataFolderBootsThroughTheLoadingSceneToTheSample)
{
    Write(BootSampleDataBuilderOptions());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string file = (m_Bundle / "boot.png").string();
    const PlayerRun run = Start({"-headless", "-frames", "600", "-capture", file});
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
    EXPECT_EQ(CountOf(run.output, std::string(Game::GameManager::kStartedMessage) + "\n"), 1u) << run.output;
    EXPECT_EQ(CountOf(run.output, std::string(Game::Sample::SampleMover::kStartMessage) + "\n"), 1u) << run.output;
    const size_t started = run.output.find(Game::GameManager::kStartedMessage);
    EXPECT_LT(started, run.output.find(Game::Sample::SampleMover::kStartMessage));
    // The boot capped the 750 x 1334 screen's height at 1280.
    const Picture picture = ReadPicture(file);
    ASSERT_EQ(picture.width, 719);
    ASSERT_EQ(picture.height, 1280);
    EXPECT_TRUE(IsClearColour(picture.At(0, 0)));
    EXPECT_TRUE(IsClearColour(picture.At(718, 1279)));
    const uint8_t* centre = picture.At(359, 640);
    EXPECT_EQ(centre[0], kSampleSpriteFill.r);
    EXPECT_EQ(centre[1], kSampleSpriteFill.g);
    EXPECT_EQ(centre[2], kSampleSpriteFill.b);
}

// A counted run's boot goes through the loading scene's background load and the splash's
// real-time wait; both are tied to frames, so the sample starts in the same frame on every run.
TEST_F(SampleLevelTest, TheBootReachesTheSampleInTheSameFrameOnEveryRun)
{
    Write(BootSampleDataBuilderOptions());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<int> starts;
    for (int i = 0; i < 3; ++i) {
        const PlayerRun traced = Start({"-headless", "-frames", "300", "-input-trace"});
        const size_t started = traced.output.find(Game::Sample::SampleMover::kStartMessage);
        ASSERT_NE(started, std::string::npos) << traced.output;
        const size_t line = traced.output.rfind("input ", started);
        ASSERT_NE(line, std::string::npos);
        starts.push_back(std::atoi(traced.output.c_str() + line + 6));
    }
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(starts[0], starts[1]);
    EXPECT_EQ(starts[0], starts[2]);
}

TEST_F(SampleLevelTest, TheBootsFadersAreDrawnWhiteCoverThenRevealThenTheSamplesRevealFromBlack)
{
    Write(BootSampleDataBuilderOptions());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // A point of frame N's capture: the centre of its upper half (the clear colour once
    // shown), or with sprite set the screen's centre (the sample's sprite).
    const auto centreOf = [&](int frame, bool sprite = false) {
        const std::string file = (m_Bundle / ("fade" + std::to_string(frame) + ".png")).string();
        const PlayerRun run = Start({"-headless", "-frames", std::to_string(frame), "-capture", file});
        EXPECT_EQ(run.exitStatus, 0) << run.output;
        EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
        const Picture picture = ReadPicture(file);
        std::array<int, 3> rgb{-1, -1, -1};
        if (picture.width > 0) {
            const uint8_t* p = picture.At(picture.width / 2, sprite ? picture.height / 2 : picture.height / 4);
            rgb = {p[0], p[1], p[2]};
        }
        return rgb;
    };
    // Frame 2 under the white cover of the root manager's start, every channel at least 200;
    // frame 4 in its fade-out, between white and what lies under it.
    const std::array<int, 3> white = centreOf(2), fading = centreOf(4);
    EXPECT_GE(std::min({white[0], white[1], white[2]}), 200);
    EXPECT_LT(fading[0], white[0]);
    EXPECT_GT(fading[0], 0);
    // The sample's reveal from black starts with the sample's script: the frame traced last
    // before "SampleMover: started" is where to look.
    const PlayerRun traced = Start({"-headless", "-frames", "400", "-input-trace"});
    const size_t started = traced.output.find(Game::Sample::SampleMover::kStartMessage);
    ASSERT_NE(started, std::string::npos) << traced.output;
    const size_t line = traced.output.rfind("input ", started);
    ASSERT_NE(line, std::string::npos);
    const int first = std::atoi(traced.output.c_str() + line + 6);
    // Within a few frames of it one frame shows the sprite darker than its fill, but no
    // longer black.
    bool revealing = false;
    for (int frame = first; frame <= first + 6 && !revealing; ++frame) {
        const std::array<int, 3> rgb = centreOf(frame, true);
        revealing = rgb[0] < kSampleSpriteFill.r && rgb[0] + rgb[1] + rgb[2] > 0;
    }
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_TRUE(revealing) << "no frame of the sample's reveal from black near frame " << first;
}

} // namespace
