#include <gtest/gtest.h>

#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/tests/EngineTestSupport.h"
#include "Runtime/objects/time/TimeManager.h"

TEST(ManagerContext, ClassIDsFollowTheRegisteredClasses)
{
    struct Case
    {
        int index;
        int32_t classID;
    };
    // Registered managers get their class id; the classes this program lacks stay -1.
    const Case cases[] = {{ManagerContext::kPlayerSettings, 129},
                          {ManagerContext::kInputManager, 13},
                          {ManagerContext::kTimeManager, 5},
                          {ManagerContext::kBuildSettings, 141},
                          {ManagerContext::kMasterServerInterface, 155},
                          {ManagerContext::kRuntimeInitializeOnLoadManager, 300},
                          {ManagerContext::kRenderSettings, 104},
                          {ManagerContext::kLightmapSettings, 157},
                          {ManagerContext::kAudioManager, -1},
                          {ManagerContext::kNavMeshAreas, -1},
                          {ManagerContext::kVorlaAdsSettings, -1},
                          {ManagerContext::kClusterInputManager, -1},
                          {ManagerContext::kCloudWebServicesManager, -1},
                          {ManagerContext::kVorlaAnalyticsManager, -1},
                          {ManagerContext::kVorlaConnectSettings, -1},
                          {ManagerContext::kSceneSettings, -1},
                          {ManagerContext::kNavMeshSettings, -1}};
    const ManagerContext& context = GetManagerContext();
    for (const Case& c : cases)
        EXPECT_EQ(context.m_ManagerClassIDs[c.index], c.classID) << GetManagerContextClassName(c.index);
    EXPECT_STREQ(GetManagerContextClassName(ManagerContext::kNavMeshSettings), "NavMeshSettings");
    EXPECT_STREQ(GetManagerContextClassName(ManagerContext::kManagerCount), "");
}

TEST(ManagerContext, BaseClassesAreAbstractGameManagers)
{
    EXPECT_TRUE(IsDerivedFrom(LevelGameManager::kClassID, GameManager::kClassID));
    EXPECT_TRUE(IsDerivedFrom(GlobalGameManager::kClassID, GameManager::kClassID));
    EXPECT_TRUE(IsDerivedFrom(5, GlobalGameManager::kClassID));
    EXPECT_STREQ(ClassIDToString(GameManager::kClassID), "GameManager");
    for (int32_t classID : {GameManager::kClassID, LevelGameManager::kClassID, GlobalGameManager::kClassID})
        EXPECT_EQ(CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister), nullptr);
}

TEST(ManagerContext, DestroyingAManagerClearsEverySlotHoldingIt)
{
    Object* manager = CreateObjectByClassID(TimeManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    Object* other = CreateObjectByClassID(TimeManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(other, nullptr);
    SetManagerInContext(ManagerContext::kTimeManager, manager);
    SetManagerInContext(ManagerContext::kDelayedCallManager, manager);
    SetManagerInContext(ManagerContext::kPhysicsManager, other);
    EXPECT_EQ(GetTimeManagerPtr(), manager);
    EXPECT_EQ(GetGameManagerFromContext(ManagerContext::kDelayedCallManager), manager);

    DestroySingleObject(manager);
    EXPECT_FALSE(HasManagerInContext(ManagerContext::kTimeManager));
    EXPECT_FALSE(HasManagerInContext(ManagerContext::kDelayedCallManager));
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kPhysicsManager), other);

    DestroySingleObject(other);
    EXPECT_FALSE(HasManagerInContext(ManagerContext::kPhysicsManager));

    TestLogCapture log;
    SetManagerInContext(27, other);
    SetManagerInContext(-1, other);
    EXPECT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(GetManagerFromContext(27), nullptr);
}
