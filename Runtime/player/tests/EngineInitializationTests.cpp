#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/objects/EditorExtension.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/serialization/workers/BackgroundJobQueue.h"

namespace {

std::vector<std::string> gCalls;

class CallbackObject : public EditorExtension
{
    VORLA_OBJECT_CLASS(CallbackObject, EditorExtension, 7)

public:
    CallbackObject(MemoryLabel label, CreationMode mode) : EditorExtension(label, mode) {}

    static void Register()
    {
        gCalls.push_back(IsDerivedFrom(224, 4) ? "register after ranges" : "register");
        RegisterTypeOnce();
    }
    static void Initialize() { gCalls.push_back(IsDerivedFrom(kClassID, 18) ? "initialize" : "initialize early"); }
    static void PostInitialize() { gCalls.push_back("postInitialize"); }
    static void Cleanup() { gCalls.push_back("cleanup"); }
};

} // namespace

VORLA_IMPLEMENT_OBJECT_CLASS(CallbackObject)

namespace {

TEST(EngineInitialization, ClassCallbacksRunAtTheirStages)
{
    RegisterClassID(CallbackObject::kClassID, &CallbackObject::Register, &CallbackObject::Initialize,
                    &CallbackObject::PostInitialize, &CallbackObject::Cleanup);
    // The 3D physics module is installed by engine start-up and removed by its clean-up.
    EXPECT_EQ(nullptr, GetPhysicsInterface());
    ASSERT_TRUE(InitializeEngine());
    EXPECT_NE(nullptr, GetPhysicsInterface());
    EXPECT_EQ((std::vector<std::string>{"register", "initialize"}), gCalls);
    EXPECT_EQ(224, StringToClassID("RectTransform"));
    EXPECT_TRUE(IsDerivedFrom(CallbackObject::kClassID, 0));
    // The manager context knows its classes: slot 7 is the TimeManager (class 5).
    EXPECT_EQ(5, GetManagerContext().m_ManagerClassIDs[7]);

    InitializeEngineGraphics();
    EXPECT_EQ("postInitialize", gCalls.back());
    EXPECT_NE(nullptr, GetJobQueue());
    EXPECT_TRUE(GetBackgroundJobQueue().IsInitialized());

    CleanupEngine();
    EXPECT_EQ(nullptr, GetPhysicsInterface());
    EXPECT_EQ("cleanup", gCalls.back());
    EXPECT_EQ(nullptr, GetJobQueue());
    EXPECT_FALSE(GetBackgroundJobQueue().IsInitialized());
    EXPECT_EQ(4u, gCalls.size());
    // The registration table is gone; the class records stay readable.
    EXPECT_EQ(nullptr, FindRegisterTypeFunction(CallbackObject::kClassID));
    EXPECT_STREQ("CallbackObject", ClassIDToString(CallbackObject::kClassID));
    CallClassInitializeCallbacks();
    EXPECT_EQ(4u, gCalls.size());
}

} // namespace
