// The UI sample drawn by vorla-player on a Data folder the data builder writes: its root
// script selects the sample text through the event system in Start, and the text's event
// trigger calls the root back through the stored listener of its select entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Classes/vorla-player/tests/PlayerProgramSupport.h"

using namespace PlayerProgram;

namespace {

TEST_F(PlayerProgramTest, TheUISampleSelectsItsTextOnceThroughTheTrigger)
{
    DataBuilderOptions options = DefaultDataBuilderOptions();
    options.uiSample = true;
    Write(options);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const PlayerRun run = Start({"-headless", "-frames", "5"});
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(0, run.exitStatus) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "UISample: selected Sample Text")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "UISample: selected")) << run.output;
    EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
}

// The sample's images draw their sprites and the raw image its texture: the scene names
// art read after the scripts that name it (and which nothing else loads), and the loaded
// fields keep it. Centres of the 750 x 1334 frame: the blue sliced panel, the red filled
// gauge's lit quarter and the green half of the raw image.
TEST_F(PlayerProgramTest, TheUISampleImagesDrawTheirArt)
{
    DataBuilderOptions options = DefaultDataBuilderOptions();
    options.uiSample = true;
    Write(options);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string file = (m_Bundle / "images.png").string();
    const PlayerRun run = Start({"-headless", "-frames", "30", "-capture", file});
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_EQ(0, run.exitStatus) << run.output;
    EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
    const Picture picture = ReadPicture(file);
    ASSERT_EQ(750, picture.width);
    const struct
    {
        int x, y, channel;
    } points[] = {{375, 367, 2}, {350, 840, 0}, {375, 967, 1}};
    for (const auto& p : points) {
        const uint8_t* rgb = picture.At(p.x, p.y);
        for (int c = 0; c < 3; ++c) {
            if (c != p.channel) {
                EXPECT_GT(rgb[p.channel], rgb[c] + 80) << p.x << "," << p.y << " channel " << c;
            }
        }
    }
}

// The sample text "UI SAMPLE", white in a 300 x 60 rect 580 below the centre (pixels 225-525
// across, 1217-1277 down) over a grey backing, carries a black outline at (2, -2): dark pixels
// lie on every side of the glyphs and none farther from a glyph pixel than the outline's
// distance (plus one pixel of the glyphs' smoothing); no glyph pixel leaves the text's rect.
// Above it, the same text at size 40 under a rect mask half its width (150 x 60, pixels
// 300-450 across) is drawn only inside the mask. Right of the centre, a white bar 200 x 20
// under a grey 50 x 50 stencil mask at (245, -140) (pixels 595-645 across, 782-832 down)
// lights only the mask's square.
TEST_F(PlayerProgramTest, TheUISampleTextIsOutlinedInsideItsRectAndMaskedGraphicsAreClipped)
{
    DataBuilderOptions options = DefaultDataBuilderOptions();
    options.uiSample = true;
    Write(options);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string file = (m_Bundle / "text.png").string();
    const PlayerRun run = Start({"-headless", "-frames", "60", "-capture", file});
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_EQ(0, run.exitStatus) << run.output;
    EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
    const Picture picture = ReadPicture(file);
    ASSERT_EQ(750, picture.width);
    ASSERT_EQ(1334, picture.height);
    // Brighter than the backing's grey (127) is glyph; all but black is the outline.
    auto lit = [&](int x, int y) { return *std::min_element(picture.At(x, y), picture.At(x, y) + 3) >= 140; };
    auto dark = [&](int x, int y) { return *std::max_element(picture.At(x, y), picture.At(x, y) + 3) < 50; };
    int glyphs = 0, glyphsOutside = 0, outline = 0, farOutline = 0;
    int litLeft = 750, litRight = 0, darkLeft = 750, darkRight = 0, litTop = 1334, litBottom = 0, darkTop = 1334,
        darkBottom = 0;
    for (int y = 1207; y < 1287; ++y) {
        for (int x = 205; x < 545; ++x) {
            if (lit(x, y)) {
                ++(x >= 225 && x < 525 && y >= 1217 && y < 1277 ? glyphs : glyphsOutside);
                litLeft = std::min(litLeft, x), litRight = std::max(litRight, x);
                litTop = std::min(litTop, y), litBottom = std::max(litBottom, y);
            }
            if (!dark(x, y))
                continue;
            ++outline;
            darkLeft = std::min(darkLeft, x), darkRight = std::max(darkRight, x);
            darkTop = std::min(darkTop, y), darkBottom = std::max(darkBottom, y);
            bool nearGlyph = false;
            for (int j = -3; j <= 3 && !nearGlyph; ++j)
                for (int i = -3; i <= 3 && !nearGlyph; ++i)
                    nearGlyph = lit(x + i, y + j);
            farOutline += !nearGlyph;
        }
    }
    EXPECT_GT(glyphs, 500);
    EXPECT_EQ(0, glyphsOutside);
    EXPECT_GT(outline, 500);
    EXPECT_EQ(0, farOutline);
    // The outline's four copies reach past the glyphs on every side, by about its distance.
    EXPECT_GE(litLeft - darkLeft, 1);
    EXPECT_GE(darkRight - litRight, 1);
    EXPECT_GE(litTop - darkTop, 1);
    EXPECT_GE(darkBottom - litBottom, 1);
    EXPECT_LE(litLeft - darkLeft, 3);
    EXPECT_LE(darkRight - litRight, 3);
    // The masked copy, 403 below the centre (pixels 1040-1100 down), and its 225-pixel-wide text.
    int inMask = 0, outsideMask = 0;
    for (int y = 1030; y < 1110; ++y)
        for (int x = 100; x < 650; ++x)
            if (lit(x, y))
                ++(x >= 300 && x < 450 && y >= 1040 && y < 1100 ? inMask : outsideMask);
    EXPECT_GT(inMask, 500);
    EXPECT_EQ(0, outsideMask);
    int inStencil = 0, outsideStencil = 0;
    for (int y = 760; y < 860; ++y)
        for (int x = 480; x < 750; ++x)
            if (*std::min_element(picture.At(x, y), picture.At(x, y) + 3) >= 200)
                ++(x >= 595 && x < 645 && y >= 782 && y < 832 ? inStencil : outsideStencil);
    EXPECT_GT(inStencil, 800);
    EXPECT_EQ(0, outsideStencil);
}

