#include "Game/framework/effects/CurveColorAnimator.h"

#include "Game/framework/effects/EffectShaderNames.h"
#include "Game/framework/effects/EffectTextureSettings.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Vector4.h"
#include "Scripting/VorlaEngine/rendering/Graphics.h"

namespace Game {

CurveColorAnimator::CurveColorAnimator()
{
    m_FlashColor = VorlaEngine::Color(1, 1, 1, 1);
    m_Duration = 0.25f;
}

void CurveColorAnimator::Init()
{
    m_ColorId = VorlaEngine::Shader::PropertyToID(tarnic_string_new("_Color"));
    m_CenterId = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kVorlaCenter));
    if (m_Material) {
        m_Material = TarnicNew<VorlaEngine::Material>(m_Material);
        m_Material->set_hideFlags(kEffectHideFlags);
    } else {
        CreateMaterial();
    }
    m_Timer = 0;
    set_enabled(false);
}

void CurveColorAnimator::WriteAlpha(float alpha)
{
    VorlaEngine::Color c = m_FlashColor;
    c.a = alpha;
    m_Material->SetColor(m_ColorId, c);
}

void CurveColorAnimator::Begin(VorlaEngine::Vector3 point)
{
    set_enabled(true);
    m_Timer = 0;
    m_Material->SetVector(m_CenterId, VorlaEngine::Vector4(point.x, point.y, point.z, 0));
    WriteAlpha(m_FlashColor.a);
}

void CurveColorAnimator::Update(float dt)
{
    if (!get_enabled())
        return;
    m_Timer += dt;
    if (m_Timer >= m_Duration) {
        Stop();
        return;
    }
    WriteAlpha(Easing::OutQuad(m_FlashColor.a, 0, m_Timer / m_Duration));
}

void CurveColorAnimator::Stop()
{
    m_Timer = 0;
    set_enabled(false);
}

void CurveColorAnimator::OnRenderImage(Ref<VorlaEngine::RenderTexture> source,
                                       Ref<VorlaEngine::RenderTexture> destination)
{
    VorlaEngine::Graphics::Blit(source, destination, m_Material, 0);
}

} // namespace Game

using Game::CurveColorAnimator;

TARNIC_DEFINE_CLASS(Game::CurveColorAnimator, "Game", "CurveColorAnimator", [](TarnicClassBuilder& b) {
    b.Field("flashColor", &CurveColorAnimator::m_FlashColor);
    b.Field("duration", &CurveColorAnimator::m_Duration);
    b.Field("timer", &CurveColorAnimator::m_Timer);
    b.Field("colorId", &CurveColorAnimator::m_ColorId);
    b.Field("centerId", &CurveColorAnimator::m_CenterId);
    TarnicAddConstructor<CurveColorAnimator>(b);
    TARNIC_METHOD(b, CurveColorAnimator, Init);
    TARNIC_METHOD(b, CurveColorAnimator, Begin);
    TARNIC_METHOD(b, CurveColorAnimator, Stop);
    TARNIC_METHOD(b, CurveColorAnimator, OnRenderImage);
})
