#include "Game/ui/title/TitleLogoRing.h"

#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::UI {

using VorlaEngine::Vector3;

TitleLogoRing::TitleLogoRing() : m_State(kIdle), m_Elapsed(0), m_Duration(0) {}

void TitleLogoRing::Init()
{
    m_Transform = get_transform();
    m_Transform->set_localScale(Vector3(0, 0, 0));
}

void TitleLogoRing::Play(float duration)
{
    m_State = kPopping;
    m_Duration = duration;
}

void TitleLogoRing::Update(float dt)
{
    if (m_State == kPopping) {
        m_Elapsed += dt;
        if (m_Elapsed < m_Duration) {
            const float s = Easing::OutBack(0, 1, m_Elapsed / m_Duration);
            m_Transform->set_localScale(Vector3(s, s, s));
        } else {
            m_Transform->set_localScale(Vector3(1, 1, 1));
            m_State = kShown;
        }
    }
    const float angle = kTurnDegreesPerSecond * dt;
    for (int32_t i = 0; i < m_Parts->get_Length(); ++i)
        m_Parts[i]->Rotate(Vector3(0, 0, i % 2 == 0 ? 1.0f : -1.0f), angle);
}

} // namespace Game::UI

using Game::UI::TitleLogoRing;

TARNIC_DEFINE_CLASS(Game::UI::TitleLogoRing, "Game.UI", "TitleLogoRing", [](TarnicClassBuilder& b) {
    b.Field("parts", &TitleLogoRing::m_Parts);
    b.Field("ownTransform", &TitleLogoRing::m_Transform, kTarnicFieldPrivate);
    b.Field("state", &TitleLogoRing::m_State, kTarnicFieldPrivate);
    b.Field("elapsed", &TitleLogoRing::m_Elapsed, kTarnicFieldPrivate);
    b.Field("popDuration", &TitleLogoRing::m_Duration, kTarnicFieldPrivate);
    TarnicAddConstructor<TitleLogoRing>(b);
    TARNIC_METHOD(b, TitleLogoRing, Init);
    TARNIC_METHOD(b, TitleLogoRing, Play);
    TARNIC_METHOD(b, TitleLogoRing, GetState);
})
