// Game.DebugTools: static forwarders to the engine's debug facilities (break request,
// debug line, logging at each level, the debug-build query).
#pragma once

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicString.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class Object;
}

namespace Game {

class DebugTools final : public System::Object
{
    TARNIC_CLASS(DebugTools, System::Object)

    static void Break();
    static void DrawLine(VorlaEngine::Vector3 start, VorlaEngine::Vector3 end, VorlaEngine::Color color);
    static void Log(Ref<System::Object> message);
    static void Log(Ref<System::Object> message, Ref<VorlaEngine::Object> context);
    static void LogWarning(Ref<System::Object> message);
    static void LogWarning(Ref<System::Object> message, Ref<VorlaEngine::Object> context);
    static void LogException(Ref<System::Exception> exception);
    static void LogException(Ref<System::Exception> exception, Ref<VorlaEngine::Object> context);
    static void LogError(Ref<System::Object> message);
    static void LogError(Ref<System::Object> message, Ref<VorlaEngine::Object> context);
    static bool IsDebugBuild();
};

} // namespace Game
