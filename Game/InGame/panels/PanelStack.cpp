#include "Game/InGame/panels/PanelStack.h"

#include "Game/app/GameManager.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

namespace {

// The place of the log over the pause button.
constexpr float kLogX = 230;
constexpr float kLogY = 503;

} // namespace

PanelStack::PanelStack() : openedDepth(0), openCount(0), lineCount(0)
{
    openPanels = Array<Ref<StackPanel>>::New(0);
    panels = Array<Ref<StackPanel>>::New(0);
    panelNames = Array<Ref<System::String>>::New(0);
    logLines = Array<Ref<System::String>>::New(kLogLines);
}

void PanelStack::Awake()
{
    if (!VorlaEngine::Object::op_Implicit(GetStatics().instance))
        GetStatics().instance = this;
    if (root)
        root->SetActive(true);
}

void PanelStack::Start()
{
    Ref<Array<Ref<StackPanel>>> found = GetComponentsInChildren<StackPanel>(true);
    panels = found;
    panelNames = Array<Ref<System::String>>::New(found->get_Length());
    for (int32_t i = 0; i < found->get_Length(); ++i) {
        panelNames[i] = found[i]->get_name();
        found[i]->get_gameObject()->SetActive(false);
    }
    if (found->get_Length() > 0)
        found[0]->get_gameObject()->SetActive(true);
    openPanels = Array<Ref<StackPanel>>::New(found->get_Length() + 1);
    openedDepth = 0;
    openCount = 0;
    if (logHost)
        logText = logHost->GetComponentInChildren<VorlaEngine::UI::Text>(true);
    if (logText)
        logText->set_text(System::String::get_Empty());
    lineCount = 0;
    for (int32_t i = 0; i < kLogLines; ++i)
        logLines[i] = System::String::get_Empty();
    if (logRoot) {
        logRoot->set_localScale(VorlaEngine::Vector3(kLogScale, kLogScale, 1));
        logRoot->set_position(VorlaEngine::Vector3(kLogX, kLogY, 0));
    }
    set_enabled(false);
}

Ref<StackPanel> PanelStack::Find(Ref<System::String> name)
{
    for (int32_t i = 0; i < panels->get_Length(); ++i) {
        if (System::String::Equals(panelNames[i], name))
            return panels[i];
    }
    return nullptr;
}

void PanelStack::Open(Ref<System::String> name)
{
    if (openCount == 0 && GameManager::IsPaused())
        return;
    // A name no panel has would count and pause with nothing to close later.
    Ref<StackPanel> panel = Find(name);
    if (!panel)
        return;
    set_enabled(true);
    ++openCount;
    GameManager::Pause(true);
    panel->get_gameObject()->SetActive(true);
    if (openedDepth < openPanels->get_Length())
        openPanels[openedDepth++] = panel;
}

void PanelStack::Close()
{
    if (openCount <= 0 || openedDepth <= 0)
        return;
    Ref<StackPanel> top = openPanels[--openedDepth];
    openPanels[openedDepth] = nullptr;
    if (VorlaEngine::Object::op_Implicit(top))
        top->get_gameObject()->SetActive(false);
    if (openCount-- == 1)
        CloseAll();
}

void PanelStack::CloseAll()
{
    for (int32_t i = 0; i < openedDepth; ++i) {
        if (VorlaEngine::Object::op_Implicit(openPanels[i]))
            openPanels[i]->get_gameObject()->SetActive(false);
        openPanels[i] = nullptr;
    }
    openedDepth = 0;
    openCount = 0;
    GameManager::Resume();
    set_enabled(false);
}

bool PanelStack::HasInstance()
{
    return VorlaEngine::Object::op_Implicit(GetStatics().instance);
}

void PanelStack::Log(Ref<System::String> message)
{
    if (!HasInstance())
        return;
    Ref<PanelStack> self = GetStatics().instance;
    if (self->lineCount >= kLogLines) {
        for (int32_t i = 1; i < kLogLines; ++i)
            self->logLines[i - 1] = self->logLines[i];
        self->lineCount = kLogLines - 1;
    }
    Ref<System::String> line = message ? message : System::String::get_Empty();
    line = System::String::Concat(line->Split(kLineSeparator[0]));
    self->logLines[self->lineCount++] = line;
    self->ShowLog();
}

void PanelStack::ClearLog()
{
    if (!HasInstance())
        return;
    Ref<PanelStack> self = GetStatics().instance;
    self->lineCount = 0;
    self->ShowLog();
}

void PanelStack::ShowLog()
{
    Ref<Array<Ref<System::String>>> parts = Array<Ref<System::String>>::New(lineCount * 2);
    Ref<System::String> separator = tarnic_string_new(kLineSeparator);
    for (int32_t i = 0; i < lineCount; ++i) {
        parts[i * 2] = separator;
        parts[i * 2 + 1] = logLines[i];
    }
    if (logText)
        logText->set_text(System::String::Concat(parts));
}

Ref<System::String> PanelStack::get_LogText()
{
    return logText ? logText->get_text() : nullptr;
}

} // namespace Game::InGame

using Game::InGame::PanelStack;
using Game::InGame::StackPanel;

TARNIC_DEFINE_CLASS(Game::InGame::StackPanel, "Game.InGame", "StackPanel",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<StackPanel>(b); })

TARNIC_DEFINE_CLASS(Game::InGame::PanelStack, "Game.InGame", "PanelStack", [](TarnicClassBuilder& b) {
    typedef PanelStack P;
    b.Field("root", &P::root);
    b.Field("logRoot", &P::logRoot);
    b.Field("logHost", &P::logHost);
    b.Field("openPanels", &P::openPanels, kTarnicFieldNotSerialized);
    b.Field("openedDepth", &P::openedDepth, kTarnicFieldNotSerialized);
    b.Field("panels", &P::panels, kTarnicFieldNotSerialized);
    b.Field("panelNames", &P::panelNames, kTarnicFieldNotSerialized);
    b.Field("openCount", &P::openCount, kTarnicFieldNotSerialized);
    b.Field("logText", &P::logText, kTarnicFieldNotSerialized);
    b.Field("logLines", &P::logLines, kTarnicFieldNotSerialized);
    b.Field("lineCount", &P::lineCount, kTarnicFieldNotSerialized);
    TarnicAddConstructor<P>(b);
    TARNIC_METHOD(b, P, Awake);
    TARNIC_METHOD(b, P, Start);
    TARNIC_METHOD(b, P, Open);
    TARNIC_METHOD(b, P, Close);
    TARNIC_METHOD(b, P, CloseAll);
    TARNIC_METHOD(b, P, Log);
    TARNIC_METHOD(b, P, ClearLog);
    TARNIC_METHOD(b, P, HasInstance);
    TARNIC_METHOD(b, P, get_OpenCount);
})
