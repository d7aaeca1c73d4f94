#include "Game/InGame/player/GunMount.h"

#include <cmath>
#include <string>

#include "Game/InGame/player/ShotEmitter.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Transform;
using VorlaEngine::Vector3;

namespace {

constexpr float kDegToRad = 0.017453292f;

float Wrap360(float degrees)
{
    return std::fmod(degrees, 360.0f);
}

} // namespace

GunMount::GunMount()
{
    radius = 1.0f;
    tilt = 20.0f;
    wobble = 1.0f;
    wobbleSpeed = 1.0f;
}

void GunMount::Setup(Ref<System::Object> owner)
{
    mountTransform = get_transform();
    emitters = GetComponentsInChildren<ShotEmitter>(false);
    emitterCount = emitters ? emitters->GetLength() : 0;
    childCount = mountTransform->get_childCount();
    children = Array<Ref<Transform>>::New(childCount);
    const float r = radius + wobble * std::sin(wobblePhase * kDegToRad);
    for (int32_t i = 0; i < childCount; ++i) {
        Ref<Transform> child = mountTransform->GetChild(i);
        children[i] = child;
        const Quaternion q = Quaternion::AngleAxis(360.0f * i / childCount, Vector3(0, 1, 0));
        child->set_localRotation(q);
        child->set_localPosition(q * Vector3(0, r, 0));
    }
    if (emitterCount == 0) {
        const std::string message = "GunMount: no active shot emitter under " + tarnic_string_to_utf8(get_name().Get());
        VorlaEngine::Debug::LogError(tarnic_string_new(message.c_str()), get_gameObject());
        return;
    }
    for (int32_t i = 0; i < emitterCount; ++i)
        emitters[i]->Setup(owner);
    baseSortingOrder = emitters[0]->get_SortingOrder();
}

void GunMount::Show()
{
    for (int32_t i = 0; i < emitterCount; ++i)
        emitters[i]->Show();
}

void GunMount::Hide()
{
    for (int32_t i = 0; i < emitterCount; ++i)
        emitters[i]->Hide();
}

void GunMount::Update(float dt)
{
    if (emitterCount == 0)
        return;
    switch (mode) {
    case 0:
    case 1:
        Rotate(dt);
        break;
    case 3:
        mode = 2;
        break;
    case 4:
        if (firingMode == 1) {
            for (int32_t i = 0; i < emitterCount; ++i)
                emitters[i]->Trigger(dt);
            mode = 1;
        } else {
            mode = 0;
        }
        break;
    default:
        break;
    }
    for (int32_t i = 0; i < emitterCount; ++i) {
        emitters[i]->Fire(dt);
        emitters[i]->set_SortingOrder(baseSortingOrder - 4);
    }
}

void GunMount::SetFiring(int32_t value)
{
    if (value == firingMode)
        return;
    firingMode = value;
    for (int32_t i = 0; i < emitterCount; ++i)
        emitters[i]->Stop();
    if (value == 2) {
        mode = 3;
    } else {
        ringAngle = 0;
        mode = 4;
    }
}

void GunMount::AimAlong(float x, float y, float z)
{
    aiming = false;
    get_transform()->set_localRotation(Quaternion::FromToRotation(Vector3(0, 1, 0), Vector3(x, y, z)));
}

void GunMount::SetTarget(Ref<Transform> transform)
{
    aiming = static_cast<bool>(transform);
    target = transform;
}

void GunMount::Rotate(float dt)
{
    ringAngle = Wrap360(ringAngle + spinSpeed * dt);
    wobblePhase = Wrap360(wobblePhase + wobbleSpeed * dt);
    if (aiming && target) {
        const Vector3 d = target->get_position() - mountTransform->get_position();
        mountTransform->set_localRotation(Quaternion::FromToRotation(Vector3(0, 1, 0), d));
    }
    const float r = radius + wobble * std::sin(wobblePhase * kDegToRad);
    for (int32_t i = 0; i < childCount; ++i) {
        const float e = 360.0f * i / childCount + ringAngle;
        const Quaternion q = Quaternion::AngleAxis(e, Vector3(0, 0, 1));
        Ref<Transform> child = children[i];
        child->set_localRotation(q);
        const Vector3 p = q * Vector3(0, r, 0);
        child->set_localPosition(Vector3(p.x, p.y, p.z + r * std::tan(tilt * std::cos(e * kDegToRad) * kDegToRad)));
    }
}

} // namespace Game::InGame

using Game::InGame::GunMount;

TARNIC_DEFINE_CLASS(Game::InGame::GunMount, "Game.InGame", "GunMount", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, GunMount, Game::InGame::IPlayerGun);
    b.Field("spinSpeed", &GunMount::spinSpeed);
    b.Field("radius", &GunMount::radius);
    b.Field("tilt", &GunMount::tilt);
    b.Field("wobble", &GunMount::wobble);
    b.Field("wobbleSpeed", &GunMount::wobbleSpeed);
    b.Field("aiming", &GunMount::aiming);
    b.Field("target", &GunMount::target);
    b.Field("emitters", &GunMount::emitters);
    b.Field("emitterCount", &GunMount::emitterCount);
    b.Field("mountTransform", &GunMount::mountTransform);
    b.Field("ringAngle", &GunMount::ringAngle);
    b.Field("mode", &GunMount::mode);
    b.Field("firingMode", &GunMount::firingMode);
    b.Field("childCount", &GunMount::childCount);
    b.Field("children", &GunMount::children);
    b.Field("wobblePhase", &GunMount::wobblePhase);
    b.Field("baseSortingOrder", &GunMount::baseSortingOrder);
    TarnicAddConstructor<GunMount>(b);
    TARNIC_METHOD(b, GunMount, Setup);
    TARNIC_METHOD(b, GunMount, Show);
    TARNIC_METHOD(b, GunMount, Hide);
    // Update(dt) is reached through the gun interface only: a behaviour's own method of that
    // name would be taken for the engine's per-frame message.
    TARNIC_METHOD(b, GunMount, SetFiring);
    TARNIC_METHOD(b, GunMount, get_FiringMode);
    TARNIC_METHOD(b, GunMount, AimAlong);
    TARNIC_METHOD(b, GunMount, SetTarget);
})

TARNIC_DEFINE_INTERFACE(Game::InGame::IPlayerGun, "Game.InGame", "IPlayerGun", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Game::InGame::IPlayerGun, Setup);
    TARNIC_METHOD(b, Game::InGame::IPlayerGun, Show);
    TARNIC_METHOD(b, Game::InGame::IPlayerGun, Hide);
    TARNIC_METHOD(b, Game::InGame::IPlayerGun, Update);
    TARNIC_METHOD(b, Game::InGame::IPlayerGun, SetFiring);
})
