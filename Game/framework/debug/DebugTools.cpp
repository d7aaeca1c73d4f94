#include "Game/framework/debug/DebugTools.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/Object.h"

namespace Game {

using VorlaEngine::Debug;

void DebugTools::Break()
{
    Debug::Break();
}

void DebugTools::DrawLine(VorlaEngine::Vector3 start, VorlaEngine::Vector3 end, VorlaEngine::Color color)
{
    Debug::DrawLine(start, end, color);
}

void DebugTools::Log(Ref<System::Object> message)
{
    Debug::Log(message);
}

void DebugTools::Log(Ref<System::Object> message, Ref<VorlaEngine::Object> context)
{
    Debug::Log(message, context);
}

void DebugTools::LogWarning(Ref<System::Object> message)
{
    Debug::LogWarning(message);
}

void DebugTools::LogWarning(Ref<System::Object> message, Ref<VorlaEngine::Object> context)
{
    Debug::LogWarning(message, context);
}

void DebugTools::LogException(Ref<System::Exception> exception)
{
    Debug::LogException(exception);
}

void DebugTools::LogException(Ref<System::Exception> exception, Ref<VorlaEngine::Object> context)
{
    Debug::LogException(exception, context);
}

void DebugTools::LogError(Ref<System::Object> message)
{
    Debug::LogError(message);
}

void DebugTools::LogError(Ref<System::Object> message, Ref<VorlaEngine::Object> context)
{
    Debug::LogError(message, context);
}

bool DebugTools::IsDebugBuild()
{
    return Debug::get_isDebugBuild();
}

} // namespace Game

using Game::DebugTools;

#define GAME_LOG_OVERLOADS(b, Name, Message)                                                                           \
    (b).Method<static_cast<void (*)(Ref<Message>)>(&DebugTools::Name)>(#Name);                                         \
    (b).Method<static_cast<void (*)(Ref<Message>, Ref<VorlaEngine::Object>)>(&DebugTools::Name)>(#Name)

TARNIC_DEFINE_CLASS(Game::DebugTools, "Game", "DebugTools", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, DebugTools, Break);
    TARNIC_METHOD(b, DebugTools, DrawLine);
    GAME_LOG_OVERLOADS(b, Log, System::Object);
    GAME_LOG_OVERLOADS(b, LogWarning, System::Object);
    GAME_LOG_OVERLOADS(b, LogException, System::Exception);
    GAME_LOG_OVERLOADS(b, LogError, System::Object);
    TARNIC_METHOD(b, DebugTools, IsDebugBuild);
})
