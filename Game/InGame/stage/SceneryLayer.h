// Game.InGame.SceneryLayer: a piece of stage scenery (cloud layer, ground plane, sign, light)
// with up to five optional looks: scaling by its height once at start, fading out as the
// camera comes near, texture scrolling, blinking and facing the stage root. Colour and
// scroll go through one MaterialPropertyBlock shared by every renderer below the object, so
// materials are never copied. Its load area drives it as an IAreaObject.
//
// Rules: the block exists only when scroll, fade or blink is set; nothing allocates after
// Init. Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/stage/IAreaObject.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector4.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class GameObject;
class MaterialPropertyBlock;
class Renderer;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class SceneryLayer final : public VorlaEngine::ScriptBehaviour, public virtual IAreaObject
{
    TARNIC_CLASS_WITH_CTORS(SceneryLayer, VorlaEngine::ScriptBehaviour)

public:
    // The shader properties of the texture offset and of the tint.
    static constexpr const char* kOffsetProperty = "_VorlaOffset";
    static constexpr const char* kColourProperty = "_Color";
    // Altitude scaling: the height at which an object keeps scale 0 ... its authored size.
    static constexpr float kAltitudeRange = 983.804931640625f;
    static constexpr float kAltitudeScreen = 1136.0f;

    struct Statics
    {
        VorlaEngine::Quaternion turnAround; // 180 degrees about y
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    SceneryLayer();

    void Init() override;
    void OnShow() override;
    void OnHide() override {}
    void UpdateObject(float dt) override;

    // Fields in declaration order.
    int32_t vectorPropertyId;
    int32_t colourPropertyId;
    VorlaEngine::Color baseColor;
    bool altitudeScaling;
    bool approachFade;
    bool uvScroll;
    bool blink;
    bool billboard;
    float groundAltitude;
    float fadeStartDistance;
    VorlaEngine::Vector2 scrollDirection;
    float scrollSpeed;
    float blinkInterval;
    Ref<VorlaEngine::GameObject> ownObject;
    Ref<VorlaEngine::Transform> ownTransform;
    Ref<VorlaEngine::Transform> cameraTransform;
    Ref<Array<Ref<VorlaEngine::Renderer>>> renderers;
    int32_t rendererCount;
    float nearClip;
    float ownHeight;
    VorlaEngine::Vector4 textureOffset;
    VorlaEngine::Vector2 scrollUnit;
    Ref<VorlaEngine::MaterialPropertyBlock> block;
    float blinkClock;
    bool colourDirty;
    bool blockDirty;

private:
    void ApplyBlock();
    void ColourStep(float dt);
    void ScrollStep(float dt);
    void BillboardStep();
};

} // namespace Game::InGame
