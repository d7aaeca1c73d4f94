// A stage of a fresh save, straight from the boot scene: the data builder program writes the
// Data folder with -stage, vorla-player runs it headless. The in-game hub loads its settings
// asset, prefab lists, player crafts and particle holders alone from the resources (script
// objects with their script in another object of the file): each is read whole with its
// script bound, and nothing is reported as an error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Classes/vorla-player/tests/PlayerProgramSupport.h"

using namespace PlayerProgram;

namespace {

TEST_F(PlayerProgramTest, AStageOfAFreshSaveStartsWithEveryInGameResourceReadWhole)
{
    ASSERT_EQ(0, RunDataBuilder({(m_Bundle / "Data").string(), "-stage", "1"}));
    // The game plays sound: SDL's dummy audio driver keeps the sound system's messages out.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const PlayerRun run = Start({"-headless", "-frames", "120"});
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(0, run.exitStatus) << run.output;
    EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
    // A resource read without its script keeps the stored fields unread: both show as
    // warnings, the hub's missing resources as errors.
    for (const char* fault : {"script on this Behaviour is missing", "bytes where", "Recursive Serialization",
                              "InGameSystem: no", "could not be loaded", "must be instantiated using"})
        EXPECT_EQ(std::string::npos, run.output.find(fault)) << fault << "\n" << run.output;
}

// Stage 1 as it is played: the sea under the moving cameras, the craft on the field where a
// finger drags it, its shots above it, and the same pixels and game-state hashes on every
// counted run (the status bar's clock included).
// The craft's placeholder sprite (art/craft-sprite.json) and the shot's (art/bullets/shot-a.json).
constexpr uint8_t kCraftColour[3] = {120, 200, 255};
constexpr uint8_t kShotColour[3] = {255, 250, 200};

bool Is(const uint8_t* p, const uint8_t (&colour)[3])
{
    return p[0] == colour[0] && p[1] == colour[1] && p[2] == colour[2];
}

TEST_F(PlayerProgramTest, StageOneShowsTheSeaAndTheCraftFollowsADragWhileItShoots)
{
    ASSERT_EQ(0, RunDataBuilder({(m_Bundle / "Data").string(), "-stage", "1"}));
    // Play begins near frame 290: the finger goes down at 300 and moves a tenth of the 375
    // points' width to the right in ten steps, then holds.
    const std::string input = (m_Bundle / "drag.txt").string();
    {
        std::ofstream file(input);
        file << "300 touch 1 began 187.5 450\n";
        for (int i = 1; i <= 10; ++i)
            file << 300 + 2 * i << " touch 1 moved " << 187.5 + 3.75 * i << " 450\n";
        file << "322 touch 1 stationary 225 450\n";
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<Picture> frames;
    // The game state's hashes of the first run are the second run's expected list.
    const std::string hashes[2] = {(m_Bundle / "hashes0.txt").string(), (m_Bundle / "hashes1.txt").string()};
    for (int run = 0; run < 2; ++run) {
        const std::string capture = (m_Bundle / ("frame" + std::to_string(run) + ".png")).string();
        std::vector<std::string> arguments = {"-headless", "-frames", "326",           "-input",   input,
                                              "-capture",  capture,   "-state-hashes", hashes[run]};
        if (run == 1)
            arguments.insert(arguments.end(), {"-expect-hashes", hashes[0]});
        const PlayerRun played = Start(arguments);
        EXPECT_EQ(0, played.exitStatus) << played.output;
        EXPECT_FALSE(ReportsAnError(played.output)) << played.output;
        frames.push_back(ReadPicture(capture));
        ASSERT_GT(frames.back().width, 0);
    }
    EXPECT_EQ(frames[0].Hash(), frames[1].Hash()) << "two runs with the same input drew different frames";
    const auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string list = read(hashes[0]);
    EXPECT_EQ(list, read(hashes[1]));
    // Frames 60 to 300, the last in play with the craft's energy and the stage clock.
    const size_t at300 = list.find("\n300 ");
    ASSERT_NE(at300, std::string::npos) << list;
    EXPECT_NE(list.find(" actors 4:", at300), std::string::npos) << list;
    EXPECT_EQ(list.find("\n360 "), std::string::npos) << list;

    // A list that differs at frame 300 ends the run there, naming the frame and the counts.
    std::string changed = list;
    changed[at300 + 5] = changed[at300 + 5] == '0' ? '1' : '0';
    const std::string changedPath = (m_Bundle / "changed.txt").string();
    std::ofstream(changedPath) << changed;
    const PlayerRun differs = Start({"-headless", "-frames", "326", "-input", input, "-expect-hashes", changedPath});
    EXPECT_EQ(1, differs.exitStatus) << differs.output;
    EXPECT_NE(differs.output.find("state hashes: frame 300 differs from the expected list: expected score "),
              std::string::npos)
        << differs.output;
    // A list out of its format is refused before the run.
    const std::string badPath = (m_Bundle / "bad.txt").string();
    std::ofstream(badPath) << "60 0123456789abcdef no play\n90 0123456789abcdef no play\n";
    const PlayerRun bad = Start({"-headless", "-frames", "326", "-expect-hashes", badPath});
    EXPECT_EQ(1, bad.exitStatus) << bad.output;
    EXPECT_TRUE(EndsWith(bad.output,
                         "   -expect-hashes: \"" + badPath + "\" line 2: the frame is not a positive multiple of 60\n"))
        << bad.output;
    unsetenv("SDL_AUDIODRIVER");

    const Picture& frame = frames[0];
    int black = 0, sea = 0, craftLeft = frame.width, craftRight = -1, craftTop = frame.height, craftBottom = -1;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const uint8_t* p = frame.At(x, y);
            black += p[0] == 0 && p[1] == 0 && p[2] == 0;
            sea += p[2] > p[0] + 60 && !Is(p, kCraftColour);
            if (Is(p, kCraftColour)) {
                craftLeft = std::min(craftLeft, x);
                craftRight = std::max(craftRight, x);
                craftTop = std::min(craftTop, y);
                craftBottom = y;
            }
        }
    }
    const int pixels = frame.width * frame.height;
    EXPECT_LT(black, pixels / 100) << "the field is black";
    EXPECT_GT(sea, pixels / 2) << "the stage's sea is not under the cameras";
    ASSERT_GE(craftRight, 0) << "no craft on the field";
    // Its sprite faces the field camera (seen edge-on it would be a line).
    EXPECT_GT(craftBottom - craftTop, (craftRight - craftLeft) / 2) << "the craft is seen edge-on";
    // At home the craft sits on the screen's middle column; the drag moved it by a tenth.
    const float centre = (craftLeft + craftRight + 1) / 2.0f;
    EXPECT_NEAR(frame.width * 0.6f, centre, 3.0f);
    int shots = 0;
    for (int y = 0; y < craftTop; ++y) {
        for (int x = craftLeft; x <= craftRight; ++x)
            shots += Is(frame.At(x, y), kShotColour);
    }
    EXPECT_GT(shots, 0) << "no shots above the craft";
}

