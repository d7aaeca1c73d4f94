// A fresh game-service kit in a temporary folder per test, the test managed classes as the
// callback classes, the dispatch hook in the player loop and the focus messages recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/GameCenter/GameCenter.h"
#include "Classes/GameCenter/tests/GameCenterTestClasses.h"
#include "Platform/gamekit/GameServices.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"

class GameCenterTest : public ::testing::Test
{
protected:
    typedef std::vector<std::string> Calls;

    void SetUp() override;
    void TearDown() override;

    // Replaces the kit (the folder stays: a restart) and forgets the shell's state.
    void Restart(const gamekit::GameServicesOptions& options);
    gamekit::GameServicesOptions Options() const;
    gamekit::GameServices& Service() { return *gamekit::GameServicesGet(); }
    // Waits for the kit, then runs player-loop passes until nothing is pending; what
    // arrived, one list per pass.
    std::vector<Calls> Frames();
    // Frames() flattened.
    Calls Settle();
    // Signs in (the answer is taken).
    void SignIn();
    // What arrived since the last call, and the focus messages.
    Calls Take();

public:
    static std::vector<std::string> s_Focus;

protected:
    std::string m_Folder;
    PlayerLoopCallbacks m_SavedCallbacks;
};

// A managed GcLeaderboard of the test classes, kept alive by a handle while the test runs.
ScriptingObjectPtr NewLeaderboard();
ScriptingStringPtr ManagedText(const char* text);
