// Shared pieces of the physics tests: the fixture that puts a physics manager in its
// context slot, and a log recorder that also sees the file, line and mode of each report.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/foundation/math/Vector3.h"

#include "Runtime/objects/BaseObject.h"
#include "Runtime/physics/PhysicsManager.h"

void RegisterPhysicsTestClasses();

struct RecordedLog
{
    std::string message;
    std::string file;
    int line;
    int mode;
};

// Every report while it lives, with its source position and mode.
class LogRecorder
{
public:
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;
    int Count(const char* text) const;
    std::vector<RecordedLog> entries;
};

class PhysicsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Restarts the kit as engine start does (class clean-up, then class set-up).
    static void RestartKit();

    PhysicsManager* m_Manager = nullptr;
};

class GameObject;
class Component;

// A physics test that makes GameObjects (destroyed at tear-down) and adds components.
class PhysicsObjectTest : public PhysicsTest
{
protected:
    void TearDown() override;
    GameObject& Make(const char* name, const Vector3f& position, uint32_t layer = 0);
    template <class T> T& Add(GameObject& object) { return *static_cast<T*>(AddChecked(object, T::kClassID)); }
    // Destroys the objects made so far.
    void DestroyObjects();

    std::vector<GameObject*> m_Objects;

private:
    Component* AddChecked(GameObject& object, int32_t classID);
};

class TimeManager;
class DelayedCallManager;

// Frames of the player loop on a clock the test advances, with a time manager and a
// delayed-call manager in their slots.
class PhysicsFrameTest : public PhysicsObjectTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Advances the clock and runs one frame.
    void Frame(double seconds);

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
};
