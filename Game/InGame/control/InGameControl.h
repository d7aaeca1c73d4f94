// Game.InGame.InGameControl, the part of it that play-time objects read: the two camera
// pairs (the field-view camera first, the perspective stage camera second), the projection
// onto the 640 x 1136 virtual screen, the sideways camera follow and the centred 9:16 strip
// of the screen that takes touches.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicRef.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class Camera;
class RenderTexture;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class InGameControl final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(InGameControl, System::Object)

    static constexpr float kVirtualHalfWidth = 320.0f;
    static constexpr float kVirtualHalfHeight = 568.0f;

    InGameControl();

    // A world point on the virtual screen centred on 0, from the camera's viewport point;
    // z is the viewport depth.
    static VorlaEngine::Vector3 WorldToScreen(Ref<VorlaEngine::Camera> camera, VorlaEngine::Vector3 point);
    // Follows the craft sideways: the field camera root sits at its rest x plus the offset
    // in virtual pixels converted to world units.
    void UpdateCamera(float offset);
    // The touch strip from the current screen size.
    void UpdateTouchBounds();
    float GetLeftTouchBound() const { return m_LeftTouchBound; }
    float GetRightTouchBound() const { return m_RightTouchBound; }

    Ref<VorlaEngine::Camera> m_FieldCamera;
    Ref<VorlaEngine::Transform> m_FieldRoot;
    Ref<VorlaEngine::Camera> m_ViewCamera;
    Ref<VorlaEngine::Transform> m_ViewRoot;
    float m_ViewOffset;           // horizontal view (scroll) offset, virtual pixels
    float m_CameraDistanceOffset; // added to the depth-scale distance of the hit boxes
    float m_CameraOffset;         // the last sideways follow offset
    float m_FieldRestX;
    float m_WorldUnitsPerPixel;
    float m_LeftTouchBound;
    float m_RightTouchBound;

    // The play state's per-frame step with the frame's scaled and real times: the dialogue
    // player's update.
    void UpdatePlay(float dt, float realDt);
    // The camera rig's pose: its y is the camera height above the world origin, the z of
    // its Euler angles the view's roll.
    VorlaEngine::Vector3 m_CameraPosition;
    VorlaEngine::Quaternion m_CameraRotation;
    bool m_ShadowsShown;
    // When set, name plates stay hidden and the plate keyword is off.
    bool m_NamePlatesOff;
    // The bullet-clearing window: while it is open, hostile bullets vanish as they are fired.
    bool get_IsClearingBullets() const { return m_ClearingBullets; }
    bool m_ClearingBullets;
    // What the cameras draw the play field into; the screen blitter shows it.
    Ref<VorlaEngine::RenderTexture> m_RenderTexture;
};

} // namespace Game::InGame
