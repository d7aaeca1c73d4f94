// The HUD's state bits and their colours, with a real sprite renderer taking the frame's
// property block.
#include <gtest/gtest.h>

#include "Game/InGame/hud/InGameHud.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Scripting/VorlaEngine/math/Color32.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace {

using Game::InGame::HudSpriteGroup;
using Game::InGame::InGameHud;
using VorlaEngine::Color;
using VorlaEngine::Color32;

Color32 Bytes(Color c)
{
    return Color32::op_Implicit(c);
}

void ExpectBytes(Color32 expected, Color actual)
{
    const Color32 got = Bytes(actual);
    EXPECT_EQ(expected.r, got.r);
    EXPECT_EQ(expected.g, got.g);
    EXPECT_EQ(expected.b, got.b);
    EXPECT_EQ(expected.a, got.a);
}

using Hud = LoadedLevelTest;

} // namespace

TEST_F(Hud, StateBitsColourTheFrameAndTheTextAndFadeTheSpriteGroups)
{
    Ref<InGameHud> hud = TarnicNew<InGameHud>();
    Ref<VorlaEngine::GameObject> frame = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Frame"));
    m_Roots.push_back(frame->GetInstanceID());
    hud->m_FrameRenderer = frame->AddComponent<VorlaEngine::SpriteRenderer>();
    hud->m_FrameBlock = TarnicNew<VorlaEngine::MaterialPropertyBlock>();
    for (int i = 0; i < 2; ++i) {
        Ref<HudSpriteGroup> group = TarnicNew<HudSpriteGroup>();
        group->m_Counter = 9;
        group->m_State = 1;
        hud->m_SpriteGroups->Add(group);
    }

    // Firing off: bit 4 set, frame colour B, text colour D.
    hud->SetStateFlag(false, 4);
    EXPECT_EQ(4, hud->m_StateBits);
    ExpectBytes(Color32(149, 194, 255, 127), hud->m_FrameColor);
    ExpectBytes(Color32(149, 194, 255, 255), hud->m_TextColor);
    EXPECT_EQ(9, hud->m_SpriteGroups->get_Item(0)->m_Counter) << "groups untouched";

    // Bit 2 set over it: the text turns to colour C and the groups reset.
    hud->SetStateFlag(false, 2);
    EXPECT_EQ(6, hud->m_StateBits);
    ExpectBytes(Color32(255, 255, 60, 255), hud->m_TextColor);
    EXPECT_EQ(0, hud->m_SpriteGroups->get_Item(1)->m_State);

    // Bit 2 cleared: colour A on the frame, the groups fade out, bit 4's text colour.
    hud->m_SpriteGroups->get_Item(0)->m_Counter = 5;
    hud->SetStateFlag(true, 2);
    EXPECT_EQ(4, hud->m_StateBits);
    ExpectBytes(Color32(255, 48, 181, 127), hud->m_FrameColor);
    ExpectBytes(Color32(149, 194, 255, 255), hud->m_TextColor);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(0, hud->m_SpriteGroups->get_Item(i)->m_Counter);
        EXPECT_EQ(HudSpriteGroup::kFadeOut, hud->m_SpriteGroups->get_Item(i)->m_State);
    }

    // Firing on again: no bits, the default text colour; a HUD without a frame renderer
    // still keeps its bits.
    hud->m_FrameRenderer = nullptr;
    hud->SetStateFlag(true, 4);
    EXPECT_EQ(0, hud->m_StateBits);
    ExpectBytes(Bytes(InGameHud::GetStatics().textDefault), hud->m_TextColor);
    // The block's native sheet, which its finalizer would free.
    hud->m_FrameBlock->DestroyBlock();
}
