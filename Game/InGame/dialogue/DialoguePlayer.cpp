#include "Game/InGame/dialogue/DialoguePlayer.h"

#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/save/SaveData.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace Game::InGame {

namespace {
const float kCarry = 0.00001f;
// The voice channel that shows name plate A.
const int32_t kPlateAChannel = 1;
} // namespace

DialoguePlayer::Statics& DialoguePlayer::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void DialoguePlayer::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.cueSheets = Array<int32_t>::New(5);
    for (int32_t i = 0; i < 5; ++i)
        s.cueSheets[i] = 2 + i;
}

DialoguePlayer::DialoguePlayer()
{
    m_CueSheet = 2;
}

void DialoguePlayer::Init(Ref<Array<Ref<DialogueScript>>> mode0, Ref<Array<Ref<DialogueScript>>> mode1)
{
    m_ScriptsMode0 = mode0;
    m_ScriptsMode1 = mode1;
    m_NextSection = 0;
    m_LineIndex = -1;
    m_State = kIdle;
}

void DialoguePlayer::Load()
{
    Ref<SaveData> save = FrameworkServices::GetSaveData();
    const int32_t stage = save->stage;
    m_CueSheet = GetStatics().cueSheets[stage - 1];
    FrameworkServices::LoadCueSheet(m_CueSheet);
    if (!save->gameOption)
        return;
    const int32_t mode = save->playMode[0];
    if (mode != 0 && mode != 1)
        return;
    m_Script = (mode == 0 ? m_ScriptsMode0 : m_ScriptsMode1)[stage - 1];
    if (m_Script && m_Script->GetSectionCount() > 0) {
        m_Loaded = true;
        Restart();
        m_State = kIdle;
    } else {
        m_Loaded = false;
    }
}

void DialoguePlayer::Restart()
{
    if (!m_Loaded)
        return;
    m_Section = m_Script->m_Sections[0]->Copy();
    m_Pending = false;
    m_NextSection = 0;
    m_SectionTimer = 0;
    m_LineIndex = -1;
    m_LineTimer = 0;
    m_State = kIdle;
    CloseWindow();
}

void DialoguePlayer::Take(Ref<DialogueSection> section)
{
    m_Section = section->Copy();
    ++m_NextSection;
    m_SectionTimer = 0;
    m_Pending = true;
    m_State = kIdle;
}

void DialoguePlayer::Update(float sectionDt, float lineDt)
{
    if (!m_Loaded || FrameworkServices::IsPaused())
        return;
    Ref<Array<Ref<DialogueSection>>> sections = m_Script->m_Sections;
    const float progress = InGameSystem::GetStatics().stageEnvironment->get_ScrolledDistance();
    int32_t lastGroup = -1;
    // A triggered section is passed over for this scan only; the stored index stays on it.
    int32_t scan = m_NextSection;
    while (scan < sections->GetLength() && progress >= sections[scan]->m_Position) {
        Ref<DialogueSection> section = sections[scan];
        if (section->m_Group == lastGroup && VorlaEngine::Random::Range(0, 2) == 1) {
            m_NextSection = scan + 1;
            scan = m_NextSection;
        } else if (section->m_Kind == DialogueSection::kTriggered) {
            ++scan;
        } else {
            lastGroup = section->m_Group;
            m_NextSection = scan;
            Take(section);
            scan = m_NextSection;
        }
    }

    if (m_Pending && m_State == kIdle) {
        m_SectionTimer += sectionDt;
        if (m_SectionTimer >= m_Section->m_Delay) {
            m_LineIndex = -1;
            m_LineTimer = 0;
            m_State = StartNextLine() ? kWaitWindow : kIdle;
            m_Pending = false;
        }
    }
    UpdateLine(lineDt);
}

bool DialoguePlayer::StartNextLine()
{
    ++m_LineIndex;
    if (m_LineIndex >= m_Section->m_Lines->GetLength())
        return false;
    m_Line = m_Section->m_Lines[m_LineIndex];
    m_LineTimer = -m_Line.preDelay;
    InGameSystem::GetStatics().hud->ShowPortrait(m_Line.portraitIndex, m_Line.channel == kPlateAChannel,
                                                 m_Line.highlight);
    return true;
}

void DialoguePlayer::UpdateLine(float dt)
{
    switch (m_State) {
    case kWaitWindow:
        if (InGameSystem::GetStatics().hud->IsPortraitVisible())
            m_State = kPreDelay;
        break;
    case kPreDelay:
        m_LineTimer += dt;
        if (m_LineTimer >= 0) {
            FrameworkServices::PlayVoice(m_CueSheet, m_Line.voiceCue, m_Line.channel);
            if (m_Line.timed)
                m_LineTimer = -m_Line.duration;
            m_State = kVoice;
        }
        break;
    case kVoice:
        if (m_Line.timed) {
            m_LineTimer += dt;
            if (m_LineTimer < 0)
                break;
            FrameworkServices::StopVoice(m_Line.channel);
        } else if (FrameworkServices::IsVoicePlaying(m_Line.channel)) {
            break;
        }
        m_LineTimer = -m_Line.postWait;
        m_State = kPostWait;
        break;
    case kPostWait:
        m_LineTimer += dt;
        if (m_LineTimer >= 0) {
            if (StartNextLine()) {
                m_State = kWaitWindow;
            } else {
                CloseWindow();
                m_State = kIdle;
            }
        }
        break;
    default:
        break;
    }
}

