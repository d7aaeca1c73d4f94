// Game.InGame.PortraitAnimator: the HUD's speaker window: the speaker's portrait, a
// coloured name plate (A or B), a row of voice-level bars and a frame that opens and closes
// with a two-step squash. States: 0 opening across, 1 opening down, 2 open, 3 closing up,
// 4 closing across, 5 closed. The window counts as visible once it is fully open.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Material;
class Sprite;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class PortraitAnimator : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(PortraitAnimator, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kOpeningAcross = 0;
    static constexpr int32_t kOpeningDown = 1;
    static constexpr int32_t kOpen = 2;
    static constexpr int32_t kClosingUp = 3;
    static constexpr int32_t kClosingAcross = 4;
    static constexpr int32_t kClosed = 5;
    static constexpr float kAcrossTime = 0.066668f;
    static constexpr float kDownTime = 0.100002f;
    static constexpr float kFolded = 0.04f;
    static constexpr int32_t kPlateCount = 17;
    // Keyword A shows the name plates' treatment, keyword B the highlight.
    static constexpr const char* kKeywordA = "_VORLA_PLATE";
    static constexpr const char* kKeywordB = "_VORLA_HIGHLIGHT";

    struct Statics
    {
        VorlaEngine::Color ordinaryTint;
        Ref<Array<VorlaEngine::Color>> plateColours; // by portrait index
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    PortraitAnimator();

    void Init();
    void Reset();
    void Show(int32_t portraitIndex, bool plateA, bool highlight);
    void Close();
    // Called by the HUD each frame (not the engine's frame message).
    void Update(float dt);
    bool IsWindowVisible();
    void SetPlateOrder(bool front);

    Ref<VorlaEngine::SpriteRenderer> m_WindowRenderer;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> m_FrameParts;
    Ref<Array<Ref<VorlaEngine::Sprite>>> m_Portraits;
    Ref<VorlaEngine::Transform> m_BarsRoot;
    Ref<VorlaEngine::SpriteRenderer> m_PlateA;
    Ref<VorlaEngine::SpriteRenderer> m_PlateB;
    int32_t m_SortingOrderFront;
    int32_t m_SortingOrderBack;
    Ref<VorlaEngine::Material> m_WindowMaterial;
    int32_t m_HighlightPropertyId;
    int32_t m_PortraitIndex;
    int32_t m_State;
    float m_Timer;
    VorlaEngine::Vector3 m_PartScale;
    VorlaEngine::Color m_PartColor;
    Ref<Array<Ref<VorlaEngine::Transform>>> m_PartTransforms;
    int32_t m_PartCount;
    Ref<Array<Ref<VorlaEngine::Transform>>> m_BarTransforms;
    float m_Level;
    VorlaEngine::Vector2 m_BarPhase;

private:
    void ApplyParts();
    void SetPartsEnabled(bool enabled);
    void NewBarPhase();
    void UpdateBars(float dt);
    bool NamePlatesOff();
};

} // namespace Game::InGame