// Taps and a drag on the 200 x 80 point tap graphic at the screen's centre (187.5, 333.5 of
// 375 x 667 points): two taps 12 frames apart click it once and twice, a tap beside it does
// nothing, and a drag from it to beside it drags it without a click.
TEST_F(PlayerProgramTest, TapsOnTheUISampleReachItsTriggerThroughTheInputModule)
{
    DataBuilderOptions options = DefaultDataBuilderOptions();
    options.uiSample = true;
    Write(options);
    const std::string input = (m_Bundle / "taps.txt").string();
    {
        std::ofstream taps(input);
        taps << "10 touch 1 began 187.5 333.5\n"
                "12 touch 1 ended 187.5 333.5\n"
                "22 touch 1 began 190 330\n"
                "24 touch 1 ended 190 330\n"
                "40 touch 2 began 187.5 100\n"
                "42 touch 2 ended 187.5 100\n"
                "60 touch 3 began 187.5 333.5\n"
                "62 touch 3 moved 187.5 343.5\n"
                "64 touch 3 moved 187.5 353.5\n"
                "66 touch 3 moved 187.5 363.5\n"
                "68 touch 3 ended 187.5 363.5\n";
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const PlayerRun run = Start({"-headless", "-input", input, "-frames", "90"});
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(0, run.exitStatus) << run.output;
    const size_t first = run.output.find("UISample: click 1");
    const size_t second = run.output.find("UISample: click 2");
    const size_t drag = run.output.find("UISample: drag");
    ASSERT_NE(std::string::npos, first) << run.output;
    ASSERT_NE(std::string::npos, second) << run.output;
    ASSERT_NE(std::string::npos, drag) << run.output;
    EXPECT_LT(first, second);
    EXPECT_LT(second, drag);
    // Neither the tap beside the graphic nor the drag's release clicks.
    EXPECT_EQ(2u, CountOf(run.output, "UISample: click")) << run.output;
    EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
}

// The widgets, 1334 x 750 pixels being 667 x 375 points: the button 200 points above the centre,
// toggle 1 at (262.5, 483.5), the slider 300 pixels wide at y 583.5 spanning x 112.5 to 262.5.
TEST_F(PlayerProgramTest, TapsAndADragOnTheUISampleWidgetsReachTheirListeners)
{
    DataBuilderOptions options = DefaultDataBuilderOptions();
    options.uiSample = true;
    Write(options);
    const std::string input = (m_Bundle / "widgets.txt").string();
    {
        std::ofstream taps(input);
        taps << "10 touch 1 began 187.5 133.5\n"
                "12 touch 1 ended 187.5 133.5\n"
                "20 touch 2 began 262.5 483.5\n"
                "22 touch 2 ended 262.5 483.5\n"
                "30 touch 3 began 112.5 583.5\n"
                "32 touch 3 moved 160 583.5\n"
                "34 touch 3 moved 217.5 583.5\n"
                "36 touch 3 ended 217.5 583.5\n";
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string file = (m_Bundle / "widgets.png").string();
    const PlayerRun run = Start({"-headless", "-input", input, "-frames", "60", "-capture", file});
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(0, run.exitStatus) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "UISample: button")) << run.output;
    const size_t off = run.output.find("UISample: toggle 0 False");
    const size_t on = run.output.find("UISample: toggle 1 True");
    ASSERT_NE(std::string::npos, off) << run.output;
    ASSERT_NE(std::string::npos, on) << run.output;
    EXPECT_LT(off, on);
    const size_t last = run.output.rfind("UISample: slider ");
    ASSERT_NE(std::string::npos, last) << run.output;
    EXPECT_EQ(0u, run.output.compare(last, 18, "UISample: slider 7")) << run.output;
    EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
    // The blue handle, 20 pixels wide, stands at 70 % of its area (pixel 435 of 225-525) on
    // the white bar, which it no longer covers at either end.
    const Picture picture = ReadPicture(file);
    ASSERT_EQ(750, picture.width);
    auto blue = [&](int x) {
        const uint8_t* rgb = picture.At(x, 1167);
        return rgb[2] > 200 && rgb[0] < 100;
    };
    EXPECT_TRUE(blue(430));
    EXPECT_TRUE(blue(440));
    EXPECT_FALSE(blue(415));
    EXPECT_FALSE(blue(455));
    EXPECT_FALSE(blue(230));
    EXPECT_GT(picture.At(300, 1167)[0], 200) << "the bar left of the handle";
}