void DialoguePlayer::TriggerNextSection()
{
    if (!m_Loaded)
        return;
    // Past the last section there is nothing to start: the trigger is ignored.
    if (m_NextSection >= m_Script->m_Sections->GetLength())
        return;
    Take(m_Script->m_Sections[m_NextSection]);
}

void DialoguePlayer::PlayIntro()
{
    if (!m_Loaded)
        return;
    m_Section = m_Script->m_Intro->Copy();
    m_LineIndex = -1;
    m_LineTimer = 0;
    m_State = StartNextLine() ? kWaitWindow : kIdle;
}

void DialoguePlayer::StartAfterClear()
{
    if (!m_Loaded || m_Script->m_Sections->GetLength() < 2)
        return;
    m_Section = m_Script->m_Sections[1]->Copy();
    m_Pending = false;
    m_LineIndex = -1;
    m_LineTimer = 0;
    m_State = StartNextLine() ? kWaitWindow : kIdle;
}

void DialoguePlayer::SkipSection()
{
    if (!m_Loaded)
        return;
    ++m_NextSection;
    m_SectionTimer = 0;
    m_Pending = false;
    FrameworkServices::StopVoice(-1);
    CloseWindow();
    m_State = kIdle;
}

void DialoguePlayer::Stop(bool clearScript)
{
    if (!m_Loaded)
        return;
    if (clearScript)
        m_Loaded = false;
    FrameworkServices::StopVoice(-1);
    CloseWindow();
    m_Pending = false;
    m_State = kIdle;
}

void DialoguePlayer::Shutdown()
{
    FrameworkServices::ReleaseCueSheet(m_CueSheet);
    m_Script = nullptr;
    m_Loaded = false;
    m_Pending = false;
    m_State = kIdle;
}

int32_t DialoguePlayer::GetRemainingLines()
{
    return m_Section->m_Lines->GetLength() - m_LineIndex;
}

void DialoguePlayer::CloseWindow()
{
    InGameSystem::GetStatics().hud->HidePortrait();
}

} // namespace Game::InGame

using Game::InGame::DialoguePlayer;

TARNIC_DEFINE_CLASS(Game::InGame::DialoguePlayer, "Game.InGame", "DialoguePlayer", [](TarnicClassBuilder& b) {
    typedef DialoguePlayer::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, cueSheets);
    b.StaticConstructor(&DialoguePlayer::StaticConstructor);
    b.Field("loaded", &DialoguePlayer::m_Loaded);
    b.Field("cueSheet", &DialoguePlayer::m_CueSheet);
    b.Field("scriptsMode0", &DialoguePlayer::m_ScriptsMode0);
    b.Field("scriptsMode1", &DialoguePlayer::m_ScriptsMode1);
    b.Field("script", &DialoguePlayer::m_Script);
    b.Field("section", &DialoguePlayer::m_Section);
    b.Field("line", &DialoguePlayer::m_Line);
    b.Field("nextSection", &DialoguePlayer::m_NextSection);
    b.Field("sectionTimer", &DialoguePlayer::m_SectionTimer);
    b.Field("pending", &DialoguePlayer::m_Pending);
    b.Field("lineIndex", &DialoguePlayer::m_LineIndex);
    b.Field("lineTimer", &DialoguePlayer::m_LineTimer);
    b.Field("state", &DialoguePlayer::m_State);
    TarnicAddConstructor<DialoguePlayer>(b);
    TARNIC_METHOD(b, DialoguePlayer, Init);
    TARNIC_METHOD(b, DialoguePlayer, Load);
    TARNIC_METHOD(b, DialoguePlayer, Restart);
    TARNIC_METHOD(b, DialoguePlayer, PlayIntro);
    TARNIC_METHOD(b, DialoguePlayer, StartAfterClear);
    TARNIC_METHOD(b, DialoguePlayer, Update);
    TARNIC_METHOD(b, DialoguePlayer, TriggerNextSection);
    TARNIC_METHOD(b, DialoguePlayer, SkipSection);
    TARNIC_METHOD(b, DialoguePlayer, Stop);
    TARNIC_METHOD(b, DialoguePlayer, Shutdown);
    TARNIC_METHOD(b, DialoguePlayer, GetRemainingLines);
})
