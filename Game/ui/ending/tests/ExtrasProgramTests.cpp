// vorla-player on the default Data folder, one pixel per point: from the title's tap a drag
// from the left edge opens the settings panel, its fifth item the extras page and that page's
// third item the staff roll, whose first page shows its role line and names; a tap on the skip
// button opens the confirmation window, and one on its decide button fades the screen to white
// and leads back to the main menu.
#include "Game/ui/menu/tests/MenuProgramFixture.h"

namespace EndingTests {
namespace {

using MenuUiTests::kTitleTap;
using PlayerProgram::Picture;

// The scripted run: the title's tap, the settings panel's drag (600-631), the extras item
// (730) and the staff roll item (850); the staff roll's scene loads about frame 900.
std::string ToTheStaffRoll()
{
    std::string input = kTitleTap;
    input += "600 touch 1 began 15 333\n";
    for (int i = 1; i <= 30; ++i)
        input += std::to_string(600 + i) + " touch 1 moved " + std::to_string(15 + 9 * i) + " 333\n";
    input += "631 touch 1 ended 285 333\n";
    input += "730 touch 1 began 187 462\n732 touch 1 ended 187 462\n";
    input += "850 touch 1 began 187 474\n852 touch 1 ended 187 474\n";
    return input;
}

// The skip button at (316, 638) points, then the window's decide button at (246, 369).
constexpr const char* kSkipAndDecide =
    "1450 touch 1 began 316 638\n1452 touch 1 ended 316 638\n1490 touch 1 began 246 369\n1492 touch 1 ended 246 369\n";

// Pixels of the point rectangle [x0, x1) x [y0, y1) that `test` accepts.
template <class Test> int CountIn(const Picture& picture, int x0, int y0, int x1, int y1, Test test)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += test(picture.At(x, y)) ? 1 : 0;
    return count;
}

// Text on the black ground (its glyphs' edges blend into the ground at this size).
bool IsLight(const uint8_t* p)
{
    return p[0] + p[1] + p[2] > 200;
}

// The main menu's pale ground (237, 239, 244).
bool IsMenuGround(const uint8_t* p)
{
    return p[0] > 225 && p[1] > 225 && p[2] > 230;
}

class ExtrasProgram : public MenuUiTests::MenuProgramTest
{
protected:
    Picture CaptureAtOnePixelPerPoint(int frames, const std::string& name, const std::string& input)
    {
        const std::string file = (m_Bundle / name).string();
        const std::string path = (m_Bundle / (name + ".txt")).string();
        if (FILE* f = std::fopen(path.c_str(), "w")) {
            std::fputs(input.c_str(), f);
            std::fclose(f);
        }
        const PlayerProgram::PlayerRun run = Start(
            {"-headless", "-screen-scale", "1", "-frames", std::to_string(frames), "-capture", file, "-input", path});
        EXPECT_EQ(0, run.exitStatus) << run.output;
        EXPECT_FALSE(PlayerProgram::ReportsAnError(run.output)) << run.output;
        return PlayerProgram::ReadPicture(file);
    }
};

TEST_F(ExtrasProgram, TheExtrasPageOpensTheStaffRollAndItsSkipLeadsBackToTheMenu)
{
    const Picture roll = CaptureAtOnePixelPerPoint(1400, "roll.png", ToTheStaffRoll());
    ASSERT_EQ(375, roll.width);
    ASSERT_EQ(667, roll.height);
    // The staff roll's black ground with the first roll's role line and its one name.
    EXPECT_GT(CountIn(roll, 0, 320, 375, 560, [](const uint8_t* p) { return p[0] + p[1] + p[2] < 30; }), 80000)
        << "the staff roll's ground";
    EXPECT_GT(CountIn(roll, 110, 170, 265, 205, IsLight), 150) << "the role line";
    EXPECT_GT(CountIn(roll, 100, 255, 275, 302, IsLight), 250) << "the first name row and its English line";
    EXPECT_EQ(0, CountIn(roll, 60, 340, 315, 460, IsLight)) << "a roll of one name leaves the other rows empty";

    const Picture menu = CaptureAtOnePixelPerPoint(1950, "menu.png", ToTheStaffRoll() + kSkipAndDecide);
    EXPECT_GT(CountIn(menu, 0, 0, 375, 667, IsMenuGround), 100000) << "the main menu's ground";
    EXPECT_GT(CountIn(menu, 100, 550, 275, 585, [](const uint8_t* p) { return p[0] + p[1] + p[2] < 160; }), 2000)
        << "the START command";
}

TEST_F(ExtrasProgram, TheStaffRollsSkipButtonOpensTheWindowAndDecideFadesToWhite)
{
    // The window's dark blue panel (9, 16, 37) covers the middle of the screen over the roll.
    const Picture window = CaptureAtOnePixelPerPoint(1470, "window.png", ToTheStaffRoll() + kSkipAndDecide);
    EXPECT_GT(CountIn(window, 80, 290, 295, 340,
                      [](const uint8_t* p) { return p[0] < 40 && p[1] < 40 && p[2] > 25 && p[2] < 80; }),
              8000)
        << "the window's panel";
    // Decide fades to white over 1 s; the menu scene loads 1 s after.
    const Picture white = CaptureAtOnePixelPerPoint(1560, "white.png", ToTheStaffRoll() + kSkipAndDecide);
    EXPECT_EQ(white.width * white.height,
              CountIn(white, 0, 0, white.width, white.height,
                      [](const uint8_t* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }))
        << "every pixel white after the fade";
}

} // namespace
} // namespace EndingTests
