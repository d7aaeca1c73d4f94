// Game.InGame.HudMeter: the HUD's boss gauge. A bar drawn by the meter shader ("_VorlaFill"
// the fill 0-1, "_VorlaRange" the visible span from x to y along the bar, "_VorlaTint" its
// colour), a row of small sprites, two frames, two edges that slide in, two groups of mesh
// tints and up to five dividers that mark the boss's parts. Show opens it in 0.5 s (a negative
// start time waits closed), then it fills in 1 s and stays; Hide closes it in 0.4 s. One long
// update runs as many states as its time covers. Main thread only; Init once, then driven by
// the HUD (Update with the game frame time).
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/math/Vector4.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class GameObject;
class MaterialPropertyBlock;
class Renderer;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class MeshTint;

class HudMeter final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(HudMeter, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kHidden = 0;
    static constexpr int32_t kOpening = 1;
    static constexpr int32_t kFilling = 2;
    static constexpr int32_t kShown = 3;
    static constexpr int32_t kClosing = 4;
    static constexpr int32_t kMaxDividers = 5;
    static constexpr float kOpenTime = 0.5f;
    static constexpr float kFillTime = 1.0f;
    static constexpr float kCloseTime = 0.4f;
    static constexpr float kLeftover = 0.00001f;
    static constexpr float kShortDivider = 0.54f;
    static constexpr float kEdgeDropA = 31.0f;
    static constexpr float kEdgeDropB = 37.0f;
    static constexpr const char* kFillProperty = "_VorlaFill";
    static constexpr const char* kRangeProperty = "_VorlaRange";
    static constexpr const char* kColorProperty = "_VorlaTint";

    HudMeter();

    void Init();
    // The empty, closed look; opening (active) when show, else hidden (inactive).
    void Reset(bool show);
    void Show(float time);
    void Hide(float time);
    bool IsVisible() { return m_State != kHidden; }
    bool IsShown() { return m_State == kShown; }
    void SetValue(float v);
    float GetValue() { return m_Value; }
    // The dividers of the boss's parts: from the last part entry back, the running sum of
    // their points over the total, until the sum reaches the limit; at most five.
    void SetDividers(Ref<Array<int32_t>> partPoints, int32_t total, int32_t limit);
    // Called by the HUD with the frame time; kept out of the class record so that the engine
    // does not take it for the frame message.
    void Update(float dt);

    int32_t m_FillId;
    int32_t m_RangeId;
    int32_t m_ColorId;
    Ref<VorlaEngine::Renderer> m_Bar;
    Ref<VorlaEngine::GameObject> m_MarkerRootA;
    Ref<VorlaEngine::GameObject> m_MarkerRootB;
    Ref<VorlaEngine::GameObject> m_TintRootA;
    Ref<VorlaEngine::GameObject> m_TintRootB;
    Ref<VorlaEngine::GameObject> m_SpriteRoot;
    Ref<VorlaEngine::Transform> m_FrameA;
    Ref<VorlaEngine::Transform> m_FrameB;
    Ref<VorlaEngine::Transform> m_EdgeA;
    Ref<VorlaEngine::Transform> m_EdgeB;
    Ref<VorlaEngine::MaterialPropertyBlock> m_PropertyBlock;
    Ref<VorlaEngine::GameObject> m_MeterObject;
    float m_Value;
    VorlaEngine::Vector4 m_Range;
    int32_t m_State;
    float m_Timer;
    bool m_Dirty;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> m_MarkerLines;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> m_MarkerCaps;
    Ref<Array<Ref<VorlaEngine::Transform>>> m_MarkerLineTransforms;
    Ref<Array<Ref<VorlaEngine::Transform>>> m_MarkerCapTransforms;
    int32_t m_MarkerCount;
    int32_t m_ActiveMarkers;
    Ref<Array<float>> m_MarkerX;
    Ref<Array<float>> m_MarkerHeight;
    float m_MarkerSpriteHeight;
    float m_BarWidth;
    float m_HalfWidth;
    VorlaEngine::Color m_BaseColor;
    VorlaEngine::Vector3 m_EdgeABase;
    VorlaEngine::Vector3 m_EdgeBBase;
    VorlaEngine::Vector3 m_FrameScale;
    Ref<Array<Ref<MeshTint>>> m_TintsA;
    Ref<Array<VorlaEngine::Color>> m_TintColorsA;
    Ref<Array<Ref<MeshTint>>> m_TintsB;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> m_Sprites;
    VorlaEngine::Color m_SpriteColor;
    VorlaEngine::Vector3 m_SpriteScale;
    Ref<Array<Ref<VorlaEngine::Transform>>> m_SpriteTransforms;
    // Init found every piece; otherwise it is logged and the meter only keeps its state.
    bool m_Ready;

private:
    bool HasPieces();
    void ApplyFill(float f);
    void SetWidth(float w);
    void SetMarkersEnabled(int32_t count);
    // One state's work on dt; the time beyond the state's end, else 0.
    float RunState(float dt);
    void MoveEdges(float c);
    // Dividers usable: the tables' five, and no more than the lines and caps there are.
    int32_t DividerSlots();
};

} // namespace Game::InGame