// Stage 1 played through, as recorded in Content/playthroughs/stage1 (the data builder copies
// it beside the Data folder's files): on the playthroughs' settings the held finger keeps the
// craft firing through the turrets, boss F and boss A; boss A's defeat brings the stage-clear
// results, a tap goes on, and stage 2 places the craft again. Every 60 frames the game state's
// hash matches the list checked in beside the input (the counted run is frame-exact), and
// nothing is reported as an error on the way. The results saved the run's best: a second run
// of the player, on the default Data folder and the same save, shows it on the menu's records
// page in the first stage's row. The run takes a few minutes: it is a test of its own
// (tests.cmake, label "long"), which sets VORLA_LONG_PLAYER_RUNS, and the program's other run
// passes it over.
TEST_F(PlayerProgramTest, TheStageOnePlaythroughReplaysFrameForFrameIntoStageTwo)
{
    if (std::getenv("VORLA_LONG_PLAYER_RUNS") == nullptr)
        GTEST_SKIP() << "a long run: test_vorla_player_stage_one runs it";
    ASSERT_EQ(0, RunDataBuilder({(m_Bundle / "Data").string(), "-stage", "1", "-playthrough"}));
    const std::filesystem::path playthrough = m_Bundle / "Data" / "Playthroughs" / "stage1";
    // A fresh save of the runs' own, which the results write.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::string oldDataHome = dataHome != nullptr ? dataHome : "";
    setenv("XDG_DATA_HOME", (m_Bundle / "user").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // At one pixel per point, as the list was recorded (scripts/playthrough-hashes).
    const PlayerRun run =
        Start({"-headless", "-screen-scale", "1", "-frames", "3300", "-input", (playthrough / "input.txt").string(),
               "-expect-hashes", (playthrough / "hashes.txt").string()});
    EXPECT_EQ(0, run.exitStatus) << run.output;
    EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
    for (const char* fault : {"Invalid layer id", "names no gun", "pattern is off", "Stage data", "hit marker went"})
        EXPECT_EQ(std::string::npos, run.output.find(fault)) << fault << "\n" << run.output;

    // The records page: the title's tap, then a drag in from the right edge opens it.
    const std::filesystem::path menu = m_Bundle / "menu";
    ASSERT_EQ(0, RunDataBuilder({(menu / "Data").string()}));
    const std::string input = (m_Bundle / "records.txt").string();
    {
        std::ofstream file(input);
        file << "330 touch 1 began 187 333\n332 touch 1 ended 187 333\n600 touch 1 began 360 333\n";
        for (int i = 1; i <= 30; ++i)
            file << 600 + i << " touch 1 moved " << 360 - 9 * i << " 333\n";
        file << "631 touch 1 ended 90 333\n";
    }
    const std::string capture = (m_Bundle / "records.png").string();
    const PlayerRun records =
        RunPlayer({"-bundle", menu.string(), "-headless", "-frames", "720", "-input", input, "-capture", capture});
    unsetenv("SDL_AUDIODRIVER");
    if (dataHome != nullptr)
        setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(0, records.exitStatus) << records.output;
    EXPECT_FALSE(ReportsAnError(records.output)) << records.output;
    const Picture page = ReadPicture(capture);
    ASSERT_EQ(719, page.width);
    ASSERT_EQ(1280, page.height);
    // Each row's date line (canvas units: 42 below the row's best at y 284 - 120 k, centred on
    // x 60, on the 640 x 1136 canvas that fills the 1280 pixels' height): a stage without a
    // record reads "NO RECORD", narrower than a record's date and time, whose white text
    // reaches the line's ends (x -20 to 0 and 116 to 140).
    const float scale = 1280.0f / 1136.0f;
    const auto dateEnds = [&](int row) {
        const float centre = 284 - 120.0f * row - 42;
        int count = 0;
        for (int y = static_cast<int>(640 - (centre + 10) * scale); y < static_cast<int>(640 - (centre - 10) * scale);
             ++y)
            for (const auto& [from, to] : {std::pair{-20, 0}, std::pair{116, 140}})
                for (int x = static_cast<int>(359.5f + from * scale); x < static_cast<int>(359.5f + to * scale); ++x) {
                    const uint8_t* p = page.At(x, y);
                    count += p[0] > 200 && p[1] > 200 && p[2] > 200;
                }
        return count;
    };
    EXPECT_GT(dateEnds(0), 20) << "the first stage's row shows no record";
    for (int row = 1; row < 5; ++row)
        EXPECT_EQ(0, dateEnds(row)) << "stage " << row + 1 << " has no record";
}

// Stage 3's set piece: in area 2, shown at point 18 (frame 1841), its hull rises for 8 s out of
// the depth with its line-up of parts enemies above it, the scroll holding at point 19 over
// it. Its two runs take a few minutes: they are a test of their own (tests.cmake, label
// "long"), which sets VORLA_LONG_PLAYER_RUNS, and the program's other run passes them over.
// The hull's placeholder grey (0.45, 0.42, 0.4) as its top and side faces are lit, and the
// parts enemies' hull sprite (art/enemies/hull.json).
constexpr uint8_t kSetPieceTop[3] = {111, 104, 99};
constexpr uint8_t kSetPieceSide[3] = {100, 93, 89};
constexpr uint8_t kEnemyHull[3] = {150, 160, 170};

struct SetPieceCounts
{
    int tops = 0, sides = 0;
    // The enemies' hull sprite in the upper half of the picture (above the craft).
    int enemiesUpper = 0;
};

SetPieceCounts CountSetPiece(const Picture& picture)
{
    SetPieceCounts counts;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.At(x, y);
            counts.tops += Is(p, kSetPieceTop) ? 1 : 0;
            counts.sides += Is(p, kSetPieceSide) ? 1 : 0;
            counts.enemiesUpper += y < picture.height / 2 && Is(p, kEnemyHull) ? 1 : 0;
        }
    return counts;
}

