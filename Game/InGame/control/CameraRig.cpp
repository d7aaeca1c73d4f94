#include "Game/InGame/control/CameraRig.h"

#include <cmath>

#include "Game/InGame/control/BlitEffect.h"
#include "Game/framework/effects/PostEffectF.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"

namespace Game::InGame {

using VorlaEngine::Camera;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

namespace {

Ref<GameObject> Tagged(const char* tag)
{
    return GameObject::FindGameObjectWithTag(tarnic_string_new(tag));
}

} // namespace

CameraRig::Statics& CameraRig::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void CameraRig::ClearInstance()
{
    GetStatics().instance = nullptr;
}

void CameraRig::Setup()
{
    GetStatics().instance = this;
    Ref<GameObject> background = Tagged(kStageCameraTag);
    backgroundCamera = background->GetComponent<Camera>();
    backgroundCamera->set_eventMask(0);
    backgroundCamera->set_fieldOfView(kBackgroundFieldOfView);
    backgroundTransform = background->get_transform();
    backgroundExtra = background->GetComponent<PostEffectF>();

    Ref<GameObject> field = Tagged(kFieldCameraTag);
    fieldCamera = field->GetComponent<Camera>();
    fieldCamera->set_eventMask(0);
    fieldCamera->set_fieldOfView(kFieldFieldOfView);
    fieldTransform = field->get_transform();

    Ref<GameObject> effect = Tagged(kEffectCameraTag);
    effectCamera = effect->GetComponent<Camera>();
    effectCamera->set_eventMask(0);
    effectTransform = effect->get_transform();

    Ref<GameObject> composition = Tagged(kCompositeCameraTag);
    compositeCamera = composition->GetComponent<Camera>();
    compositeCamera->set_eventMask(0);

    stageRoot = Tagged(kStageRootTag)->get_transform();

    backgroundHeight = kBackgroundHeight;
    fieldHeight = kFieldHeight;
    backgroundTransform->set_localPosition(Vector3(0, backgroundHeight, 0));
    fieldTransform->set_localPosition(Vector3(0, fieldHeight, 0));
    fieldCamera->set_farClipPlane(std::ceil(fieldHeight) + 100);

    composite = composition->GetComponent<ScreenBlitter>();
}

} // namespace Game::InGame

using Game::InGame::CameraRig;

TARNIC_DEFINE_CLASS(Game::InGame::CameraRig, "Game.InGame", "CameraRig", [](TarnicClassBuilder& b) {
    typedef CameraRig::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, instance);
    TARNIC_FIELD(b, CameraRig, backgroundHeight);
    TARNIC_FIELD(b, CameraRig, fieldHeight);
    TARNIC_FIELD(b, CameraRig, backgroundCamera);
    TARNIC_FIELD(b, CameraRig, fieldCamera);
    TARNIC_FIELD(b, CameraRig, effectCamera);
    TARNIC_FIELD(b, CameraRig, compositeCamera);
    TARNIC_FIELD(b, CameraRig, backgroundExtra);
    TARNIC_FIELD(b, CameraRig, backgroundTransform);
    TARNIC_FIELD(b, CameraRig, fieldTransform);
    TARNIC_FIELD(b, CameraRig, effectTransform);
    TARNIC_FIELD(b, CameraRig, stageRoot);
    TARNIC_FIELD(b, CameraRig, composite);
    TarnicAddConstructor<CameraRig>(b);
    TARNIC_METHOD(b, CameraRig, Setup);
    TARNIC_METHOD(b, CameraRig, Refresh);
    TARNIC_METHOD(b, CameraRig, ClearInstance);
})
