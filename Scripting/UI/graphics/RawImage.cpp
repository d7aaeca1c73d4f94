#include "Scripting/UI/graphics/RawImage.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/Attributes.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/rendering/Material.h"

namespace VorlaEngine::UI {

RawImage::RawImage() : m_UVRect(0.0f, 0.0f, 1.0f, 1.0f)
{
    set_legacyMeshGeneration(false);
}

void RawImage::set_texture(Ref<Texture> value)
{
    if (Object::op_Equality(m_Texture, value))
        return;
    m_Texture = value;
    SetVerticesDirty();
    SetMaterialDirty();
}

void RawImage::set_uvRect(Rect value)
{
    if (Rect::op_Equality(m_UVRect, value))
        return;
    m_UVRect = value;
    SetVerticesDirty();
}

Ref<Texture> RawImage::get_mainTexture()
{
    if (Object::op_Implicit(m_Texture))
        return m_Texture;
    Ref<Material> material = get_material();
    if (Object::op_Implicit(material)) {
        Ref<Texture> texture = material->get_mainTexture();
        if (Object::op_Implicit(texture))
            return texture;
    }
    return Graphic::get_mainTexture();
}

void RawImage::SetNativeSize()
{
    Ref<Texture> texture = get_mainTexture();
    if (!Object::op_Implicit(texture))
        return;
    const int32_t w = Mathf::RoundToInt(static_cast<float>(texture->get_width()) * m_UVRect.width);
    const int32_t h = Mathf::RoundToInt(static_cast<float>(texture->get_height()) * m_UVRect.height);
    Ref<RectTransform> transform = get_rectTransform();
    transform->set_anchorMax(transform->get_anchorMin());
    transform->set_sizeDelta(Vector2(static_cast<float>(w), static_cast<float>(h)));
}

void RawImage::OnPopulateMesh(Ref<VertexHelper> helper)
{
    Ref<Texture> texture = get_mainTexture();
    helper->Clear();
    if (!Object::op_Implicit(texture))
        return;
    const Rect r = GetPixelAdjustedRect();
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    const Vector2 texel = texture->get_texelSize();
    const float sx = static_cast<float>(texture->get_width()) * texel.x;
    const float sy = static_cast<float>(texture->get_height()) * texel.y;
    const Color32 c = Color32::op_Implicit(get_color());
    const Rect uv = m_UVRect;
    helper->AddVert(Vector3(x0, y0, 0.0f), c, Vector2(uv.get_xMin() * sx, uv.get_yMin() * sy));
    helper->AddVert(Vector3(x0, y1, 0.0f), c, Vector2(uv.get_xMin() * sx, uv.get_yMax() * sy));
    helper->AddVert(Vector3(x1, y1, 0.0f), c, Vector2(uv.get_xMax() * sx, uv.get_yMax() * sy));
    helper->AddVert(Vector3(x1, y0, 0.0f), c, Vector2(uv.get_xMax() * sx, uv.get_yMin() * sy));
    helper->AddTriangle(0, 1, 2);
    helper->AddTriangle(2, 3, 0);
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::RawImage;

TARNIC_DEFINE_CLASS(VorlaEngine::UI::RawImage, "VorlaEngine.UI", "RawImage", [](TarnicClassBuilder& b) {
    b.Field("m_Texture", &RawImage::m_Texture);
    b.FieldAttribute(
        "m_Texture", &VorlaEngine::Serialization::FormerlySerializedAsAttribute::StaticClass, []() -> TarnicObject* {
            return TarnicNew<VorlaEngine::Serialization::FormerlySerializedAsAttribute>(tarnic_string_new("m_Tex"));
        });
    b.Field("m_UVRect", &RawImage::m_UVRect);
    TARNIC_METHOD(b, RawImage, get_texture);
    TARNIC_METHOD(b, RawImage, set_texture);
    TARNIC_METHOD(b, RawImage, get_uvRect);
    TARNIC_METHOD(b, RawImage, set_uvRect);
    TARNIC_VIRTUAL_METHOD(b, RawImage, get_mainTexture);
    TARNIC_VIRTUAL_METHOD(b, RawImage, SetNativeSize);
    b.VirtualMethod<static_cast<void (RawImage::*)(Ref<VorlaEngine::UI::VertexHelper>)>(&RawImage::OnPopulateMesh)>(
        "OnPopulateMesh");
})