// The hold at point 19 is the set piece's first fight: the gunship at the head of its line-up is
// engaged and its ring guns fire their 320-bullet rings over the field while the scroll holds
// (the playthroughs' settings keep the craft, which nobody steers here, unhurt). 4 s after the
// area shows (frame 2081) the hull is halfway up its rise and drawn, and a ring spreads around
// the gunship, drawn above the craft.
TEST_F(PlayerProgramTest, StageThreesSetPieceEngagesItsGunshipWhosRingsFillTheField)
{
    if (std::getenv("VORLA_LONG_PLAYER_RUNS") == nullptr)
        GTEST_SKIP() << "a long run: test_vorla_player_set_piece runs it";
    ASSERT_EQ(0, RunDataBuilder({(m_Bundle / "Data").string(), "-stage", "3", "-playthrough"}));
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string capture = (m_Bundle / "rings.png").string();
    const PlayerRun run = Start({"-headless", "-frames", "2081", "-capture", capture});
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(0, run.exitStatus) << run.output;
    EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
    const Picture picture = ReadPicture(capture);
    ASSERT_GT(picture.width, 0);
    // The ring bullets' tint (the stage has no other sprite of it at this frame).
    const uint8_t ring[3] = {255, 212, 147};
    int upper = 0, lower = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            (y < picture.height / 2 ? upper : lower) += Is(picture.At(x, y), ring) ? 1 : 0;
    EXPECT_GT(upper + lower, 6000) << "the gunship's rings";
    EXPECT_GT(upper, 3000) << "the ring reaches the upper field";
    const SetPieceCounts counts = CountSetPiece(picture);
    EXPECT_GT(counts.tops, 4000) << "the hull's top face, halfway up its rise";
    EXPECT_GT(counts.sides, 4000) << "the hull's side, halfway up its rise";
    EXPECT_GT(counts.enemiesUpper, 2000) << "the gunship and its line-up above the craft";
}

