#include "Game/InGame/dialogue/DialogueScript.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

DialogueSection::DialogueSection()
{
    m_Lines = Array<DialogueLine>::New(0);
}

Ref<DialogueSection> DialogueSection::Copy()
{
    Ref<DialogueSection> copy = TarnicNew<DialogueSection>();
    copy->m_Group = m_Group;
    copy->m_Kind = m_Kind;
    copy->m_Delay = m_Delay;
    copy->m_Position = m_Position;
    const int32_t count = m_Lines ? m_Lines->GetLength() : 0;
    copy->m_Lines = Array<DialogueLine>::New(count);
    for (int32_t i = 0; i < count; ++i)
        copy->m_Lines[i] = m_Lines[i];
    return copy;
}

DialogueScript::DialogueScript()
{
    if (!m_Sections)
        m_Sections = Array<Ref<DialogueSection>>::New(0);
}

} // namespace Game::InGame

using Game::InGame::DialogueLine;
using Game::InGame::DialogueScript;
using Game::InGame::DialogueSection;

namespace {
const uint32_t kSerializable = 0x2000;
}

TARNIC_DEFINE_STRUCT(Game::InGame::DialogueLine, "Game.InGame", "DialogueLine", [](TarnicClassBuilder& b) {
    b.TypeAttributes(kSerializable);
    TARNIC_STRUCT_FIELD(b, DialogueLine, voiceCue);
    TARNIC_STRUCT_FIELD(b, DialogueLine, portraitIndex);
    TARNIC_STRUCT_FIELD(b, DialogueLine, highlight);
    TARNIC_STRUCT_FIELD(b, DialogueLine, channel);
    TARNIC_STRUCT_FIELD(b, DialogueLine, preDelay);
    TARNIC_STRUCT_FIELD(b, DialogueLine, postWait);
    TARNIC_STRUCT_FIELD(b, DialogueLine, timed);
    TARNIC_STRUCT_FIELD(b, DialogueLine, duration);
})
TARNIC_DEFINE_CLASS(Game::InGame::DialogueSection, "Game.InGame", "DialogueSection", [](TarnicClassBuilder& b) {
    b.TypeAttributes(kSerializable);
    b.Field("group", &DialogueSection::m_Group);
    b.Field("kind", &DialogueSection::m_Kind);
    b.Field("delay", &DialogueSection::m_Delay);
    b.Field("position", &DialogueSection::m_Position);
    b.Field("lines", &DialogueSection::m_Lines);
    TarnicAddConstructor<DialogueSection>(b);
    TARNIC_METHOD(b, DialogueSection, Copy);
})
TARNIC_DEFINE_CLASS(Game::InGame::DialogueScript, "Game.InGame", "DialogueScript", [](TarnicClassBuilder& b) {
    b.Field("sections", &DialogueScript::m_Sections);
    b.Field("intro", &DialogueScript::m_Intro);
})
