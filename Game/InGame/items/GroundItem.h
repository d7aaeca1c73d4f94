// Game.InGame.GroundItem (item kind 1): an item lying in the 3D stage world (layer 9). Once
// the player comes within the attract radius of its point in the play field it jumps into
// the field (layer 11, small, the attract material) and homes to the player; it ends when
// collected (full value, within 5) or, while still lying, once it leaves the screen.
// Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/items/Item.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine {
class Camera;
class GameObject;
class Material;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class ItemParam;

class GroundItem final : public Item
{
    TARNIC_CLASS_WITH_CTORS(GroundItem, Item)

    static constexpr int32_t kWorldLayer = 9;
    static constexpr int32_t kFieldLayer = 11;
    static constexpr float kCollectDistance = 5.0f;
    static constexpr float kFieldScale = 0.1f;
    static constexpr float kPixelsToField = 0.1f;

    struct Statics
    {
        Ref<Array<VorlaEngine::Vector3>> glowScales; // by row
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    GroundItem();
    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t listIndex) override;
    void OnDeactivate() override;
    bool OnUpdate(int32_t listIndex, float dt) override;

    void Setup(int32_t itemRow);
    void Attract(int32_t slot) override;

    // Prefab fields.
    Ref<VorlaEngine::SpriteRenderer> mainRenderer;
    Ref<VorlaEngine::SpriteRenderer> glowRenderer;
    Ref<VorlaEngine::Material> normalMaterial;
    Ref<VorlaEngine::Material> attractMaterial;

    Ref<VorlaEngine::Transform> glowTransform;
    Ref<VorlaEngine::GameObject> mainObject;
    Ref<VorlaEngine::Camera> screenCamera;
    float attractRadius;
    Ref<Array<Ref<VorlaEngine::Sprite>>> frames;
    int32_t frameCount;
    int32_t frameIndex;
    VorlaEngine::Vector2 bounds;
    int32_t targetSlot;
    VorlaEngine::Vector3 direction;
    Ref<Array<Ref<ItemParam>>> rowTable;

private:
    // Its point in the play field: converted from the world while it lies there.
    VorlaEngine::Vector3 FieldPosition();
    void SetLayer(int32_t layer);
};

} // namespace Game::InGame
