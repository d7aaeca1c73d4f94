#include "Game/ui/menu/StageTile.h"

#include <cmath>

#include "Game/app/GameManager.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/save/SaveData.h"
#include "Game/ui/common/IBlinkGroup.h"
#include "Game/ui/common/IPanelDecoration.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::UI {

using VorlaEngine::Color;
using VorlaEngine::Vector3;
using VorlaEngine::UI::Graphic;

StageTile::StageTile()
    : shift(10.0f), stage(1), unlocked(0), animating(false), time(0), scaleFrom(1, 1, 1), scaleTo(1, 1, 1),
      rest(0, 0, 0), offsetFrom(1, 1, 1), offsetTo(1, 1, 1), dimColor(1, 1, 1, 1), dimFrom(1), dimTo(1)
{
}

void StageTile::Init()
{
    tileTransform = get_transform();
    rest = tileTransform->get_localPosition();
    dimmer = unlockedPart->GetComponent<Graphic>();
    dimColor = dimmer->get_color();
    shaders = GetComponentsInChildren<IPanelDecoration>(true);
    for (int32_t i = 0; i < shaders->get_Length(); ++i)
        shaders[i]->Init(i * kQuarterTurn, stage * kQuarterTurn, kShaderAlpha - kShaderAlphaStep * i);
    tileBlink = GetComponentInChildren<IBlinkGroup>(false);
    if (tileBlink)
        tileBlink->Init();
    Refresh();
}

void StageTile::Refresh()
{
    Ref<SaveData> save = GameManager::GetSaveData();
    unlocked = stage == 1 || save->flags[stage - 1] ? 1 : 0;
    unlockedPart->SetActive(unlocked != 0);
    lockedPart->SetActive(unlocked == 0);
    Select(save->stage, true);
}

void StageTile::Select(int32_t selected, bool immediate)
{
    scaleFrom = tileTransform->get_localScale();
    offsetFrom = tileTransform->get_localPosition() - rest;
    dimFrom = dimTo;
    if (stage == selected) {
        offsetTo = Vector3(0, 0, 0);
        scaleTo = Vector3(1, 1, 1);
        dimTo = 0;
        if (tileBlink)
            tileBlink->StartBlink();
    } else {
        offsetTo = Vector3(stage > selected ? shift : -shift, 0, 0);
        scaleTo = Vector3(kOtherScale, kOtherScale, kOtherScale);
        dimTo = 1;
    }
    time = 0;
    animating = true;
    if (immediate) {
        tileTransform->set_localPosition(rest + offsetTo);
        tileTransform->set_localScale(scaleTo);
        SetDim(dimTo);
        animating = false;
    }
}

void StageTile::Update(float dt)
{
    if (animating) {
        time += dt;
        if (time < kMoveTime) {
            const float e = Easing::OutQuad(0, 1, time / kMoveTime);
            tileTransform->set_localScale(Easing::LerpVector3(scaleFrom, scaleTo, e));
            tileTransform->set_localPosition(rest + Easing::LerpVector3(offsetFrom, offsetTo, e));
            SetDim(Easing::Linear(dimFrom, dimTo, e));
        } else {
            tileTransform->set_localScale(scaleTo);
            tileTransform->set_localPosition(rest + offsetTo);
            SetDim(dimTo);
            animating = false;
        }
    }
    if (unlocked == 0) {
        Vector3 position = lockedPlate->get_localPosition();
        position.y = std::fmod(position.y - kPlateSpeed * dt, kPlateWrap);
        lockedPlate->set_localPosition(position);
        return;
    }
    for (int32_t i = 0; i < shaders->get_Length(); ++i)
        shaders[i]->Scroll(dt);
    if (tileBlink)
        tileBlink->Update(dt);
}

void StageTile::SetDim(float alpha)
{
    dimmer->set_color(Color(dimColor.r, dimColor.g, dimColor.b, alpha));
}

StageMarker::StageMarker() : shift(10.0f), stage(1), animating(false), time(0) {}

