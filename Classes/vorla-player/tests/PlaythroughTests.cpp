// The recorded playthroughs of Content/playthroughs/<name>/ (the data builder's -playthrough
// copies them beside the Data folder as Playthroughs/<name>/): each replays its input on a
// fresh save and a fresh Data folder built with its run file's options, and every 60 frames
// the game state's hash equals the list checked in beside the input. Each playthrough runs
// as a ctest test of its own (tests.cmake), which names the extent in
// VORLA_PLAYTHROUGH_EXTENT: "midboss" replays to the stage's mid-stage boss's arrival (the
// default run), "whole" to the frame the run file gives (its end boss's defeat, the results
// and the next stage; the release build's tests). The program's own run passes them over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Classes/vorla-player/tests/PlayerProgramSupport.h"

using namespace PlayerProgram;

namespace {

struct Playthrough
{
    const char* name;
    // The data builder's options after the Data folder (the run file's "builder" line).
    const char* builder;
    // Faults the game reports on this run today, each with the stage's content fault it comes
    // from: tolerated (so the replay's frame check still runs), every other error fails.
    std::vector<std::string> knownFaults;
};

const Playthrough kPlaythroughs[] = {
    {"title", "-playthrough", {}},           {"stage2", "-stage 2 -playthrough", {}},
    {"stage3", "-stage 3 -playthrough", {}}, {"stage4", "-stage 4 -playthrough", {}},
    {"stage5", "-stage 5 -playthrough", {}},
};

// The value of a run file's "<key> <value>" line; empty when the file has none.
std::string RunValue(const std::filesystem::path& run, const std::string& key)
{
    std::ifstream in(run);
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, key.size() + 1, key + " ") == 0)
            return line.substr(key.size() + 1);
    }
    return std::string();
}

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The messages the run logged as errors (the line before each error's stack), and any other
// line reporting one.
std::vector<std::string> ErrorMessages(const std::string& output)
{
    std::vector<std::string> messages;
    std::istringstream lines(output);
    std::string message, line;
    while (std::getline(lines, line)) {
        if (line.rfind("VorlaEngine.DebugLogHandler:Internal_Log", 0) == 0)
            continue;
        if (line.rfind("VorlaEngine.Debug:LogError", 0) == 0)
            messages.push_back(message);
        else if (line.find("GL_") == std::string::npos && line.find("rror") != std::string::npos)
            messages.push_back(line);
        if (line.rfind("VorlaEngine.", 0) != 0 && line.rfind("Game.", 0) != 0)
            message = line;
    }
    return messages;
}

// The last frame of an expected hash list; 0 for an empty one.
long LastListedFrame(const std::filesystem::path& hashes)
{
    std::ifstream in(hashes);
    long last = 0;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#')
            last = std::atol(line.c_str());
    }
    return last;
}

class PlaythroughReplay : public PlayerProgramTest, public ::testing::WithParamInterface<Playthrough>
{
};

TEST_P(PlaythroughReplay, ReplaysWithEveryStateHashEqual)
{
    const char* extent = std::getenv("VORLA_PLAYTHROUGH_EXTENT");
    if (extent == nullptr)
        GTEST_SKIP() << "a long run: tests.cmake runs each playthrough as a test of its own";
    const Playthrough& playthrough = GetParam();
    std::vector<std::string> builder = Words(playthrough.builder);
    builder.insert(builder.begin(), (m_Bundle / "Data").string());
    ASSERT_EQ(0, RunDataBuilder(builder));
    const std::filesystem::path folder = m_Bundle / "Data" / "Playthroughs" / playthrough.name;
    // The run file describes the Data folder this test built (scripts/playthrough-hashes
    // builds the same one).
    ASSERT_EQ(playthrough.builder, RunValue(folder / "run", "builder"));
    const std::string key = std::string(extent) == "whole" ? "frames" : "midboss";
    const long frames = std::atol(RunValue(folder / "run", key).c_str());
    ASSERT_GT(frames, 0) << folder / "run"
                         << " has no \"" << key << " <frames>\" line";
    // A list that stops short would check nothing past its end.
    ASSERT_GE(LastListedFrame(folder / "hashes.txt"), frames - 59);

    // A fresh save: the records and settings it holds decide parts of the game.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::string oldDataHome = dataHome != nullptr ? dataHome : "";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_DATA_HOME", (m_Bundle / "user").c_str(), 1);
    // One pixel per point, as scripts/playthrough-hashes records them: a quarter of the pixels
    // to draw (the display pool's actors stand in screen pixels, so the lists hold for it alone).
    const PlayerRun run = Start({"-headless", "-screen-scale", "1", "-frames", std::to_string(frames), "-input",
                                 (folder / "input.txt").string(), "-expect-hashes", (folder / "hashes.txt").string()});
    if (dataHome != nullptr)
        setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(0, run.exitStatus) << run.output;
    for (const std::string& message : ErrorMessages(run.output)) {
        bool known = false;
        for (const std::string& fault : playthrough.knownFaults)
            known = known || message.find(fault) != std::string::npos;
        EXPECT_TRUE(known) << "the run reported: " << message;
    }
}

