#include "Game/InGame/stage/DirectionalSprite.h"

#include <cmath>

#include "Game/framework/data/SerializableAttribute.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

DirectionalSprite::DirectionalSprite()
{
    referenceDirection = Vector3(0, 0, -1);
}

void DirectionalSprite::Awake()
{
    lastAngle = 0.0f;
    renderer = GetComponent<VorlaEngine::SpriteRenderer>();
    SetAnimation(0);
}

void DirectionalSprite::SetAnimation(int32_t index)
{
    const ANIMPARAM& p = params[index];
    frames = p.animation;
    frameCount = frames ? frames->GetLength() : 0;
    frameAngles = p.frameAngles;
    framesPerDegree = p.framesPerDegree;
    angleOffset = p.angleOffset;
}

bool DirectionalSprite::UpdateDirection(Vector3& heading)
{
    if (!isEnabled)
        return false;
    if (frameCount < 2)
        return true;
    float a = Vector3::Angle(referenceDirection, heading);
    if (heading.x < 0)
        a = 360.0f - a;
    const float angle = a + angleOffset;
    if (std::fabs(angle - lastAngle) < angleOffset)
        return true;
    const int32_t f = static_cast<int32_t>(angle * framesPerDegree) % frameCount;
    if (f == frame)
        return true;
    frame = f;
    lastAngle = frameAngles[f];
    renderer->set_sprite(frames[f]);
    return true;
}

void DirectionalSprite::SetFrame(int32_t index)
{
    frame = index;
    renderer->set_sprite(frames[index]);
}

void DirectionalSprite::Enable()
{
    isEnabled = true;
    lastAngle = 0.0f;
}

int32_t DirectionalSprite::GetAnimationCount() const
{
    return params ? params->GetLength() : 0;
}

Ref<VorlaEngine::Sprite> DirectionalSprite::GetSprite()
{
    return renderer->get_sprite();
}

EulerSpinner::EulerSpinner()
{
    angularVelocity = Vector3(10, 0, 0);
    angles = Vector3(0, 0, 0);
}

void EulerSpinner::Awake()
{
    ownTransform = get_transform();
}

void EulerSpinner::Reset()
{
    angles = Vector3(0, 0, 0);
    ownTransform->set_localEulerAngles(angles);
}

void EulerSpinner::Tick(float dt)
{
    angles = angles + angularVelocity * dt;
    ownTransform->set_localEulerAngles(angles);
}

} // namespace Game::InGame

using Game::InGame::DirectionalSprite;
using Game::InGame::EulerSpinner;
using AnimParam = Game::InGame::DirectionalSprite::ANIMPARAM;

TARNIC_DEFINE_STRUCT(Game::InGame::DirectionalSprite::ANIMPARAM, "Game.InGame", "DirectionalSprite/ANIMPARAM",
                     [](TarnicClassBuilder& b) {
                         b.TypeAttributes(Game::kSerializableTypeAttribute);
                         TARNIC_STRUCT_FIELD(b, AnimParam, frameAngles);
                         TARNIC_STRUCT_FIELD(b, AnimParam, animation);
                         TARNIC_STRUCT_FIELD(b, AnimParam, framesPerDegree);
                         TARNIC_STRUCT_FIELD(b, AnimParam, angleOffset);
                     })
TARNIC_DEFINE_CLASS(Game::InGame::DirectionalSprite, "Game.InGame", "DirectionalSprite", [](TarnicClassBuilder& b) {
    constexpr uint16_t kRunTime = kTarnicFieldPrivate | kTarnicFieldNotSerialized;
    b.Field("referenceDirection", &DirectionalSprite::referenceDirection);
    b.Field("renderer", &DirectionalSprite::renderer, kRunTime);
    b.Field("isEnabled", &DirectionalSprite::isEnabled, kRunTime);
    b.Field("frame", &DirectionalSprite::frame, kRunTime);
    b.Field("frameCount", &DirectionalSprite::frameCount, kRunTime);
    b.Field("frames", &DirectionalSprite::frames, kRunTime);
    b.Field("frameAngles", &DirectionalSprite::frameAngles, kRunTime);
    b.Field("lastAngle", &DirectionalSprite::lastAngle, kRunTime);
    b.Field("framesPerDegree", &DirectionalSprite::framesPerDegree, kRunTime);
    b.Field("angleOffset", &DirectionalSprite::angleOffset, kRunTime);
    b.Field("params", &DirectionalSprite::params);
    TarnicAddConstructor<DirectionalSprite>(b);
    TARNIC_METHOD(b, DirectionalSprite, Awake);
    TARNIC_METHOD(b, DirectionalSprite, SetAnimation);
    TARNIC_METHOD(b, DirectionalSprite, SetFrame);
    TARNIC_METHOD(b, DirectionalSprite, Enable);
    TARNIC_METHOD(b, DirectionalSprite, Disable);
    TARNIC_METHOD(b, DirectionalSprite, GetFrame);
    TARNIC_METHOD(b, DirectionalSprite, GetFrameCount);
    TARNIC_METHOD(b, DirectionalSprite, IsEnabled);
})
TARNIC_DEFINE_CLASS(Game::InGame::EulerSpinner, "Game.InGame", "EulerSpinner", [](TarnicClassBuilder& b) {
    b.Field("angularVelocity", &EulerSpinner::angularVelocity);
    b.Field("cachedTransform", &EulerSpinner::ownTransform, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("angles", &EulerSpinner::angles, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    TarnicAddConstructor<EulerSpinner>(b);
    TARNIC_METHOD(b, EulerSpinner, Awake);
    TARNIC_METHOD(b, EulerSpinner, Reset);
    TARNIC_METHOD(b, EulerSpinner, Tick);
})