// The controls the sample root builds with the standard factory: a tap on the dropdown (at
// (290, 607), pixels 585-745 across) opens its three options below it, a tap on the second
// item chooses it; a 200-point upward drag on the 150 x 120 scroll view (pixels 590-740 across,
// 507-627 down) of ten 17-pixel lines pulls the content past its end, and 60 frames after the
// release it has sprung back: the last line sits at the view's bottom and the view is full.
TEST_F(PlayerProgramTest, TheUISampleDropdownAndScrollViewAnswerTapsAndADrag)
{
    DataBuilderOptions options = DefaultDataBuilderOptions();
    options.uiSample = true;
    Write(options);
    const std::string input = (m_Bundle / "controls.txt").string();
    {
        std::ofstream taps(input);
        taps << "10 touch 1 began 332 30\n12 touch 1 ended 332 30\n30 touch 1 began 317 54\n32 touch 1 ended 317 54\n"
                "60 touch 2 began 332 300\n";
        for (int i = 1; i <= 10; ++i)
            taps << 60 + i << " touch 2 moved 332 " << 300 - 20 * i << "\n";
        taps << "72 touch 2 ended 332 100\n";
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string dragging = (m_Bundle / "dragging.png").string();
    const std::string settled = (m_Bundle / "settled.png").string();
    const PlayerRun during = Start({"-headless", "-input", input, "-frames", "71", "-capture", dragging});
    const PlayerRun run = Start({"-headless", "-input", input, "-frames", "132", "-capture", settled});
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_EQ(0, during.exitStatus) << during.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "UISample: option 1")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "UISample: option ")) << run.output;
    EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
    // Text pixels (lighter than the view's dark blue backing) in a 12-pixel band of the view,
    // left of its scroll bar.
    auto textIn = [](const Picture& picture, int top) {
        int count = 0;
        for (int y = top; y < top + 12; ++y)
            for (int x = 590; x < 715; ++x)
                count += picture.At(x, y)[0] > 80 ? 1 : 0;
        return count;
    };
    const Picture moved = ReadPicture(dragging);
    const Picture back = ReadPicture(settled);
    ASSERT_EQ(750, back.width);
    EXPECT_EQ(0, textIn(moved, 612)) << "the content left the view's bottom while dragged";
    EXPECT_GT(textIn(back, 612), 20) << "the last line at the bottom";
    EXPECT_GT(textIn(back, 512), 20) << "lines at the top";
}

