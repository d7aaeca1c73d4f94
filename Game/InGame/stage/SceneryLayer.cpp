#include "Game/InGame/stage/SceneryLayer.h"

#include <cmath>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;
using VorlaEngine::Vector4;

SceneryLayer::Statics& SceneryLayer::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void SceneryLayer::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.turnAround = Quaternion::Euler(0, 180, 0);
}

SceneryLayer::SceneryLayer()
{
    baseColor = Color(1, 1, 1, 1);
    fadeStartDistance = 300.0f;
    scrollDirection = Vector2(0, -1);
    blinkInterval = 1.0f;
    textureOffset = Vector4(0, 0, 0, 0);
}

void SceneryLayer::ApplyBlock()
{
    for (int32_t i = 0; i < rendererCount; ++i)
        renderers[i]->SetPropertyBlock(block);
}

void SceneryLayer::Init()
{
    vectorPropertyId = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kOffsetProperty));
    colourPropertyId = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kColourProperty));
    renderers = GetComponentsInChildren<VorlaEngine::Renderer>(true);
    rendererCount = renderers->GetLength();
    if (uvScroll || approachFade || blink) {
        block = TarnicNew<VorlaEngine::MaterialPropertyBlock>();
        block->SetColor(colourPropertyId, baseColor);
        ApplyBlock();
    }
    ownObject = get_gameObject();
    ownTransform = get_transform();
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    cameraTransform = control->backgroundCameraTransform;
    nearClip = control->backgroundCamera->get_nearClipPlane();
    ownHeight = ownTransform->get_position().y;
    scrollUnit = scrollDirection.get_normalized();
    if (altitudeScaling) {
        const float y = ownTransform->get_localPosition().y;
        const float s = ((kAltitudeRange - (y - groundAltitude)) * kAltitudeScreen / kAltitudeRange) / kAltitudeScreen;
        ownTransform->set_localScale(Vector3(s, s, s));
    }
}

void SceneryLayer::OnShow()
{
    colourDirty = false;
    blockDirty = false;
    if (approachFade || blink) {
        block->SetColor(colourPropertyId, baseColor);
        ApplyBlock();
    }
}

void SceneryLayer::ColourStep(float dt)
{
    float factor = 1.0f;
    if (approachFade) {
        const float d = std::fabs(cameraTransform->get_localPosition().y - ownHeight) - nearClip;
        if (d <= fadeStartDistance)
            factor = VorlaEngine::Mathf::Clamp01(d / fadeStartDistance);
        colourDirty = true;
    }
    if (blink) {
        blinkClock += dt;
        factor *= std::sin(blinkClock * 6.2831855f / blinkInterval) * 0.25f + 0.55f;
        colourDirty = true;
    }
    if (!colourDirty)
        return;
    block->SetColor(colourPropertyId, Color(baseColor.r, baseColor.g, baseColor.b, baseColor.a * factor));
    colourDirty = false;
    blockDirty = true;
}

void SceneryLayer::ScrollStep(float dt)
{
    textureOffset.x = std::fmod(textureOffset.x - scrollSpeed * dt * scrollUnit.x, 1.0f);
    textureOffset.y = std::fmod(textureOffset.y - scrollSpeed * dt * scrollUnit.y, 1.0f);
    block->SetVector(vectorPropertyId, textureOffset);
    blockDirty = true;
}

void SceneryLayer::BillboardStep()
{
    ownTransform->LookAt(InGameSystem::GetStatics().control->stageRoot->get_position());
    ownTransform->set_localRotation(ownTransform->get_localRotation() * GetStatics().turnAround);
}

void SceneryLayer::UpdateObject(float dt)
{
    ColourStep(dt);
    if (uvScroll)
        ScrollStep(dt);
    if (billboard)
        BillboardStep();
    if (blockDirty && ownObject->get_activeInHierarchy()) {
        ApplyBlock();
        blockDirty = false;
    }
}

} // namespace Game::InGame

using Game::InGame::SceneryLayer;

TARNIC_DEFINE_CLASS(Game::InGame::SceneryLayer, "Game.InGame", "SceneryLayer", [](TarnicClassBuilder& b) {
    constexpr uint16_t kRunTime = kTarnicFieldPrivate | kTarnicFieldNotSerialized;
    b.Statics<SceneryLayer::Statics>();
    TARNIC_STATIC_FIELD(b, SceneryLayer::Statics, turnAround, kTarnicFieldPrivate);
    b.StaticConstructor(&SceneryLayer::StaticConstructor);
    b.Field("vectorPropertyId", &SceneryLayer::vectorPropertyId, kRunTime);
    b.Field("colourPropertyId", &SceneryLayer::colourPropertyId, kRunTime);
    b.Field("baseColor", &SceneryLayer::baseColor);
    b.Field("altitudeScaling", &SceneryLayer::altitudeScaling);
    b.Field("approachFade", &SceneryLayer::approachFade);
    b.Field("uvScroll", &SceneryLayer::uvScroll);
    b.Field("blink", &SceneryLayer::blink);
    b.Field("billboard", &SceneryLayer::billboard);
    b.Field("groundAltitude", &SceneryLayer::groundAltitude);
    b.Field("fadeStartDistance", &SceneryLayer::fadeStartDistance);
    b.Field("scrollDirection", &SceneryLayer::scrollDirection);
    b.Field("scrollSpeed", &SceneryLayer::scrollSpeed);
    b.Field("blinkInterval", &SceneryLayer::blinkInterval);
    b.Field("cachedObject", &SceneryLayer::ownObject, kRunTime);
    b.Field("cachedTransform", &SceneryLayer::ownTransform, kRunTime);
    b.Field("cameraTransform", &SceneryLayer::cameraTransform, kRunTime);
    b.Field("renderers", &SceneryLayer::renderers, kRunTime);
    b.Field("rendererCount", &SceneryLayer::rendererCount, kRunTime);
    b.Field("nearClip", &SceneryLayer::nearClip, kRunTime);
    b.Field("ownHeight", &SceneryLayer::ownHeight, kRunTime);
    b.Field("textureOffset", &SceneryLayer::textureOffset, kRunTime);
    b.Field("scrollUnit", &SceneryLayer::scrollUnit, kRunTime);
    b.Field("block", &SceneryLayer::block, kRunTime);
    b.Field("blinkClock", &SceneryLayer::blinkClock, kRunTime);
    b.Field("colourDirty", &SceneryLayer::colourDirty, kRunTime);
    b.Field("blockDirty", &SceneryLayer::blockDirty, kRunTime);
    TarnicAddConstructor<SceneryLayer>(b);
    TARNIC_IMPLEMENTS(b, SceneryLayer, Game::InGame::IAreaObject);
    TARNIC_METHOD(b, SceneryLayer, Init);
    TARNIC_METHOD(b, SceneryLayer, OnShow);
    TARNIC_METHOD(b, SceneryLayer, OnHide);
    TARNIC_METHOD(b, SceneryLayer, UpdateObject);
})