// The playthrough from the title, replayed to boss F's arrival three times side by side: twice
// headless and once in a window (SDL's offscreen one); all three keep every state hash equal
// and draw byte-identical last frames, with the craft on the field.
TEST_F(PlayerProgramTest, TheReplayFromTheTitleDrawsTheSameFrameHeadlessAndInAWindow)
{
    if (std::getenv("VORLA_PLAYTHROUGH_EXTENT") == nullptr)
        GTEST_SKIP() << "a long run: test_vorla_player_title_frames runs it";
    ASSERT_EQ(0, RunDataBuilder({(m_Bundle / "Data").string(), "-playthrough"}));
    const std::filesystem::path folder = m_Bundle / "Data" / "Playthroughs" / "title";
    const std::string frames = RunValue(folder / "run", "midboss");
    ASSERT_FALSE(frames.empty());
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::string oldDataHome = dataHome != nullptr ? dataHome : "";
    // The runs stop before the results, the only writer of the save: they share a fresh one.
    setenv("XDG_DATA_HOME", (m_Bundle / "user").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const char* modes[3] = {"-headless", "-headless", "-window"};
    PlayerRun runs[3];
    std::vector<std::thread> players;
    for (int k = 0; k < 3; ++k) {
        const std::vector<std::string> arguments = {"-bundle",
                                                    m_Bundle.string(),
                                                    modes[k],
                                                    "-screen-scale",
                                                    "1",
                                                    "-frames",
                                                    frames,
                                                    "-input",
                                                    (folder / "input.txt").string(),
                                                    "-expect-hashes",
                                                    (folder / "hashes.txt").string(),
                                                    "-capture",
                                                    (m_Bundle / ("frame" + std::to_string(k) + ".png")).string()};
        players.emplace_back([&runs, k, arguments] { runs[k] = RunPlayer(arguments); });
    }
    for (std::thread& player : players)
        player.join();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    if (dataHome != nullptr)
        setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    Picture pictures[3];
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(0, runs[k].exitStatus) << modes[k] << "\n" << runs[k].output;
        EXPECT_FALSE(ReportsAnError(runs[k].output)) << runs[k].output;
        pictures[k] = ReadPicture((m_Bundle / ("frame" + std::to_string(k) + ".png")).string());
        ASSERT_GT(pictures[k].width, 0) << modes[k];
    }
    EXPECT_NE(runs[2].output.find("-window: no display; the window is SDL's \"offscreen\" one"), std::string::npos)
        << runs[2].output;
    EXPECT_EQ(pictures[0].pixels, pictures[1].pixels) << "two headless replays drew different frames";
    EXPECT_EQ(pictures[0].pixels, pictures[2].pixels) << "the window's replay drew another frame";
    // The craft's placeholder sprite (art/craft-sprite.json) on the field: about 4 of the
    // field's 64 units wide, some 90 pixels of its colour at one pixel per point.
    int craft = 0;
    for (int y = 0; y < pictures[0].height; ++y)
        for (int x = 0; x < pictures[0].width; ++x) {
            const uint8_t* p = pictures[0].At(x, y);
            craft += p[0] == 120 && p[1] == 200 && p[2] == 255;
        }
    EXPECT_GT(craft, 40) << "no craft on the field";
}

INSTANTIATE_TEST_SUITE_P(Playthroughs, PlaythroughReplay, ::testing::ValuesIn(kPlaythroughs),
                         [](const ::testing::TestParamInfo<Playthrough>& info) { return info.param.name; });

} // namespace
