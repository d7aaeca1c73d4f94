#include "Game/ui/common/CaptionPanel.h"

#include "Game/framework/math/Easing.h"
#include "Game/framework/ui/TypewriterText.h"
#include "Game/ui/common/MenuText.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"

namespace Game::UI {

using VorlaEngine::RectTransform;
using VorlaEngine::Vector2;

CaptionPanel::CaptionPanel()
    : bars(Array<Ref<RectTransform>>::New(2)), state(kClosed), time(0), barsWidth(0), barsHeight(0), secondWidth(0),
      secondHeight(0), barsFullWidth(0), secondFullWidth(0), line1Width(0), line2Width(0)
{
}

void CaptionPanel::Init()
{
    line1->Init();
    line1Width = line1->GetTextMetric();
    line2->Init();
    line2Width = line2->GetTextMetric();
    const Vector2 barSize = bars[0]->get_sizeDelta();
    barsWidth = barSize.x;
    barsHeight = barSize.y;
    barsFullWidth = barSize.x;
    const Vector2 secondSize = secondBar->get_sizeDelta();
    secondWidth = secondSize.x;
    secondHeight = secondSize.y;
    secondFullWidth = secondSize.x;
    line1Rect = line1->GetComponent<RectTransform>();
    line2Rect = line2->GetComponent<RectTransform>();
}

void CaptionPanel::Open(int32_t index1, int32_t index2, float delay)
{
    line1->SetText(MenuLanguageTextOrNone(index1));
    line1->Start(kTypeInterval, 0);
    line2->SetText(MenuLanguageTextOrNone(index2));
    SetSecondWidth(0);
    state = kBarsOpening;
    time = -delay;
}

void CaptionPanel::Close(float delay)
{
    state = kSecondClosing;
    time = -delay;
    line1->StartErase(kEraseInterval, 0);
    line2->StartErase(kEraseInterval, 0);
}

void CaptionPanel::Replace(Ref<TypewriterText> line, Ref<RectTransform> rect, float& lineWidth, int32_t index)
{
    if (index == 0) {
        line->SetTextImmediate(nullptr);
        return;
    }
    const float before = lineWidth;
    line->SetTextImmediate(MenuLanguageText(index));
    lineWidth = line->GetTextMetric();
    Vector2 position = rect->get_anchoredPosition();
    position.x += (before - lineWidth) * 0.5f;
    rect->set_anchoredPosition(position);
}

void CaptionPanel::ShowImmediate(int32_t index1, int32_t index2)
{
    Replace(line1, line1Rect, line1Width, index1);
    Replace(line2, line2Rect, line2Width, index2);
    SetBarsWidth(barsFullWidth);
    SetSecondWidth(secondFullWidth);
    state = kOpen;
}

void CaptionPanel::Retype(int32_t index1, int32_t index2)
{
    Replace(line1, line1Rect, line1Width, index1);
    Replace(line2, line2Rect, line2Width, index2);
    line1->SetText(nullptr);
    line1->Start(kTypeInterval, 0);
    line2->SetText(nullptr);
    line2->Start(kTypeInterval, 0);
    state = kOpen;
}

void CaptionPanel::Hide()
{
    line1->SetText(nullptr);
    line2->SetText(nullptr);
    SetBarsWidth(0);
    SetSecondWidth(0);
}

bool CaptionPanel::Update(float deltaTime)
{
    Animate(deltaTime, deltaTime);
    line1->Update(deltaTime);
    line2->Update(deltaTime);
    return state != kClosed;
}

void CaptionPanel::Animate(float deltaTime, float frameTime)
{
    if (state == kOpen || state == kClosed)
        return;
    time += deltaTime;
    if (time < 0)
        return;
    if (time < kBarStep) {
        const float t = time / kBarStep;
        switch (state) {
        case kBarsOpening:
            SetBarsWidth(Easing::OutQuad(0, barsFullWidth, t));
            break;
        case kSecondOpening:
            SetSecondWidth(Easing::OutQuad(0, secondFullWidth, t));
            break;
        case kSecondClosing:
            SetSecondWidth(Easing::OutQuad(secondFullWidth, 0, t));
            break;
        default:
            SetBarsWidth(Easing::OutQuad(barsFullWidth, 0, t));
            break;
        }
        return;
    }
    const float carry = time - kBarStep;
    time = 0;
    switch (state) {
    case kBarsOpening:
        SetBarsWidth(barsFullWidth);
        // Line 2 has typed for the remainder once this frame's typing step has run.
        line2->Start(kTypeInterval, frameTime - carry);
        state = kSecondOpening;
        break;
    case kSecondOpening:
        SetSecondWidth(secondFullWidth);
        state = kOpen;
        break;
    case kSecondClosing:
        SetSecondWidth(0);
        state = kBarsClosing;
        break;
    default:
        SetBarsWidth(0);
        state = kClosed;
        break;
    }
    if (carry > kCarryMinimum)
        Animate(carry, frameTime);
}

void CaptionPanel::SetBarsWidth(float value)
{
    barsWidth = value;
    for (int32_t i = 0; i < bars->get_Length(); ++i)
        bars[i]->set_sizeDelta(Vector2(barsWidth, barsHeight));
}

void CaptionPanel::SetSecondWidth(float value)
{
    secondWidth = value;
    secondBar->set_sizeDelta(Vector2(secondWidth, secondHeight));
}

} // namespace Game::UI

using Game::UI::CaptionPanel;

TARNIC_DEFINE_CLASS(Game::UI::CaptionPanel, "Game.UI", "CaptionPanel", [](TarnicClassBuilder& b) {
    b.Field("bars", &CaptionPanel::bars);
    b.Field("secondBar", &CaptionPanel::secondBar);
    b.Field("line1", &CaptionPanel::line1);
    b.Field("line2", &CaptionPanel::line2);
    b.Field("state", &CaptionPanel::state, kTarnicFieldPrivate);
    b.Field("time", &CaptionPanel::time, kTarnicFieldPrivate);
    b.Field("barsWidth", &CaptionPanel::barsWidth, kTarnicFieldPrivate);
    b.Field("barsHeight", &CaptionPanel::barsHeight, kTarnicFieldPrivate);
    b.Field("secondWidth", &CaptionPanel::secondWidth, kTarnicFieldPrivate);
    b.Field("secondHeight", &CaptionPanel::secondHeight, kTarnicFieldPrivate);
    b.Field("barsFullWidth", &CaptionPanel::barsFullWidth, kTarnicFieldPrivate);
    b.Field("secondFullWidth", &CaptionPanel::secondFullWidth, kTarnicFieldPrivate);
    b.Field("line1Rect", &CaptionPanel::line1Rect, kTarnicFieldPrivate);
    b.Field("line2Rect", &CaptionPanel::line2Rect, kTarnicFieldPrivate);
    b.Field("line1Width", &CaptionPanel::line1Width, kTarnicFieldPrivate);
    b.Field("line2Width", &CaptionPanel::line2Width, kTarnicFieldPrivate);
    TarnicAddConstructor<CaptionPanel>(b);
    TARNIC_METHOD(b, CaptionPanel, Init);
    TARNIC_METHOD(b, CaptionPanel, Open);
    TARNIC_METHOD(b, CaptionPanel, Close);
    TARNIC_METHOD(b, CaptionPanel, ShowImmediate);
    TARNIC_METHOD(b, CaptionPanel, Retype);
    TARNIC_METHOD(b, CaptionPanel, Hide);
    TARNIC_METHOD(b, CaptionPanel, IsOpen);
    TARNIC_METHOD(b, CaptionPanel, IsAnimating);
})
