// The stored progress file: what is accepted, what counts as damaged, and the player id.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Platform/gamekit/GameServices.h"
#include "Platform/gamekit/GameServicesStore.h"
#include "Runtime/testing/LogCapture.h"

namespace {

class GameServicesStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/vorla-gamekit-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Folder = folder;
        m_Path = m_Folder + "/store";
    }
    void TearDown() override { std::system(("rm -rf '" + m_Folder + "'").c_str()); }
    void Write(const std::string& path, const std::string& text)
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << text;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::string m_Folder;
    std::string m_Path;
};

TEST_F(GameServicesStoreTest, WhatIsWrittenReadsBackExactly)
{
    gamekit::GameServicesStore store;
    store.achievements.push_back({std::string(256, 'a'), 33.333333333333336, 0});
    store.achievements.push_back({"done", 100.0, gamekit::kMaxStoredDate});
    store.scores.push_back({"board", INT64_MIN, 5});
    store.scores.push_back({"board", INT64_MAX, 6});
    ASSERT_TRUE(gamekit::WriteGameServicesStore(m_Path, store));
    EXPECT_NE(0, access((m_Path + ".tmp").c_str(), F_OK)) << "the side file is renamed";

    gamekit::GameServicesStore read;
    ASSERT_EQ(gamekit::kStoreRead, gamekit::ReadGameServicesStore(m_Path, read, nullptr));
    ASSERT_EQ(2u, read.achievements.size());
    EXPECT_EQ(store.achievements[0].identifier, read.achievements[0].identifier);
    EXPECT_EQ(store.achievements[0].percentComplete, read.achievements[0].percentComplete);
    EXPECT_EQ(gamekit::kMaxStoredDate, read.achievements[1].lastReportedDate);
    ASSERT_EQ(2u, read.scores.size());
    EXPECT_EQ(INT64_MIN, read.scores[0].value);
    EXPECT_EQ(INT64_MAX, read.scores[1].value);

    EXPECT_EQ(gamekit::kStoreMissing, gamekit::ReadGameServicesStore(m_Folder + "/none", read, nullptr));
}

TEST_F(GameServicesStoreTest, EveryBadLineMakesTheFileDamaged)
{
    const std::string header = "VorlaGameServices 1\n";
    const struct
    {
        const char* what;
        std::string text;
        const char* problem;
    } cases[] = {
        {"empty", "", "line 0: empty file"},
        {"other header", "VorlaGameServices 2\n", "line 1: not a game-services store"},
        {"identifier too long", header + "achievement " + std::string(257, 'x') + " 1 0\n", "line 2: bad identifier"},
        {"control byte", header + "score bo\x01rd 1 0\n", "line 2: bad identifier"},
        {"percent above 100", header + "achievement a 100.5 0\n", "line 2: percentage outside 0-100"},
        {"percent nan", header + "achievement a nan 0\n", "line 2: percentage outside 0-100"},
        {"negative date", header + "achievement a 5 -1\n", "line 2: date out of range"},
        {"date past 9999", header + "score b 1 253402300800\n", "line 2: date out of range"},
        {"score past int64", header + "score b 9223372036854775808 0\n", "line 2: score out of range"},
        {"score with text", header + "score b 12x 0\n", "line 2: score out of range"},
        {"extra field", header + "score b 1 0 9\n", "line 2: a score line has four fields"},
        {"double space", header + "score b  1 0\n", "line 2: a score line has four fields"},
        {"unknown line", header + "friend x\n", "line 2: unknown line"},
        {"unended line", header + "score b 1 0", "line 2: the last line is not ended"},
        {"line too long", header + "score " + std::string(2000, 'b') + " 1 0\n", "line 2: line too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(m_Path, c.text);
        gamekit::GameServicesStore store;
        std::string problem;
        EXPECT_EQ(gamekit::kStoreDamaged, gamekit::ReadGameServicesStore(m_Path, store, &problem));
        EXPECT_EQ(c.problem, problem);
        EXPECT_TRUE(store.achievements.empty() && store.scores.empty()) << "nothing half-read";
    }
}

TEST_F(GameServicesStoreTest, ADamagedFileIsKeptAsideAndLogged)
{
    Write(m_Path, "garbage\n");
    LogCapture capture;
    gamekit::SetAsideDamagedStore(m_Path, "line 1: not a game-services store");
    ASSERT_EQ(1u, capture.messages.size());
    EXPECT_TRUE(capture.Contains("is damaged (line 1: not a game-services store)"));
    EXPECT_EQ("garbage\n", Read(m_Path + ".bad"));
    EXPECT_NE(0, access(m_Path.c_str(), F_OK));
}

TEST_F(GameServicesStoreTest, AStoredPlayerIdThatCouldLeaveTheFolderIsReplaced)
{
    gamekit::GameServicesOptions options;
    options.folder = m_Folder;
    options.alias = "tester";
    Write(m_Folder + "/player", "../../escape\n");
    std::string id;
    {
        LogCapture capture;
        gamekit::GameServices service(options);
        id = service.PlayerID();
        EXPECT_TRUE(capture.Contains("is damaged"));
    }
    EXPECT_EQ(0u, id.rfind("V-", 0)) << id;
    EXPECT_EQ("../../escape\n", Read(m_Folder + "/player.bad"));
    gamekit::GameServices again(options);
    EXPECT_EQ(id, again.PlayerID()) << "made once and stored";
    EXPECT_EQ("tester", again.Alias());
}

} // namespace
