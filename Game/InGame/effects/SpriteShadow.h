// Game.SpriteShadow: a dark copy of a craft's sprite on the ground below it. Each frame it
// takes the craft's sprite; its opacity and size fall with the camera's height above the
// ground, it sits between its base offset and the stage's light position by that height,
// and the view's roll moves it sideways. It fades in over 0.4 s after Init or Reset and
// follows the in-game control's shadows switch.
#pragma once

#include <cstdint>

#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class GameObject;
class Sprite;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game {

class SpriteShadow : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(SpriteShadow, VorlaEngine::ScriptBehaviour)

    // The camera height at which the shadow reaches the light position.
    static constexpr float kReferenceHeight = 748.246f;
    static constexpr float kFadeTime = 0.4f;

    SpriteShadow();

    // Reads the light position of the save data's current stage.
    void Init();
    // Fades in again and measures height and roll anew.
    void Reset();
    // Called by the owner each frame with the craft's current sprite.
    void Update(Ref<VorlaEngine::Sprite> sprite, float dt);
    // Index 0, 1 or 2 stretches the offset toward the light by 1, 1.5 or 2.
    void SetLightScale(int32_t index);
    VorlaEngine::Color GetColor() const { return m_Color; }
    void SetColor(VorlaEngine::Color color) { m_Color = color; }
    Ref<VorlaEngine::SpriteRenderer> GetRenderer() const { return m_Renderer; }
    int32_t GetSortingOrder();
    void SetSortingOrder(int32_t order);
    bool IsActive();
    void SetActive(bool active);

    VorlaEngine::Vector3 m_BaseOffset;
    float m_ScaleFactor;
    Ref<VorlaEngine::GameObject> m_Object;
    Ref<VorlaEngine::Transform> m_Transform;
    Ref<VorlaEngine::SpriteRenderer> m_Renderer;
    VorlaEngine::Color m_Color;
    float m_Alpha;
    VorlaEngine::Vector3 m_LightPosition;
    float m_FadeTimer;
    float m_AlphaSlope;
    float m_ScaleSlope;
    VorlaEngine::Vector3 m_Direction;
    float m_LastHeight;
    float m_LastRoll;
    bool m_Visible;
};

} // namespace Game
