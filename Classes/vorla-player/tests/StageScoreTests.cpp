// Stage 1's first wave shot down in vorla-player: the score the game-state hashes report
// (-state-hashes, every 60 frames) is what the score counter's rules give for the enemies the
// scripted input destroys, and nothing else adds to it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "Classes/vorla-player/tests/PlayerProgramSupport.h"

using namespace PlayerProgram;

namespace {

// The score of each "<frame> <hash> score <n> ..." line of a hash list, by frame.
std::map<long, long> ScoresByFrame(const std::string& path)
{
    std::map<long, long> scores;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        long frame = 0, score = 0;
        std::string hash, name;
        if (fields >> frame >> hash >> name >> score && name == "score")
            scores[frame] = score;
    }
    return scores;
}

// The first wave of stage 1 (records 0 and 1 of Content/tables/stage/stage1_1.json) is two
// field turrets on one path, at x -12 and 12 of the field, with 6 hit points and 100 points
// each. The craft's shot does 20 damage, so one hit destroys a turret once it is on the
// screen; the hit itself is worth the in-game settings' points per hit (10, scaled by the
// shot's factor 1), the turret's parts, destroyed by their owner, give nothing of their own,
// and no combo runs, so the multiplier stays 1: each turret adds 100 + 10.
//
// The input keeps every shot off the turrets while they are above the screen (a hit there
// deals no damage but still scores): the craft is dragged to x -12 before the wave comes,
// one volley goes up as the left turret enters, then a quick drag to x 12 fires the volley
// that meets the right one. The second wave (trigger 0.08) enters after the last shot has
// left the field. The playthroughs' settings keep the craft from being shot down.
TEST_F(PlayerProgramTest, StageOnesFirstWaveShotDownScoresItsTurretsPointsAndOneHitEach)
{
    ASSERT_EQ(0, RunDataBuilder({(m_Bundle / "Data").string(), "-stage", "1", "-playthrough"}));
    const std::string input = (m_Bundle / "wave.txt").string();
    {
        // 70.3 points of the 375-point screen are 12 field units.
        std::ofstream file(input);
        file << "292 touch 1 began 187.5 500\n";
        for (int i = 1; i <= 5; ++i)
            file << 292 + 2 * i << " touch 1 moved " << 187.5 - 14.06 * i << " 500\n";
        file << "303 touch 1 ended 117.2 500\n"
             << "337 touch 2 began 117.2 500\n"
             << "338 touch 2 ended 117.2 500\n"
             << "340 touch 3 began 117.2 500\n";
        for (int i = 1; i <= 6; ++i)
            file << 340 + i << " touch 3 moved " << 117.2 + 23.43 * i << " 500\n";
        file << "347 touch 3 ended 257.8 500\n";
    }
    const std::string hashes = (m_Bundle / "hashes.txt").string();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const PlayerRun run =
        Start({"-headless", "-screen-scale", "1", "-frames", "420", "-input", input, "-state-hashes", hashes});
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(0, run.exitStatus) << run.output;
    EXPECT_FALSE(ReportsAnError(run.output)) << run.output;

    constexpr long kTurretPoints = 100;
    constexpr long kHitPoints = 10;
    const std::map<long, long> scores = ScoresByFrame(hashes);
    // Play begins near frame 290 with nothing shot; the left turret falls at about frame 355,
    // the right one at about 363; by 420 nothing else has been hit.
    const std::map<long, long> expected = {
        {300, 0}, {360, kTurretPoints + kHitPoints}, {420, 2 * (kTurretPoints + kHitPoints)}};
    for (const auto& [frame, score] : expected) {
        ASSERT_EQ(1u, scores.count(frame)) << "no hash line for frame " << frame;
        EXPECT_EQ(score, scores.at(frame)) << "frame " << frame;
    }
}

} // namespace
