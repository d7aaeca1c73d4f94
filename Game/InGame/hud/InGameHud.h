// Game.InGame.InGameHud, the part of it the player craft and manager use: the HUD's state
// bits and their colouring of the frame and the text (bit 2 set by the craft, bit 4 while
// firing is switched off), and the HUD sprite groups that fade out with it.
#pragma once

#include <cstdint>

#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/VorlaEngine/math/Color.h"

namespace VorlaEngine {
class MaterialPropertyBlock;
class Renderer;
} // namespace VorlaEngine

namespace Game::InGame {

class PortraitAnimator;

// A group of HUD sprites animated together; state 2 is its fade-out.
class HudSpriteGroup final : public System::Object
{
    TARNIC_CLASS(HudSpriteGroup, System::Object)

    static constexpr int32_t kFadeOut = 2;

    // Back to rest: counter and state 0.
    void Reset();

    int32_t m_Counter;
    int32_t m_State;
};

class InGameHud final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(InGameHud, System::Object)

    struct Statics
    {
        VorlaEngine::Color frameCleared; // colour A
        VorlaEngine::Color frameSet;     // colour B
        VorlaEngine::Color textBit2;     // colour C
        VorlaEngine::Color textBit4;     // colour D
        VorlaEngine::Color textDefault;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    InGameHud();

    // Clears or sets the state bit, colours the frame and the text for the new bits and
    // hands the frame's renderer its property block.
    void SetStateFlag(bool clear, int32_t bit);

    int32_t m_StateBits;
    Ref<VorlaEngine::MaterialPropertyBlock> m_FrameBlock;
    Ref<VorlaEngine::Renderer> m_FrameRenderer;
    int32_t m_ColorPropertyId;
    Ref<System::Collections::Generic::List<Ref<HudSpriteGroup>>> m_SpriteGroups;
    VorlaEngine::Color m_FrameColor; // the colour last given to the frame's block
    VorlaEngine::Color m_TextColor;  // the HUD text display's colour

    // The speaker window of the dialogue, over the HUD's portrait animator.
    void ShowPortrait(int32_t portraitIndex, bool plateA, bool highlight);
    void HidePortrait();
    bool IsPortraitVisible();
    // Whether the message panel (the dialogue's speaker window) is shown; false without one.
    bool IsPanelShown();
    Ref<PortraitAnimator> m_Portrait;
};

} // namespace Game::InGame