// The layout sample on its own canvas, scaled by its canvas scaler from a 360 x 640 reference
// to the 750-pixel-wide screen (scale 750 / 360, centre at 375, 667): a grid of five 100-unit
// cells from the top, two to a row; below it on the left five texts stacked by a vertical
// group, 20 units each with 4 between, on a panel its content fitter sizes to the 116 units
// the list takes. The main canvas draws over the layout canvas.
TEST_F(PlayerProgramTest, TheUISampleLayoutArrangesAListAndAGridOnTheScaledCanvas)
{
    DataBuilderOptions options = DefaultDataBuilderOptions();
    options.uiSample = true;
    Write(options);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string file = (m_Bundle / "layout.png").string();
    const PlayerRun run = Start({"-headless", "-frames", "10", "-capture", file});
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_EQ(0, run.exitStatus) << run.output;
    EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
    const Picture picture = ReadPicture(file);
    ASSERT_EQ(750, picture.width);
    ASSERT_EQ(1334, picture.height);
    const float scale = 750.0f / 360.0f;
    auto pixel = [&](float x, float y) {
        return picture.At(static_cast<int>(375 + x * scale), static_cast<int>(667 - y * scale));
    };
    auto near = [](const uint8_t* rgb, int r, int g, int b) {
        return std::abs(rgb[0] - r) < 30 && std::abs(rgb[1] - g) < 30 && std::abs(rgb[2] - b) < 30;
    };
    // Grid cells: columns at x -100 and 0, rows from y 315 down, each checked on its outer half.
    const int cells[6][3] = {{229, 51, 51}, {51, 204, 51}, {51, 76, 229}, {229, 229, 51}, {229, 51, 229}, {0, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        const float x = i % 2 == 0 ? -75.0f : 75.0f, y = 265.0f - 100.0f * static_cast<float>(i / 2);
        const uint8_t* rgb = pixel(x, y);
        EXPECT_TRUE(near(rgb, cells[i][0], cells[i][1], cells[i][2]))
            << "cell " << i << ": " << int(rgb[0]) << "," << int(rgb[1]) << "," << int(rgb[2]);
    }
    // The grid's outer edges, a few pixels inside and outside, give the scale.
    const struct
    {
        float x, y;
        bool lit;
    } edges[] = {{-98.5f, 265, true}, {-102, 265, false},  {98.5f, 265, true},
                 {102, 265, false},   {-75, 313.5f, true}, {-75, 317, false}};
    for (const auto& e : edges)
        EXPECT_EQ(e.lit, !near(pixel(e.x, e.y), 0, 0, 0)) << e.x << "," << e.y;
    // The fitted panel: 110 x 116 units from (-175, 10) down; its right side is clear of text.
    EXPECT_TRUE(near(pixel(-70, 8), 51, 51, 51));
    EXPECT_TRUE(near(pixel(-70, -104), 51, 51, 51));
    EXPECT_TRUE(near(pixel(-70, -108), 0, 0, 0)) << "the panel ends at the list's preferred height";
    // Each text's own colour lies in its 20-unit row; the 4-unit gaps hold none.
    const int texts[5][3] = {{255, 77, 77}, {77, 255, 77}, {102, 153, 255}, {255, 255, 77}, {255, 102, 255}};
    auto litLike = [&](const uint8_t* rgb, const int* colour) {
        const int peak = std::max({int(rgb[0]), int(rgb[1]), int(rgb[2])});
        if (peak < 120)
            return false;
        for (int c = 0; c < 3; ++c)
            if (std::abs(rgb[c] * 255 / peak - colour[c]) > 60)
                return false;
        return true;
    };
    for (int row = 0; row < 5; ++row) {
        int inRow = 0, inGap = 0;
        const int top = static_cast<int>(667 - (10.0f - 24.0f * static_cast<float>(row)) * scale);
        const int bottom = static_cast<int>(667 - (10.0f - 24.0f * static_cast<float>(row) - 20.0f) * scale);
        const int gapEnd = static_cast<int>(667 - (10.0f - 24.0f * static_cast<float>(row) - 24.0f) * scale);
        for (int y = top; y < gapEnd; ++y) {
            for (int x = 10; x < 240; ++x) {
                if (litLike(picture.At(x, y), texts[row]))
                    ++(y < bottom ? inRow : inGap);
            }
        }
        EXPECT_GT(inRow, 40) << "row " << row;
        EXPECT_EQ(0, inGap) << "row " << row;
    }
}

// The name field, 300 x 60 pixels at 530 above the centre (pixels 225-525 across, 107-167
// down; points 187.5, 68.5 at its centre): a tap opens the touch keyboard, the scripted text
// fills it through the person-name rule and Return ends editing, which the root logs once.
// The label's white glyphs lie inside the field's rectangle.
TEST_F(PlayerProgramTest, TextTypedIntoTheUISampleNameFieldEndsInItsListenerAndShows)
{
    DataBuilderOptions options = DefaultDataBuilderOptions();
    options.uiSample = true;
    Write(options);
    const std::string input = (m_Bundle / "typing.txt").string();
    {
        std::ofstream typing(input);
        typing << "10 touch 1 began 187.5 68.5\n"
                  "12 touch 1 ended 187.5 68.5\n"
                  "20 text john smith\n"
                  "30 key return\n";
    }
    const std::string file = (m_Bundle / "typing.png").string();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const PlayerRun run = Start({"-headless", "-input", input, "-frames", "40", "-capture", file});
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_EQ(0, run.exitStatus) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "UISample: edit John Smith")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "UISample: edit")) << run.output;
    EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
    const Picture picture = ReadPicture(file);
    ASSERT_EQ(750, picture.width);
    int inside = 0, outside = 0;
    for (int y = 80; y < 200; ++y) {
        for (int x = 150; x < 600; ++x) {
            const uint8_t* rgb = picture.At(x, y);
            if (rgb[0] < 200 || rgb[1] < 200 || rgb[2] < 200)
                continue;
            (x >= 225 && x < 525 && y >= 107 && y < 167 ? inside : outside) += 1;
        }
    }
    EXPECT_GT(inside, 300);
    EXPECT_EQ(0, outside);
    // The text is left aligned in the label, 10 pixels in from the field's left edge.
    int first = -1;
    for (int x = 225; x < 525 && first < 0; ++x)
        for (int y = 107; y < 167 && first < 0; ++y)
            if (picture.At(x, y)[0] >= 200)
                first = x;
    EXPECT_GE(first, 233);
    EXPECT_LE(first, 245);

    // While editing, the field draws its caret after the text: a one-pixel bar of the label's
    // colour as tall as the line, taller than any glyph; after editing it is gone.
    const auto tallestBar = [](const Picture& shot) {
        int tallest = 0;
        for (int x = 225; x < 525; ++x)
            for (int y = 107, run = 0; y < 167; ++y) {
                const uint8_t* rgb = shot.At(x, y);
                run = rgb[0] >= 200 && rgb[1] >= 200 && rgb[2] >= 200 ? run + 1 : 0;
                tallest = std::max(tallest, run);
            }
        return tallest;
    };
    const std::string editing = (m_Bundle / "editing.txt").string();
    {
        std::ofstream typing(editing);
        typing << "10 touch 1 began 187.5 68.5\n"
                  "12 touch 1 ended 187.5 68.5\n"
                  "20 text john smith\n";
    }
    const std::string shot = (m_Bundle / "editing.png").string();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const PlayerRun during = Start({"-headless", "-input", editing, "-frames", "26", "-capture", shot});
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_EQ(0, during.exitStatus) << during.output;
    EXPECT_FALSE(ReportsAnError(during.output)) << during.output;
    EXPECT_GE(tallestBar(ReadPicture(shot)), 33);
    EXPECT_LE(tallestBar(picture), 30);
}

} // namespace
