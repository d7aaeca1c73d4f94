#include "Game/framework/ui/UIGradient.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/Color32.h"
#include "Scripting/VorlaEngine/math/Mathf.h"

namespace Game {

using VorlaEngine::Color;
using VorlaEngine::UIVertex;

UIGradient::UIGradient()
    : m_TopColor(Color::get_white()), m_BottomColor(Color::get_white()), m_LeftColor(Color::get_white()),
      m_RightColor(Color::get_white())
{
    m_Vertices = TarnicNew<System::Collections::Generic::List<UIVertex>>();
}

void UIGradient::MarkDirty()
{
    // Through the graphic's virtual, so that a graphic's own override runs.
    if (VorlaEngine::Object::op_Implicit(get_graphic()))
        get_graphic()->SetVerticesDirty();
}

void UIGradient::set_topColor(Color value)
{
    m_TopColor = value;
    MarkDirty();
}

void UIGradient::set_bottomColor(Color value)
{
    m_BottomColor = value;
    MarkDirty();
}

void UIGradient::set_leftColor(Color value)
{
    m_LeftColor = value;
    MarkDirty();
}

void UIGradient::set_rightColor(Color value)
{
    m_RightColor = value;
    MarkDirty();
}

void UIGradient::set_verticalOffset(float value)
{
    if (value == m_VerticalOffset)
        return;
    m_VerticalOffset = VorlaEngine::Mathf::Clamp(value, -1.0f, 1.0f);
    MarkDirty();
}

void UIGradient::set_horizontalOffset(float value)
{
    if (value == m_HorizontalOffset)
        return;
    m_HorizontalOffset = VorlaEngine::Mathf::Clamp(value, -1.0f, 1.0f);
    MarkDirty();
}

void UIGradient::set_perCharacter(bool value)
{
    if (value == m_PerCharacter)
        return;
    m_PerCharacter = value;
    MarkDirty();
}

void UIGradient::ModifyMesh(Ref<VorlaEngine::UI::VertexHelper> helper)
{
    if (!IsActive())
        return;
    m_Vertices->Clear();
    helper->GetUIVertexStream(m_Vertices);
    ApplyColors(m_Vertices);
    helper->Clear();
    helper->AddUIVertexTriangleStream(m_Vertices);
}

void UIGradient::ApplyColors(Ref<System::Collections::Generic::List<UIVertex>> vertices)
{
    if (!IsActive() || vertices->get_Count() == 0)
        return;
    const int32_t count = vertices->get_Count();
    float minX = 0, minY = 0, width = 0, height = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (i == 0 || (m_PerCharacter && i % 6 == 0)) {
            const int32_t end = m_PerCharacter ? (i + 6 < count ? i + 6 : count) : count;
            float maxX = vertices->get_Item(i).position.x;
            float maxY = vertices->get_Item(i).position.y;
            minX = maxX;
            minY = maxY;
            for (int32_t j = i + 1; j < end; ++j) {
                const VorlaEngine::Vector3 p = vertices->get_Item(j).position;
                minX = p.x < minX ? p.x : minX;
                minY = p.y < minY ? p.y : minY;
                maxX = p.x > maxX ? p.x : maxX;
                maxY = p.y > maxY ? p.y : maxY;
            }
            width = maxX - minX;
            height = maxY - minY;
        }
        UIVertex v = vertices->get_Item(i);
        const Color c = VorlaEngine::Color32::op_Implicit(v.color);
        const float t = (height > 0 ? (v.position.y - minY) / height : 0.0f) + m_VerticalOffset;
        const float u = (width > 0 ? (v.position.x - minX) / width : 0.0f) + m_HorizontalOffset;
        const Color vertical = Color::Lerp(m_BottomColor, m_TopColor, t);
        const Color horizontal = Color::Lerp(m_LeftColor, m_RightColor, u);
        v.color = VorlaEngine::Color32::op_Implicit(Color::op_Multiply(Color::op_Multiply(c, vertical), horizontal));
        vertices->set_Item(i, v);
    }
}

} // namespace Game

using Game::UIGradient;

TARNIC_DEFINE_CLASS(Game::UIGradient, "Game", "UIGradient", [](TarnicClassBuilder& b) {
    b.Field("topColor", &UIGradient::m_TopColor, kTarnicFieldPrivate);
    b.Field("bottomColor", &UIGradient::m_BottomColor, kTarnicFieldPrivate);
    b.Field("leftColor", &UIGradient::m_LeftColor, kTarnicFieldPrivate);
    b.Field("rightColor", &UIGradient::m_RightColor, kTarnicFieldPrivate);
    b.Field("verticalOffset", &UIGradient::m_VerticalOffset, kTarnicFieldPrivate);
    b.Field("horizontalOffset", &UIGradient::m_HorizontalOffset, kTarnicFieldPrivate);
    b.Field("perCharacter", &UIGradient::m_PerCharacter, kTarnicFieldPrivate);
    b.Field("vertices", &UIGradient::m_Vertices, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    TARNIC_METHOD(b, UIGradient, get_topColor);
    TARNIC_METHOD(b, UIGradient, set_topColor);
    TARNIC_METHOD(b, UIGradient, get_bottomColor);
    TARNIC_METHOD(b, UIGradient, set_bottomColor);
    TARNIC_METHOD(b, UIGradient, get_leftColor);
    TARNIC_METHOD(b, UIGradient, set_leftColor);
    TARNIC_METHOD(b, UIGradient, get_rightColor);
    TARNIC_METHOD(b, UIGradient, set_rightColor);
    TARNIC_METHOD(b, UIGradient, get_verticalOffset);
    TARNIC_METHOD(b, UIGradient, set_verticalOffset);
    TARNIC_METHOD(b, UIGradient, get_horizontalOffset);
    TARNIC_METHOD(b, UIGradient, set_horizontalOffset);
    TARNIC_METHOD(b, UIGradient, get_perCharacter);
    TARNIC_METHOD(b, UIGradient, set_perCharacter);
    TARNIC_VIRTUAL_METHOD(b, UIGradient, ModifyMesh);
    TARNIC_METHOD(b, UIGradient, ApplyColors);
})
