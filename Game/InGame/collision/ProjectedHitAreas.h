// Game.InGame.ProjectedHitAreas: hit areas in the play field for an object that stands in
// the 3D background world. Each area is a collider of group 4 placed at the area's world
// point projected through the background camera, sized by the depth: authored size at the
// base depth (the controller's camera distance offset + kBaseDepth), half at twice that.
// The world points never move; only the view does.
//
// Rules: registers in Start (the in-game controller's cameras must exist) and releases in
// OnDisable, before the colliders' pool is cleared. Allocates only in Awake. Main thread.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Camera;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class Collider;

class ProjectedHitAreas final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(ProjectedHitAreas, VorlaEngine::ScriptBehaviour)

public:
    static constexpr int32_t kGroup = 4;
    static constexpr float kBaseDepth = 748.24597f;

    struct HitArea
    {
        TARNIC_STRUCT(HitArea)
        int32_t shape; // 0 circle, 1 box, anything else keeps the collider's default shape
        float radius;
        VorlaEngine::Vector2 size;
        VorlaEngine::Vector3 offset;
        float angle;
    };

    ProjectedHitAreas();

    void Awake();
    void Start() { Register(); }
    void OnDisable() { Release(); }
    void Register();
    void Release();
    // Every frame: re-projects while the view moves vertically, then places the colliders.
    void Refresh();
    bool IsActive() const { return isActive; }

    Ref<Array<HitArea>> areas;
    Ref<VorlaEngine::Camera> camera;
    Ref<VorlaEngine::Transform> viewTransform;
    int32_t count;
    Ref<Array<Ref<Collider>>> colliders;
    Ref<Array<VorlaEngine::Vector3>> worldPoints;
    bool isActive;
    VorlaEngine::Vector3 origin;

private:
    // Depth of world point i and its scale.
    float Project(int32_t i, float& depth);
    void Size(int32_t i);
    void Place(int32_t i);
};

} // namespace Game::InGame