void StageMarker::Init()
{
    markerTransform = get_transform();
    rest = markerTransform->get_localPosition();
    Select(GameManager::GetSaveData()->stage, true);
}

void StageMarker::Select(int32_t selected, bool immediate)
{
    offsetFrom = markerTransform->get_localPosition() - rest;
    offsetTo = Vector3(stage + 0.5f > selected ? shift : -shift, 0, 0);
    time = 0;
    animating = true;
    if (immediate) {
        markerTransform->set_localPosition(rest + offsetTo);
        animating = false;
    }
}

void StageMarker::Update(float dt)
{
    if (!animating)
        return;
    time += dt;
    if (time < StageTile::kMoveTime) {
        const float e = Easing::OutQuad(0, 1, time / StageTile::kMoveTime);
        markerTransform->set_localPosition(rest + Easing::LerpVector3(offsetFrom, offsetTo, e));
        return;
    }
    markerTransform->set_localPosition(rest + offsetTo);
    animating = false;
}

} // namespace Game::UI

using Game::UI::StageMarker;
using Game::UI::StageTile;

TARNIC_DEFINE_CLASS(Game::UI::StageTile, "Game.UI", "StageTile", [](TarnicClassBuilder& b) {
    typedef StageTile C;
    b.Field("shift", &C::shift, kTarnicFieldPrivate);
    b.Field("stage", &C::stage);
    b.Field("unlockedPart", &C::unlockedPart);
    b.Field("lockedPart", &C::lockedPart);
    b.Field("lockedPlate", &C::lockedPlate);
    b.Field("dimmer", &C::dimmer, kTarnicFieldPrivate);
    b.Field("unlocked", &C::unlocked, kTarnicFieldPrivate);
    b.Field("animating", &C::animating, kTarnicFieldPrivate);
    b.Field("tileTransform", &C::tileTransform, kTarnicFieldPrivate);
    b.Field("time", &C::time, kTarnicFieldPrivate);
    b.Field("scaleFrom", &C::scaleFrom, kTarnicFieldPrivate);
    b.Field("scaleTo", &C::scaleTo, kTarnicFieldPrivate);
    b.Field("rest", &C::rest, kTarnicFieldPrivate);
    b.Field("offsetFrom", &C::offsetFrom, kTarnicFieldPrivate);
    b.Field("offsetTo", &C::offsetTo, kTarnicFieldPrivate);
    b.Field("dimColor", &C::dimColor, kTarnicFieldPrivate);
    b.Field("dimFrom", &C::dimFrom, kTarnicFieldPrivate);
    b.Field("dimTo", &C::dimTo, kTarnicFieldPrivate);
    b.Field("shaders", &C::shaders, kTarnicFieldPrivate);
    b.Field("tileBlink", &C::tileBlink, kTarnicFieldPrivate);
    TarnicAddConstructor<C>(b);
    TARNIC_METHOD(b, C, Init);
    TARNIC_METHOD(b, C, Refresh);
    TARNIC_METHOD(b, C, Select);
    TARNIC_METHOD(b, C, GetStage);
})

TARNIC_DEFINE_CLASS(Game::UI::StageMarker, "Game.UI", "StageMarker", [](TarnicClassBuilder& b) {
    typedef StageMarker C;
    b.Field("shift", &C::shift, kTarnicFieldPrivate);
    b.Field("stage", &C::stage);
    b.Field("animating", &C::animating, kTarnicFieldPrivate);
    b.Field("markerTransform", &C::markerTransform, kTarnicFieldPrivate);
    b.Field("time", &C::time, kTarnicFieldPrivate);
    b.Field("rest", &C::rest, kTarnicFieldPrivate);
    b.Field("offsetFrom", &C::offsetFrom, kTarnicFieldPrivate);
    b.Field("offsetTo", &C::offsetTo, kTarnicFieldPrivate);
    TarnicAddConstructor<C>(b);
    TARNIC_METHOD(b, C, Init);
    TARNIC_METHOD(b, C, Select);
})
