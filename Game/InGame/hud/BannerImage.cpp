#include "Game/InGame/hud/BannerImage.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/graphics/VertexHelper.h"
#include "Scripting/VorlaEngine/math/Mathf.h"

namespace Game::InGame {

using VorlaEngine::Color32;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

BannerImage::BannerImage() : m_FillAmount(1.0f), m_FillOrigin(0) {}

void BannerImage::set_fillAmount(float value)
{
    value = VorlaEngine::Mathf::Clamp01(value);
    if (value == m_FillAmount)
        return;
    m_FillAmount = value;
    SetVerticesDirty();
}

void BannerImage::set_fillOrigin(int32_t value)
{
    if (value == m_FillOrigin)
        return;
    m_FillOrigin = value;
    SetVerticesDirty();
}

void BannerImage::OnPopulateMesh(Ref<VorlaEngine::UI::VertexHelper> helper)
{
    helper->Clear();
    if (m_FillAmount <= 0.0f)
        return;
    const VorlaEngine::Rect r = GetPixelAdjustedRect();
    const float width = r.width * m_FillAmount;
    float x0 = r.x;
    float x1 = r.x + width;
    float u0 = 0.0f;
    float u1 = m_FillAmount;
    if (m_FillOrigin == 1) {
        x0 = r.x + r.width - width;
        x1 = r.x + r.width;
        u0 = 1.0f - m_FillAmount;
        u1 = 1.0f;
    }
    const float y0 = r.y, y1 = r.y + r.height;
    const Color32 c = Color32::op_Implicit(get_color());
    helper->AddVert(Vector3(x0, y0, 0.0f), c, Vector2(u0, 0.0f));
    helper->AddVert(Vector3(x0, y1, 0.0f), c, Vector2(u0, 1.0f));
    helper->AddVert(Vector3(x1, y1, 0.0f), c, Vector2(u1, 1.0f));
    helper->AddVert(Vector3(x1, y0, 0.0f), c, Vector2(u1, 0.0f));
    helper->AddTriangle(0, 1, 2);
    helper->AddTriangle(2, 3, 0);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::BannerImage, "Game.InGame", "BannerImage", [](TarnicClassBuilder& b) {
    using C = Game::InGame::BannerImage;
    TarnicAddConstructor<C>(b);
    b.Field("m_FillAmount", &C::m_FillAmount);
    b.Field("m_FillOrigin", &C::m_FillOrigin);
    TARNIC_METHOD(b, C, get_fillAmount);
    TARNIC_METHOD(b, C, set_fillAmount);
    TARNIC_METHOD(b, C, get_fillOrigin);
    TARNIC_METHOD(b, C, set_fillOrigin);
    TARNIC_VIRTUAL_METHOD(b, C, OnPopulateMesh);
})
