// Game.InGame.PanelStack: the in-game scene's one stack of named panels shown one over the
// other, pausing the game while any is open, and an on-screen log of the last 32 messages.
// Panels are the StackPanel components under it, keyed by their object names. Open with a
// name no panel has changes nothing; Close with none open does nothing. Log and ClearLog do
// nothing without an instance. Main thread only.
#pragma once

#include <cstdint>

#include "Game/framework/core/SingletonBehaviour.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"

namespace VorlaEngine {
class GameObject;
class Transform;
namespace UI {
class Text;
}
} // namespace VorlaEngine

namespace Game::InGame {

// A panel of the stack: a marker component on the panel's object.
class StackPanel final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(StackPanel, VorlaEngine::ScriptBehaviour)

    StackPanel() = default;
};

class PanelStack final : public SingletonBehaviour<PanelStack>
{
    TARNIC_CLASS_WITH_CTORS(PanelStack, SingletonBehaviour<PanelStack>)

    static constexpr int32_t kLogLines = 32;
    static constexpr float kLogScale = 1.40625f;
    static constexpr const char* kLineSeparator = "\n";

    PanelStack();

    void Awake();
    void Start();
    void Open(Ref<System::String> name);
    void Close();
    void CloseAll();
    static void Log(Ref<System::String> message);
    static void ClearLog();
    static bool HasInstance();

    int32_t get_OpenCount() const { return openCount; }
    Ref<System::String> get_LogText();

    // Serialized.
    Ref<VorlaEngine::GameObject> root;
    Ref<VorlaEngine::Transform> logRoot;
    Ref<VorlaEngine::GameObject> logHost;

    // Open panels, oldest first (the top is the last).
    Ref<Array<Ref<StackPanel>>> openPanels;
    int32_t openedDepth;
    // Every panel and its object name, found at start.
    Ref<Array<Ref<StackPanel>>> panels;
    Ref<Array<Ref<System::String>>> panelNames;
    int32_t openCount;
    Ref<VorlaEngine::UI::Text> logText;
    // The last lines, oldest first; lineCount of them are used.
    Ref<Array<Ref<System::String>>> logLines;
    int32_t lineCount;

private:
    Ref<StackPanel> Find(Ref<System::String> name);
    void ShowLog();
};

} // namespace Game::InGame
