// The scripting tests' start-up: the engine as the player starts it, a managed domain from a
// metadata file written for this program, the script assembly manager woken as loading
// wakes it, and the bridge installed.
#pragma once

#include <gtest/gtest.h>

#include "Runtime/camera/Camera.h"
#include "Runtime/objects/behaviour/Behaviour.h"
#include "Runtime/objects/testing/StandInClass.h"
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