// 6.5 s in (frame 2231) the hull has risen high into the view: its lit faces cover a large part
// of it, the gunship on it is drawn above the craft, and nothing is reported as an error.
TEST_F(PlayerProgramTest, StageThreesSetPieceRisesIntoTheViewOverItsFirstHold)
{
    if (std::getenv("VORLA_LONG_PLAYER_RUNS") == nullptr)
        GTEST_SKIP() << "a long run: test_vorla_player_set_piece runs it";
    ASSERT_EQ(0, RunDataBuilder({(m_Bundle / "Data").string(), "-stage", "3", "-playthrough"}));
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string capture = (m_Bundle / "rise.png").string();
    const PlayerRun run = Start({"-headless", "-frames", "2231", "-capture", capture});
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(0, run.exitStatus) << run.output;
    EXPECT_FALSE(ReportsAnError(run.output)) << run.output;
    const Picture picture = ReadPicture(capture);
    ASSERT_GT(picture.width, 0);
    const SetPieceCounts counts = CountSetPiece(picture);
    EXPECT_GT(counts.tops, 4000) << "the hull's top face";
    EXPECT_GT(counts.sides, 4000) << "the hull's side, still turned towards the view late in the rise";
    EXPECT_GT(counts.enemiesUpper, 4000) << "the gunship above the craft, risen with the hull";
}

} // namespace
