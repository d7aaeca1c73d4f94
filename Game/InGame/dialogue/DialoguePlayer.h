// Game.InGame.DialoguePlayer: walks the stage's dialogue script. A section starts when the
// stage progress reaches its position (or when gameplay triggers it); each of its lines
// opens the HUD's speaker window, waits, plays its voice, waits for the voice (or for a
// fixed time), waits again and goes on; at the end of the section the window closes.
// Line states: 0 idle, 1 waiting for the window, 2 pre-delay, 3 voice, 4 post-wait.
#pragma once

#include <cstdint>

#include "Game/InGame/dialogue/DialogueScript.h"

namespace Game::InGame {

class DialoguePlayer final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(DialoguePlayer, System::Object)

    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kWaitWindow = 1;
    static constexpr int32_t kPreDelay = 2;
    static constexpr int32_t kVoice = 3;
    static constexpr int32_t kPostWait = 4;

    struct Statics
    {
        Ref<Array<int32_t>> cueSheets; // voice cue sheet slot per stage
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    DialoguePlayer();

    void Init(Ref<Array<Ref<DialogueScript>>> mode0, Ref<Array<Ref<DialogueScript>>> mode1);
    // Loads the stage's voice sheet and, with the dialogue switch on, its script.
    void Load();
    void Restart();
    void PlayIntro();
    // After a stage is cleared: the loaded script's second section becomes current and its
    // first line starts. Nothing without a script or without that section.
    void StartAfterClear();
    void Update(float sectionDt, float lineDt);
    void TriggerNextSection();
    void SkipSection();
    void Stop(bool clearScript);
    void Shutdown();
    bool IsRunning() const { return m_Loaded && (m_Pending || m_State != kIdle); }
    int32_t GetRemainingLines();

    bool m_Loaded;
    int32_t m_CueSheet;
    Ref<Array<Ref<DialogueScript>>> m_ScriptsMode0;
    Ref<Array<Ref<DialogueScript>>> m_ScriptsMode1;
    Ref<DialogueScript> m_Script;
    Ref<DialogueSection> m_Section;
    DialogueLine m_Line;
    int32_t m_NextSection;
    float m_SectionTimer;
    bool m_Pending;
    int32_t m_LineIndex;
    float m_LineTimer;
    int32_t m_State;

private:
    void Take(Ref<DialogueSection> section);
    bool StartNextLine();
    void UpdateLine(float dt);
    void CloseWindow();
};

} // namespace Game::InGame
