#include "Runtime/physics/tests/PhysicsTestSupport.h"

#include <cstring>

#include "Runtime/foundation/log/LogEntry.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/delayed/DelayedCallManager.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/time/RealClock.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/physics/tests/PhysicsTestClasses.h"
#include "Runtime/player/loop/PlayerLoop.h"

namespace {

double gNow = 0.0;
double FakeClock()
{
    return gNow;
}

LogRecorder* s_Recorder = nullptr;
int32_t s_SavedTraceTypes[kLogTypeCount];

bool Record(const EngineString& message, EngineString&, EngineString&, int32_t, EngineString& file, int32_t& line,
            int32_t mode, int32_t)
{
    if (s_Recorder != nullptr)
        s_Recorder->entries.push_back({message.c_str(), file.c_str(), line, mode});
    return true;
}

} // namespace

LogRecorder::LogRecorder()
{
    s_Recorder = this;
    for (int type = 0; type < kLogTypeCount; ++type) {
        s_SavedTraceTypes[type] = GetStackTraceLogType(type);
        SetStackTraceLogType(type, kStackTraceLogScriptOnly);
    }
    SetScriptingStacktraceProvider(&Record);
}

LogRecorder::~LogRecorder()
{
    SetScriptingStacktraceProvider(nullptr);
    for (int type = 0; type < kLogTypeCount; ++type)
        SetStackTraceLogType(type, s_SavedTraceTypes[type]);
    s_Recorder = nullptr;
}

int LogRecorder::Count(const char* text) const
{
    int count = 0;
    for (const RecordedLog& entry : entries)
        count += entry.message.find(text) != std::string::npos ? 1 : 0;
    return count;
}

void PhysicsTest::SetUp()
{
    Object* object = CreateObjectByClassID(PhysicsManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    ASSERT_NE(object, nullptr);
    m_Manager = static_cast<PhysicsManager*>(object);
    m_Manager->Reset();
    SetManagerInContext(ManagerContext::kPhysicsManager, m_Manager);
    m_Manager->AwakeAfterLoad(0);
}

void PhysicsTest::TearDown()
{
    if (GetPhysicsManagerPtr() == m_Manager)
        SetManagerInContext(ManagerContext::kPhysicsManager, nullptr);
    if (m_Manager != nullptr)
        DestroySingleObject(m_Manager);
    m_Manager = nullptr;
}

void PhysicsTest::RestartKit()
{
    PhysicsManager::CleanupClass();
    PhysicsManager::InitializeClass();
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->InstallAsEventCallback();
}

void PhysicsObjectTest::TearDown()
{
    DestroyObjects();
    PhysicsTest::TearDown();
}

void PhysicsObjectTest::DestroyObjects()
{
    for (GameObject* object : m_Objects)
        DestroyGameObjectHierarchy(*object);
    m_Objects.clear();
}

GameObject& PhysicsObjectTest::Make(const char* name, const Vector3f& position, uint32_t layer)
{
    GameObject* object = CreateGameObject(name, "Transform", nullptr);
    object->SetLayer(layer);
    object->GetTransform()->SetPosition(position);
    m_Objects.push_back(object);
    return *object;
}

Component* PhysicsObjectTest::AddChecked(GameObject& object, int32_t classID)
{
    EngineString error;
    Component* component = AddComponent(object, classID, nullptr, &error);
    EXPECT_NE(component, nullptr) << error.c_str();
    return component;
}

void PhysicsFrameTest::SetUp()
{
    PhysicsObjectTest::SetUp();
    gNow = 10.0;
    SetRealClockSource(&FakeClock);
    m_Time = static_cast<TimeManager*>(
        CreateObjectByClassID(TimeManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    m_Time->Reset();
    m_Time->ResetTime(true);
    SetManagerInContext(ManagerContext::kTimeManager, m_Time);
    m_Delayed = static_cast<DelayedCallManager*>(
        CreateObjectByClassID(DelayedCallManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    SetManagerInContext(ManagerContext::kDelayedCallManager, m_Delayed);
    PhysicsListener::s_Messages.clear();
    Frame(0.0);
}

void PhysicsFrameTest::TearDown()
{
    DestroyObjects();
    SetManagerInContext(ManagerContext::kDelayedCallManager, nullptr);
    SetManagerInContext(ManagerContext::kTimeManager, nullptr);
    DestroySingleObject(m_Delayed);
    DestroySingleObject(m_Time);
    SetRealClockSource(nullptr);
    PhysicsObjectTest::TearDown();
}

void PhysicsFrameTest::Frame(double seconds)
{
    gNow += seconds;
    PlayerLoop();
}
