#include "Game/InGame/items/ScorePopup.h"

#include <cmath>

#include "Game/InGame/system/DirectionTable.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Game/framework/sprites/SpriteText.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Mathf;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

ScorePopup::ScorePopup()
{
    baseTextColor = Color(1, 1, 1, 1);
    textColor = baseTextColor;
    plateColor = baseTextColor;
}

void ScorePopup::OnInit()
{
    if (VorlaEngine::Object::op_Implicit(digits)) {
        digits->Init();
        glyphRenderers = digits->GetComponentsInChildren<VorlaEngine::Renderer>(true);
        baseTextColor = digits->GetColor();
    }
    if (!glyphRenderers)
        glyphRenderers = Array<Ref<VorlaEngine::Renderer>>::New(0);
    glyphCount = glyphRenderers->GetLength();
    m_UseWorldPosition = false;
}

void ScorePopup::OnActivate(int32_t)
{
    const DirectionTable::Statics& table = DirectionTable::GetStatics();
    target = table.fieldPoint;
    heading = table.back;
    finalValue = 0;
    shownValue = 0;
    speed = kStartSpeed;
    state = 0;
    large = false;
    plateColor = Color(1, 1, 1, 1);
    if (VorlaEngine::Object::op_Implicit(plate))
        plate->set_color(plateColor);
    textColor = baseTextColor;
    if (VorlaEngine::Object::op_Implicit(digits)) {
        digits->SetText(0);
        digits->SetColor(textColor);
    }
}

void ScorePopup::SetValue(int32_t points)
{
    const float v = static_cast<float>(points < kMaxShown ? points : kMaxShown);
    finalValue = v;
    startValue = v - std::fmod(v, kRolledPart);
    shownValue = startValue;
    if (v >= kLargeValue) {
        large = true;
        SetLocalScale(kLargeScale, kLargeScale, kLargeScale);
    }
}

bool ScorePopup::OnUpdate(int32_t listIndex, float dt)
{
    Fly(dt);
    const bool alive = StepNumber();
    for (int32_t i = 0; i < glyphCount; ++i) {
        if (VorlaEngine::Object::op_Implicit(glyphRenderers[i]))
            glyphRenderers[i]->set_sortingOrder(2 * listIndex);
    }
    if (VorlaEngine::Object::op_Implicit(plate))
        plate->set_sortingOrder(2 * listIndex + 1);
    return alive;
}

void ScorePopup::Fly(float dt)
{
    speed += dt * kAcceleration;
    Vector3 d;
    const float distance = MathUtil::DirectionTo(m_LocalPosition, target, d);
    if (distance > Vector3::kNormalizeThreshold) {
        const float angle = MathUtil::AngleBetween(heading, d);
        const float maxTurn = kTurnRate * dt;
        if (angle > maxTurn) {
            Vector3 axis = Vector3::Cross(heading, d);
            // Heading straight away from the target: turn about the field plane's normal.
            if (Vector3::Magnitude(axis) < Vector3::kNormalizeThreshold)
                axis = Vector3(0, 1, 0);
            heading = Quaternion::AngleAxis(maxTurn, axis) * heading;
        } else {
            heading = d;
        }
    }
    const Vector3 next = m_LocalPosition + heading * (speed * dt);
    SetPosition(next.x, next.y, next.z);
}

bool ScorePopup::StepNumber()
{
    for (;;) {
        float duration = 0;
        if (state == 0) {
            if (m_Age < kCountTime) {
                const float t = m_Age / kCountTime;
                shownValue = Easing::Linear(startValue, finalValue, t);
                if (large) {
                    const float s = Easing::Linear(kLargeScale, 1, t);
                    SetLocalScale(s, s, s);
                }
                ShowNumber();
                return true;
            }
            shownValue = finalValue;
            SetLocalScale(1, 1, 1);
            ShowNumber();
            duration = kCountTime;
        } else if (state == 1) {
            if (m_Age < kHoldTime)
                return true;
            duration = kHoldTime;
        } else {
            const float a = Easing::OutQuad(1, 0, Mathf::Clamp01(m_Age / kFadeTime));
            if (VorlaEngine::Object::op_Implicit(digits))
                digits->SetColor(Color(textColor.r, textColor.g, textColor.b, a));
            if (VorlaEngine::Object::op_Implicit(plate))
                plate->set_color(Color(plateColor.r, plateColor.g, plateColor.b, a));
            return m_Age < kFadeTime;
        }
        const float left = m_Age - duration;
        state += 1;
        m_Age = 0;
        if (left <= kCarryOver)
            return true;
        m_Age = left;
    }
}

void ScorePopup::ShowNumber()
{
    if (VorlaEngine::Object::op_Implicit(digits))
        digits->SetText(static_cast<int32_t>(shownValue));
}

} // namespace Game::InGame

using Game::InGame::ScorePopup;

TARNIC_DEFINE_CLASS(Game::InGame::ScorePopup, "Game.InGame", "ScorePopup", [](TarnicClassBuilder& b) {
    b.Field("digits", &ScorePopup::digits);
    b.Field("plate", &ScorePopup::plate);
    b.Field("glyphRenderers", &ScorePopup::glyphRenderers, kTarnicFieldPrivate);
    b.Field("glyphCount", &ScorePopup::glyphCount, kTarnicFieldPrivate);
    b.Field("baseTextColor", &ScorePopup::baseTextColor, kTarnicFieldPrivate);
    b.Field("state", &ScorePopup::state, kTarnicFieldPrivate);
    b.Field("target", &ScorePopup::target, kTarnicFieldPrivate);
    b.Field("heading", &ScorePopup::heading, kTarnicFieldPrivate);
    b.Field("speed", &ScorePopup::speed, kTarnicFieldPrivate);
    b.Field("shownValue", &ScorePopup::shownValue, kTarnicFieldPrivate);
    b.Field("startValue", &ScorePopup::startValue, kTarnicFieldPrivate);
    b.Field("finalValue", &ScorePopup::finalValue, kTarnicFieldPrivate);
    b.Field("large", &ScorePopup::large, kTarnicFieldPrivate);
    b.Field("textColor", &ScorePopup::textColor, kTarnicFieldPrivate);
    b.Field("plateColor", &ScorePopup::plateColor, kTarnicFieldPrivate);
    TarnicAddConstructor<ScorePopup>(b);
    TARNIC_VIRTUAL_METHOD(b, ScorePopup, OnInit);
    TARNIC_VIRTUAL_METHOD(b, ScorePopup, OnRelease);
    TARNIC_VIRTUAL_METHOD(b, ScorePopup, OnActivate);
    TARNIC_VIRTUAL_METHOD(b, ScorePopup, OnDeactivate);
    TARNIC_VIRTUAL_METHOD(b, ScorePopup, OnUpdate);
    TARNIC_METHOD(b, ScorePopup, SetValue);
})
