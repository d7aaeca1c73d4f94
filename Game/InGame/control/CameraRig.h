// Game.InGame.CameraRig: the in-game scene's camera rig, a behaviour on the object tagged
// "CameraRig". Setup finds the five tagged objects of the rig (background, field, effect and
// composite cameras, the stage root), configures the cameras and keeps them for the in-game
// controller. A missing tagged object or component raises the null-reference error.
// Main thread only.
#pragma once

#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Behaviour;
class Camera;
class Transform;
} // namespace VorlaEngine

namespace Game {
class ScreenBlitter;
}

namespace Game::InGame {

class CameraRig final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(CameraRig, VorlaEngine::ScriptBehaviour)

public:
    static constexpr const char* kStageCameraTag = "StageCamera";
    static constexpr const char* kFieldCameraTag = "FieldCamera";
    static constexpr const char* kEffectCameraTag = "EffectCamera";
    static constexpr const char* kCompositeCameraTag = "CompositeCamera";
    static constexpr const char* kStageRootTag = "StageRoot";
    // The distances at which the cameras' vertical fields of view span 136 and 113.6 units:
    // 136 / tan(30 degrees) and 56.8 / tan(7.5 degrees).
    static constexpr float kBackgroundHeight = 235.55890f;
    static constexpr float kFieldHeight = 431.43881f;
    static constexpr float kBackgroundFieldOfView = 60.0f;
    static constexpr float kFieldFieldOfView = 15.0f;

    struct Statics
    {
        Ref<CameraRig> instance;
    };
    static Statics& GetStatics();

    CameraRig() {}
    void Setup();
    void Refresh() {}
    static void ClearInstance();

    Ref<VorlaEngine::Camera> GetBackgroundCamera() { return backgroundCamera; }
    Ref<VorlaEngine::Camera> GetFieldCamera() { return fieldCamera; }
    Ref<VorlaEngine::Camera> GetEffectCamera() { return effectCamera; }
    Ref<VorlaEngine::Camera> GetCompositeCamera() { return compositeCamera; }
    Ref<VorlaEngine::Behaviour> GetBackgroundExtra() { return backgroundExtra; }
    Ref<VorlaEngine::Transform> GetBackgroundTransform() { return backgroundTransform; }
    Ref<VorlaEngine::Transform> GetFieldTransform() { return fieldTransform; }
    Ref<VorlaEngine::Transform> GetEffectTransform() { return effectTransform; }
    Ref<VorlaEngine::Transform> GetStageRoot() { return stageRoot; }
    Ref<ScreenBlitter> GetComposite() { return composite; }
    float GetBackgroundHeight() const { return backgroundHeight; }
    float GetFieldHeight() const { return fieldHeight; }

    float backgroundHeight;
    float fieldHeight;
    Ref<VorlaEngine::Camera> backgroundCamera;
    Ref<VorlaEngine::Camera> fieldCamera;
    Ref<VorlaEngine::Camera> effectCamera;
    Ref<VorlaEngine::Camera> compositeCamera;
    Ref<VorlaEngine::Behaviour> backgroundExtra;
    Ref<VorlaEngine::Transform> backgroundTransform;
    Ref<VorlaEngine::Transform> fieldTransform;
    Ref<VorlaEngine::Transform> effectTransform;
    Ref<VorlaEngine::Transform> stageRoot;
    Ref<ScreenBlitter> composite;
};

} // namespace Game::InGame
