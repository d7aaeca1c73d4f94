#include "Game/ui/common/FrameCorners.h"

#include <algorithm>

#include "Game/app/GameManager.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"

namespace Game::UI {

using VorlaEngine::Color;
using VorlaEngine::RectTransform;
using VorlaEngine::Vector3;

FrameCorners::Statics& FrameCorners::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void FrameCorners::StaticConstructor()
{
    Ref<Array<Vector3>> offsets = Array<Vector3>::New(kCornerCount);
    offsets[0] = Vector3(-68, 68, 0);
    offsets[1] = Vector3(68, 68, 0);
    offsets[2] = Vector3(-68, -68, 0);
    offsets[3] = Vector3(68, -68, 0);
    static_cast<Statics*>(StaticClass()->m_StaticFields)->FlyInOffsets = offsets;
}

FrameCorners::FrameCorners() : tintAmount(1), state(0), time(0), progress(0), ownsStatusBar(false) {}

void FrameCorners::Init()
{
    if (GameManager::GetSceneIndex() == kMenuScene) {
        GameManager::SetStatusBarParent(get_transform());
        GameManager::SetStatusBarLayer(kMenuFrontLayer);
        ownsStatusBar = true;
    }
    Ref<Array<Vector3>> offsets = GetStatics().FlyInOffsets;
    // More corners than offsets raise the index error below; fewer are fine.
    const int32_t count = corners->get_Length();
    cornerRects = Array<Ref<RectTransform>>::New(count);
    restPositions = Array<Vector3>::New(count);
    outPositions = Array<Vector3>::New(count);
    for (int32_t i = 0; i < count; ++i) {
        cornerRects[i] = corners[i]->get_rectTransform();
        restPositions[i] = cornerRects[i]->get_localPosition();
        outPositions[i] = restPositions[i] + offsets[i];
    }
    if (count > 0)
        tintAmount = 1 - corners[0]->get_color().r;
}

void FrameCorners::Exit()
{
    if (ownsStatusBar)
        GameManager::SetStatusBarParent(nullptr);
}

void FrameCorners::Update(float deltaTime)
{
    if (state != 1)
        return;
    time += deltaTime;
    if (time < kFlyTime) {
        SetProgress(Easing::OutQuad(1, 0, time / kFlyTime));
    } else {
        SetProgress(0);
        state = 0;
    }
}

void FrameCorners::Open(int32_t, bool immediate)
{
    time = 0;
    if (immediate) {
        state = 0;
        SetProgress(0);
    } else {
        state = 1;
        SetProgress(1);
    }
}

void FrameCorners::SetProgress(float value)
{
    progress = value;
    for (int32_t i = 0; i < cornerRects->get_Length(); ++i)
        cornerRects[i]->set_localPosition(restPositions[i] + (outPositions[i] - restPositions[i]) * value);
}

void FrameCorners::SetTint(float r, float g, float b, float a)
{
    const Color color = Color::Lerp(Color(1, 1, 1, 1), Color(r, g, b, a), tintAmount);
    for (int32_t i = 0; i < corners->get_Length(); ++i)
        corners[i]->set_color(color);
}

Color FrameCorners::GetColor()
{
    return corners[0]->get_color();
}

} // namespace Game::UI

using Game::UI::FrameCorners;
using Game::UI::IScenePart;

TARNIC_DEFINE_INTERFACE(Game::UI::IScenePart, "Game.UI", "IScenePart", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, IScenePart, Init);
    TARNIC_VIRTUAL_METHOD(b, IScenePart, Exit);
    TARNIC_VIRTUAL_METHOD(b, IScenePart, HideNow);
    TARNIC_VIRTUAL_METHOD(b, IScenePart, Update);
    TARNIC_VIRTUAL_METHOD(b, IScenePart, Open);
    TARNIC_VIRTUAL_METHOD(b, IScenePart, Close);
    TARNIC_VIRTUAL_METHOD(b, IScenePart, IsBusy);
})
TARNIC_DEFINE_CLASS(Game::UI::FrameCorners, "Game.UI", "FrameCorners", [](TarnicClassBuilder& b) {
    typedef FrameCorners::Statics S;
    TARNIC_IMPLEMENTS(b, FrameCorners, IScenePart);
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, FlyInOffsets);
    b.StaticConstructor(&FrameCorners::StaticConstructor);
    b.Field("corners", &FrameCorners::corners);
    b.Field("cornerRects", &FrameCorners::cornerRects, kTarnicFieldPrivate);
    b.Field("restPositions", &FrameCorners::restPositions, kTarnicFieldPrivate);
    b.Field("outPositions", &FrameCorners::outPositions, kTarnicFieldPrivate);
    b.Field("tintAmount", &FrameCorners::tintAmount, kTarnicFieldPrivate);
    b.Field("state", &FrameCorners::state, kTarnicFieldPrivate);
    b.Field("time", &FrameCorners::time, kTarnicFieldPrivate);
    b.Field("progress", &FrameCorners::progress, kTarnicFieldPrivate);
    b.Field("ownsStatusBar", &FrameCorners::ownsStatusBar, kTarnicFieldPrivate);
    TarnicAddConstructor<FrameCorners>(b);
    TARNIC_METHOD(b, FrameCorners, SetProgress);
    TARNIC_METHOD(b, FrameCorners, GetProgress);
    TARNIC_METHOD(b, FrameCorners, SetTint);
    TARNIC_METHOD(b, FrameCorners, GetColor);
})
