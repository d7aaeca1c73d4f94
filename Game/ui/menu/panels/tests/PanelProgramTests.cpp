// vorla-player on the default Data folder: after the title's tap, scripted drags open the
// menu's three slide-in panels on their first pages (the settings panel's top page, whose
// command box slides it home again, the ship page and the records page).
#include "Game/ui/menu/tests/MenuProgramFixture.h"

namespace MenuUiTests {
namespace {

class MenuProgram : public MenuProgramTest
{
};

// A finger that goes down at (x, y) points at `frame`, moves 30 times by (dx, dy) a frame
// and lets go. The menu has arrived by frame 500 of a counted run (the title's tap at 330),
// so a drag from 600 on finds its handles whatever the machine's load.
std::string Drag(int frame, int x, int y, int dx, int dy)
{
    std::string input = std::to_string(frame) + " touch 1 began " + std::to_string(x) + " " + std::to_string(y) + "\n";
    for (int i = 1; i <= 30; ++i)
        input += std::to_string(frame + i) + " touch 1 moved " + std::to_string(x + dx * i) + " " +
                 std::to_string(y + dy * i) + "\n";
    input += std::to_string(frame + 31) + " touch 1 ended " + std::to_string(x + dx * 30) + " " +
             std::to_string(y + dy * 30) + "\n";
    return input;
}

constexpr int kDragFrame = 600;
// The panel has glided home and its first page has opened.
constexpr int kOpenFrame = 720;

// The menu items' bar colour (0.2, 0.45, 0.85) as drawn.
bool IsItemBar(const uint8_t* p)
{
    return p[0] == 51 && p[1] == 114 && p[2] == 216;
}

bool IsRed(const uint8_t* p)
{
    return p[0] > 180 && p[1] < 130 && p[2] < 130;
}

bool IsWhite(const uint8_t* p)
{
    return p[0] > 235 && p[1] > 235 && p[2] > 235;
}

// A drag from the left edge opens the settings panel on its top page with its five items
// and the back command box; a tap on the box slides the panel home to the main menu.
TEST_F(MenuProgram, ADragOpensTheSettingsPanelAndTheCommandBoxSlidesItHome)
{
    const std::string drag = std::string(kTitleTap) + Drag(kDragFrame, 15, 333, 9, 0);
    const Picture open = Capture(kOpenFrame, "settings.png", drag);
    ASSERT_EQ(719, open.width);
    ASSERT_EQ(1280, open.height);
    // The five items, 120 units apart from 260 units above the centre, with gaps between.
    for (int k = 0; k < 5; ++k) {
        EXPECT_GT(CountIn(open, 0, 260 - 120.0f * k, 140, 25, IsItemBar), 10000) << "item " << k;
        EXPECT_EQ(0, CountIn(open, 0, 200 - 120.0f * k, 140, 10, IsItemBar)) << "below item " << k;
    }
    // The command box at the foot: its light top edge over the dark body.
    EXPECT_GT(CountIn(open, 0, -370, 110, 2, [](const uint8_t* p) { return p[2] > 240 && p[1] > 200 && p[0] < 140; }),
              300)
        << "the command box's edge";
    EXPECT_GT(CountIn(open, 0, -419, 110, 40, IsDark), 15000) << "the command box";
    EXPECT_LT(CountIn(open, -240, -280, 45, 45, IsBlue), 500) << "the main menu is covered";

    // The box's tap: the panel slides home and the main menu is bare again.
    const Picture home =
        Capture(kOpenFrame + 110, "home.png", drag + "730 touch 1 began 187 578\n732 touch 1 ended 187 578\n");
    EXPECT_EQ(0, CountIn(home, 0, 20, 140, 300, IsItemBar)) << "the top page has gone";
    EXPECT_GT(CountIn(home, -240, -280, 45, 45, IsBlue), 5000) << "stage 1's tile";
}

// The other two panels open on their first pages: a drag up from the bottom edge shows the
// ship page (caption, name, the first ship's picture, two command boxes), a drag from the
// right edge the records page (the first tab chosen, five rows of "0000000").
TEST_F(MenuProgram, TheShipAndRecordsPanelsOpenOnTheirFirstPages)
{
    const Picture ship = Capture(kOpenFrame, "ship.png", std::string(kTitleTap) + Drag(kDragFrame, 187, 660, 0, -9));
    ASSERT_EQ(719, ship.width);
    EXPECT_GT(CountIn(ship, 0, 90, 160, 160, IsRed), 40000) << "the first ship's picture";
    // The strip where the carousel puts it: the picture reaches up towards the name, clear of
    // the description panel below.
    EXPECT_GT(CountIn(ship, 0, 190, 160, 40, IsRed), 3000) << "the ship picture's top";
    EXPECT_GT(CountIn(ship, 0, 290, 60, 20, IsDark), 300) << "the ship's name";
    for (const float x : {-125.0f, 125.0f})
        EXPECT_GT(CountIn(ship, x, -419, 100, 40, IsDark), 12000) << "the command box at " << x;

    const Picture records =
        Capture(kOpenFrame, "records.png", std::string(kTitleTap) + Drag(kDragFrame, 360, 333, -9, 0));
    EXPECT_GT(CountIn(records, -130, 400, 100, 20, IsWhite), 6000) << "the first tab";
    for (int row = 0; row < 5; ++row)
        EXPECT_GT(CountIn(records, 60, 284 - 120.0f * row, 80, 20, IsRed), 500) << "row " << row << "'s best";
}

} // namespace
} // namespace MenuUiTests
