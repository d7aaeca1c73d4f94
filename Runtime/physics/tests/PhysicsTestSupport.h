// Shared pieces of the physics tests: the fixture that puts a physics manager in its
// context slot, and a log recorder that also sees the file, line and mode of each report.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
