// The scripting tests' start-up: the engine as the player starts it, a managed domain from a
// metadata file written for this program, the script assembly manager woken as loading
// wakes it, and the bridge installed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/objects/behaviour/Behaviour.h"
#include "Runtime/objects/testing/StandInClass.h"
#include "Runtime/serialization/transfer/GenerateIDFunctor.h"
#include "Runtime/testing/LogCapture.h"

class ScriptAssemblyManager;

class PlainTestBehaviour : public Behaviour
{
public:
    PlainTestBehaviour(MemoryLabel label, CreationMode mode) : Behaviour(label, mode) {}

protected:
    void JoinUpdateManager() override {}
    void LeaveUpdateManager() override {}
};

// Camera has a managed class of its own, Canvas only its base's.
typedef Camera TestCamera;
typedef StandIn<223, 8, PlainTestBehaviour> TestCanvas;

ScriptAssemblyManager& TestScriptAssemblyManager();
// The messages logged while the domain and the manager started.
const std::vector<std::string>& StartupMessages();

// Records every id with its meta flags and gives each back unchanged.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, int32_t metaFlags) override
    {
        seen.emplace_back(instanceID, metaFlags);
        return instanceID;
    }
    std::vector<std::pair<int32_t, int32_t>> seen;
};
