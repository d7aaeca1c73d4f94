#include "Game/InGame/hud/InGameHud.h"

#include "Game/InGame/dialogue/PortraitAnimator.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Color32.h"
#include "Scripting/VorlaEngine/objects/Object.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Color32;

void HudSpriteGroup::Reset()
{
    m_Counter = 0;
    m_State = 0;
}

InGameHud::Statics& InGameHud::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void InGameHud::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.frameCleared = Color32::op_Implicit(Color32(255, 48, 181, 127));
    s.frameSet = Color32::op_Implicit(Color32(149, 194, 255, 127));
    s.textBit2 = Color32::op_Implicit(Color32(255, 255, 60, 255));
    s.textBit4 = Color32::op_Implicit(Color32(149, 194, 255, 255));
    s.textDefault = Color(1, 1, 1, 1);
}

InGameHud::InGameHud()
{
    m_SpriteGroups = TarnicNew<System::Collections::Generic::List<Ref<HudSpriteGroup>>>();
    m_ColorPropertyId = VorlaEngine::Shader::PropertyToID(tarnic_string_new("_Color"));
    m_TextColor = GetStatics().textDefault;
}

void InGameHud::SetStateFlag(bool clear, int32_t bit)
{
    const Statics& s = GetStatics();
    if (clear) {
        m_StateBits &= ~bit;
        m_FrameColor = s.frameCleared;
        if (bit == 2) {
            for (int32_t i = 0; i < m_SpriteGroups->get_Count(); ++i) {
                Ref<HudSpriteGroup> group = m_SpriteGroups->get_Item(i);
                group->m_Counter = 0;
                group->m_State = HudSpriteGroup::kFadeOut;
            }
        }
    } else {
        m_StateBits |= bit;
        m_FrameColor = s.frameSet;
    }
    if (m_FrameBlock)
        m_FrameBlock->SetColor(m_ColorPropertyId, m_FrameColor);

    if ((m_StateBits & 2) != 0) {
        m_TextColor = s.textBit2;
        for (int32_t i = 0; i < m_SpriteGroups->get_Count(); ++i)
            m_SpriteGroups->get_Item(i)->Reset();
    } else if ((m_StateBits & 4) != 0) {
        m_TextColor = s.textBit4;
    } else {
        m_TextColor = s.textDefault;
    }
    if (VorlaEngine::Object::op_Implicit(m_FrameRenderer))
        m_FrameRenderer->SetPropertyBlock(m_FrameBlock);
}

void InGameHud::ShowPortrait(int32_t portraitIndex, bool plateA, bool highlight)
{
    m_Portrait->Show(portraitIndex, plateA, highlight);
}

void InGameHud::HidePortrait()
{
    m_Portrait->Close();
}

bool InGameHud::IsPortraitVisible()
{
    return m_Portrait->IsWindowVisible();
}

bool InGameHud::IsPanelShown()
{
    return m_Portrait && m_Portrait->IsWindowVisible();
}

} // namespace Game::InGame

using Game::InGame::HudSpriteGroup;
using Game::InGame::InGameHud;

TARNIC_DEFINE_CLASS(Game::InGame::HudSpriteGroup, "Game.InGame", "HudSpriteGroup", [](TarnicClassBuilder& b) {
    b.Field("counter", &HudSpriteGroup::m_Counter);
    b.Field("state", &HudSpriteGroup::m_State);
    TARNIC_METHOD(b, HudSpriteGroup, Reset);
})
TARNIC_DEFINE_CLASS(Game::InGame::InGameHud, "Game.InGame", "InGameHud", [](TarnicClassBuilder& b) {
    typedef InGameHud::Statics S;
    b.Statics<S>();
    b.StaticConstructor(&InGameHud::StaticConstructor);
    b.Field("stateBits", &InGameHud::m_StateBits);
    b.Field("frameBlock", &InGameHud::m_FrameBlock);
    b.Field("frameRenderer", &InGameHud::m_FrameRenderer);
    b.Field("colorPropertyId", &InGameHud::m_ColorPropertyId);
    b.Field("spriteGroups", &InGameHud::m_SpriteGroups);
    b.Field("frameColor", &InGameHud::m_FrameColor);
    b.Field("textColor", &InGameHud::m_TextColor);
    TarnicAddConstructor<InGameHud>(b);
    TARNIC_METHOD(b, InGameHud, SetStateFlag);
    b.Field("portrait", &InGameHud::m_Portrait);
    TARNIC_METHOD(b, InGameHud, ShowPortrait);
    TARNIC_METHOD(b, InGameHud, HidePortrait);
    TARNIC_METHOD(b, InGameHud, IsPortraitVisible);
    TARNIC_METHOD(b, InGameHud, IsPanelShown);
})
