// The player's save file after its runs, read through the game's file store: the best a
// stage's results store, and a save written while the player is killed (SIGKILL) at twenty
// moments of a run that writes it: the menu's question window over a finished game, answered
// by a tap on its decide button, which writes the save at once. The moments are frames of the
// run (its -input-trace lines) before, around and after the tap, each with its own delay into
// the frame; whatever the moment, the save file the player leaves reads whole, as the previous
// record or as the answered one, and the kills fall on both sides of the write.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Classes/vorla-player/tests/PlayerProgramSupport.h"
#include "Game/framework/save/FileStore.h"
#include "Game/framework/save/SaveData.h"
#include "Game/testing/GameTestDomain.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"

namespace PlaythroughTests {

// Keeps the code and the record a load delivered.
class SaveProbe final : public System::Object
{
    TARNIC_CLASS(SaveProbe, System::Object)

    void OnDone(int32_t code, Game::FileStore::Request request)
    {
        m_Code = code;
        m_Item = request.item ? dynamic_cast<Game::SaveData*>(request.item.Get()) : nullptr;
    }

    int32_t m_Code = 0;
    Ref<Game::SaveData> m_Item;
};

} // namespace PlaythroughTests

TARNIC_DEFINE_CLASS(PlaythroughTests::SaveProbe, "PlaythroughTests", "SaveProbe",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, PlaythroughTests::SaveProbe, OnDone); })

namespace PlaythroughTests {
namespace {

namespace fs = std::filesystem;

// The save's progress flags: a finished game (5) is asked once; 6 holds that it was answered.
constexpr int kFinishedFlag = 5;
constexpr int kAnsweredFlag = 6;
// A value of the given record that no run of the menu changes.
constexpr int32_t kGameOvers = 7;

// The title's tap once its captions shimmer, then the window's decide button (the menu
// program tests' points).
constexpr const char* kAnswerInput = "330 touch 1 began 187 333\n332 touch 1 ended 187 333\n"
                                     "800 touch 1 began 226 357\n802 touch 1 ended 226 357\n";

fs::path OwnSave()
{
    return fs::path(GameTestPersistentFolder()) / "save.dat";
}

// The player's environment with its own persistent data folder and no sound device.
std::vector<std::string> PlayerEnvironment(const fs::path& dataHome)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("XDG_DATA_HOME=", 0) != 0 && text.rfind("SDL_AUDIODRIVER=", 0) != 0 &&
            text.rfind("ASAN_OPTIONS=", 0) != 0)
            environment.push_back(text);
    }
    environment.push_back("XDG_DATA_HOME=" + dataHome.string());
    environment.push_back("SDL_AUDIODRIVER=dummy");
    // The killed processes' leaks are not this test's to find.
    const char* asan = std::getenv("ASAN_OPTIONS");
    environment.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
                          "detect_leaks=0");
    return environment;
}

// Runs the player and kills it `delay` after its output shows `mark`; false when it did not
// start. The process may have ended by then (the kill finds it gone).
bool RunAndKill(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                const std::string& mark, std::chrono::microseconds delay)
{
    std::vector<std::string> all = {VORLA_PLAYER_PROGRAM};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv, envp;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = environment;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    std::string output;
    bool killed = false;
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = read(ends[0], buffer, sizeof(buffer))) > 0;) {
        output.append(buffer, static_cast<size_t>(n));
        if (!killed && output.find(mark) != std::string::npos) {
            std::this_thread::sleep_for(delay);
            kill(pid, SIGKILL);
            killed = true;
        }
        // Only the tail can hold the mark's start.
        if (output.size() > 1 << 16)
            output.erase(0, output.size() - 256);
    }
    close(ends[0]);
    int status = 0;
    if (spawned == 0)
        waitpid(pid, &status, 0);
    return spawned == 0;
}

// The save file at `path` read through the game's file store: the code and the record.
Ref<SaveProbe> ReadSave(const fs::path& path)
{
    fs::copy_file(path, OwnSave(), fs::copy_options::overwrite_existing);
    Ref<Game::SaveData> place = TarnicNew<Game::SaveData>();
    place->GetFilePath();
    Ref<SaveProbe> probe = TarnicNew<SaveProbe>();
    Ref<Game::FileStore> store = TarnicNew<Game::FileStore>();
    store->Load(Ref<Game::IFileStoreItem>(place.Get()),
                TarnicNewDelegate<Game::FileStore::Callback, &SaveProbe::OnDone>(probe.Get()), false);
    return probe;
}

class KilledSaves : public PlayerProgram::PlayerProgramTest
{
};

