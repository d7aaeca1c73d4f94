// Game.InGame.DialogueScript: a stage's dialogue, an asset of sections (each a list of voiced
// lines, started by the stage progress or by a trigger) and one intro section.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/objects/ManagedAsset.h"

namespace Game::InGame {

// One line: its voice cue, the speaker's portrait, the voice channel (channel 1 uses name
// plate A, any other plate B), the waits around the voice and, for a timed line, how long
// the voice may run.
struct DialogueLine
{
    TARNIC_STRUCT(DialogueLine)
    int32_t voiceCue;
    int32_t portraitIndex;
    bool highlight;
    int32_t channel;
    float preDelay;
    float postWait;
    bool timed;
    float duration;
};

class DialogueSection final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(DialogueSection, System::Object)

    // Kind 1 starts only through a trigger.
    static constexpr int32_t kTriggered = 1;

    DialogueSection();

    // A copy with its own copy of the lines.
    Ref<DialogueSection> Copy();
    int32_t GetLineCount() { return m_Lines->GetLength(); }

    int32_t m_Group;
    int32_t m_Kind;
    float m_Delay;    // seconds from the start of the section to its first line
    float m_Position; // the stage progress at which it starts
    Ref<Array<DialogueLine>> m_Lines;
};

class DialogueScript : public VorlaEngine::ManagedAsset
{
    TARNIC_CLASS_WITH_CTORS(DialogueScript, VorlaEngine::ManagedAsset)

    DialogueScript();

    int32_t GetSectionCount() { return m_Sections->GetLength(); }

    Ref<Array<Ref<DialogueSection>>> m_Sections;
    Ref<DialogueSection> m_Intro;
};

} // namespace Game::InGame
