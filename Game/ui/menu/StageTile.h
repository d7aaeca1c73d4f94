// Game.UI.StageTile and Game.UI.StageMarker: the main menu's row of stage tiles and the
// small markers between them. With stage S selected, S sits at rest, full size and bright;
// a tile of a lower stage sits 10 units left, a higher one 10 units right, both at 0.83 and
// dimmed; a marker m sits right when m + 0.5 > S, else left. Every move takes 0.2 s (OutQuad).
// A locked stage (flag stage - 1 of the save clear; stage 1 is always open) shows its locked
// part, whose plate scrolls down 10 units a second, wrapping every 38.6. The main menu
// screen calls Init once, Refresh and Select, and Update every frame.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class GameObject;
class Transform;
namespace UI {
class Graphic;
}
} // namespace VorlaEngine

namespace Game::UI {

class IBlinkGroup;
class IPanelDecoration;

class StageTile : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(StageTile, VorlaEngine::ScriptBehaviour)

    static constexpr float kMoveTime = 0.2f;
    static constexpr float kOtherScale = 0.83f;
    static constexpr float kPlateSpeed = 10.0f;
    static constexpr float kPlateWrap = -38.6f;
    static constexpr float kQuarterTurn = 0.7853982f;
    static constexpr float kShaderAlpha = 0.07f;
    static constexpr float kShaderAlphaStep = 0.035f;

    StageTile();

    void Init();
    void Refresh();
    void Select(int32_t selected, bool immediate);
    void Update(float deltaTime);
    int32_t GetStage() const { return stage; }
    bool IsUnlocked() const { return unlocked != 0; }
    bool IsAnimating() const { return animating; }

    float shift;
    // Serialized.
    int32_t stage;
    Ref<VorlaEngine::GameObject> unlockedPart;
    Ref<VorlaEngine::GameObject> lockedPart;
    Ref<VorlaEngine::Transform> lockedPlate;
    // Found by Init.
    Ref<VorlaEngine::UI::Graphic> dimmer;
    int32_t unlocked;
    bool animating;
    Ref<VorlaEngine::Transform> tileTransform;
    float time;
    VorlaEngine::Vector3 scaleFrom;
    VorlaEngine::Vector3 scaleTo;
    VorlaEngine::Vector3 rest;
    VorlaEngine::Vector3 offsetFrom;
    VorlaEngine::Vector3 offsetTo;
    VorlaEngine::Color dimColor;
    float dimFrom;
    float dimTo;
    Ref<Array<Ref<IPanelDecoration>>> shaders;
    // Null when the tile has no blink group.
    Ref<IBlinkGroup> tileBlink;

private:
    void SetDim(float alpha);
};

class StageMarker : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(StageMarker, VorlaEngine::ScriptBehaviour)

    StageMarker();

    void Init();
    void Select(int32_t selected, bool immediate);
    void Update(float deltaTime);
    bool IsAnimating() const { return animating; }

    float shift;
    // Serialized: the marker's number (it sits right of the selection when stage + 0.5 > it).
    int32_t stage;
    bool animating;
    Ref<VorlaEngine::Transform> markerTransform;
    float time;
    VorlaEngine::Vector3 rest;
    VorlaEngine::Vector3 offsetFrom;
    VorlaEngine::Vector3 offsetTo;
};

} // namespace Game::UI