TEST_F(KilledSaves, TheSaveReadsWholeWhereverTheRunIsKilled)
{
    if (std::getenv("VORLA_LONG_PLAYER_RUNS") == nullptr)
        GTEST_SKIP() << "a long run: test_app_playthroughs_killed_saves runs it";
    ASSERT_EQ(0, PlayerProgram::RunDataBuilder({(m_Bundle / "Data").string()}));
    const fs::path input = m_Bundle / "input.txt";
    std::ofstream(input) << kAnswerInput;
    // The record every run starts from, written through the game's file store.
    {
        Ref<Game::SaveData> record = TarnicNew<Game::SaveData>();
        record->flags[kFinishedFlag] = true;
        record->gameOverCount = kGameOvers;
        record->GetFilePath();
        Ref<Game::FileStore> store = TarnicNew<Game::FileStore>();
        store->Save(Ref<Game::IFileStoreItem>(record.Get()), nullptr, false);
        ASSERT_TRUE(fs::exists(OwnSave()));
    }
    const fs::path given = m_Bundle / "given.dat";
    fs::copy_file(OwnSave(), given);

    // Twenty moments: frames 700 to 814, six apart (the tap's save falls in frame 802), each
    // a different part of its frame in.
    constexpr int kMoments = 20;
    struct Moment
    {
        int frame;
        std::chrono::microseconds delay;
        fs::path save;
    };
    std::vector<Moment> moments;
    for (int k = 0; k < kMoments; ++k) {
        const fs::path home = m_Bundle / ("user" + std::to_string(k));
        const fs::path save = home / "vorla" / "Documents" / "save.dat";
        fs::create_directories(save.parent_path());
        fs::copy_file(given, save);
        moments.push_back({700 + 6 * k, std::chrono::microseconds((k * 7919) % 30000), save});
    }
    // Three players at a time, each on its own persistent folder.
    std::atomic<int> next{0};
    std::atomic<int> failedStarts{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w) {
        workers.emplace_back([&] {
            for (int k; (k = next++) < kMoments;) {
                const Moment& moment = moments[static_cast<size_t>(k)];
                const std::vector<std::string> arguments = {
                    "-bundle", m_Bundle.string(), "-headless",    "-screen-scale", "1", "-frames",
                    "900",     "-input",          input.string(), "-input-trace"};
                if (!RunAndKill(arguments, PlayerEnvironment(moment.save.parent_path().parent_path().parent_path()),
                                "input " + std::to_string(moment.frame) + ":", moment.delay))
                    ++failedStarts;
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    ASSERT_EQ(0, failedStarts.load());

    int asked = 0, answered = 0;
    for (const Moment& moment : moments) {
        SCOPED_TRACE("killed at frame " + std::to_string(moment.frame));
        ASSERT_TRUE(fs::exists(moment.save));
        Ref<SaveProbe> read = ReadSave(moment.save);
        ASSERT_EQ(Game::FileStore::kRead, read->m_Code);
        ASSERT_TRUE(read->m_Item);
        EXPECT_TRUE(read->m_Item->flags[kFinishedFlag]);
        EXPECT_EQ(kGameOvers, read->m_Item->gameOverCount);
        (read->m_Item->flags[kAnsweredFlag] ? answered : asked) += 1;
    }
    // The kills fell on both sides of the write.
    EXPECT_GT(asked, 0);
    EXPECT_GT(answered, 0);
}

// Stage 1's recorded playthrough on a fresh save to its results and on into stage 2: the save
// file then holds the run's score (the summary of its state hashes at the results) as the best
// of stage 1 in the save's play mode, and no other best.
TEST_F(KilledSaves, TheResultsSaveTheRunsBestForItsStageAndMode)
{
    if (std::getenv("VORLA_LONG_PLAYER_RUNS") == nullptr)
        GTEST_SKIP() << "a long run: test_app_playthroughs_results_best runs it";
    ASSERT_EQ(0, PlayerProgram::RunDataBuilder({(m_Bundle / "Data").string(), "-stage", "1", "-playthrough"}));
    const fs::path folder = m_Bundle / "Data" / "Playthroughs" / "stage1";
    const fs::path home = m_Bundle / "user";
    const fs::path hashes = m_Bundle / "hashes.txt";
    // Boss A falls near frame 2450, the results lead on by 3000.
    const std::vector<std::string> arguments = {"-bundle",
                                                m_Bundle.string(),
                                                "-headless",
                                                "-screen-scale",
                                                "1",
                                                "-frames",
                                                "3060",
                                                "-input",
                                                (folder / "input.txt").string(),
                                                "-state-hashes",
                                                hashes.string()};
    ASSERT_TRUE(RunAndKill(arguments, PlayerEnvironment(home), "no such mark", std::chrono::microseconds(0)));
    // The score the results showed: stage 1's score only grows, and stage 2 starts from 0, so
    // it is the highest listed (wherever in the run the results fall).
    long long score = -1;
    {
        std::ifstream in(hashes);
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find(" score ");
            if (at != std::string::npos && line.find("no play") == std::string::npos)
                score = std::max(score, std::atoll(line.c_str() + at + 7));
        }
    }
    ASSERT_GT(score, 0);
    Ref<SaveProbe> read = ReadSave(home / "vorla" / "Documents" / "save.dat");
    ASSERT_EQ(Game::FileStore::kRead, read->m_Code);
    ASSERT_TRUE(read->m_Item);
    Game::SaveData& save = *read->m_Item;
    ASSERT_EQ(0, save.playMode[0]);
    EXPECT_EQ(static_cast<double>(score), save.bestMode0[0]);
    EXPECT_NE(0, save.bestMode0Time[0]);
    for (int stage = 1; stage < Game::SaveData::kStageCount; ++stage)
        EXPECT_EQ(0.0, save.bestMode0[stage]) << "stage " << stage + 1;
    for (int stage = 0; stage < Game::SaveData::kStageCount; ++stage)
        EXPECT_EQ(0.0, save.bestMode1[stage]) << "mode 1, stage " << stage + 1;
    // Written at the results, before the stage moves on.
    EXPECT_EQ(1, save.stage);
}

} // namespace
} // namespace PlaythroughTests
