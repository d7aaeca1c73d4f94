#include "Scripting/UI/graphics/Image.h"

#include <cmath>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/core/SetPropertyUtility.h"
#include "Scripting/VorlaEngine/Attributes.h"
#include "Scripting/VorlaEngine/VorlaException.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"
#include "Scripting/VorlaEngine/ui/RectTransformUtility.h"

namespace VorlaEngine::UI {

namespace {

// The border scaled so that, on an axis the rect is shorter than the two borders together,
// both borders of that axis shrink by one ratio.
Vector4 GetAdjustedBorders(Vector4 border, Rect rect)
{
    float b[4] = {border.x, border.y, border.z, border.w};
    const float size[2] = {rect.width, rect.height};
    for (int axis = 0; axis < 2; ++axis) {
        const float combined = b[axis] + b[axis + 2];
        if (combined != 0.0f && size[axis] < combined) {
            const float ratio = size[axis] / combined;
            b[axis] *= ratio;
            b[axis + 2] *= ratio;
        }
    }
    return Vector4(b[0], b[1], b[2], b[3]);
}

// Tiles along a span: whole ones and the clipped last one.
double TileCount(float span, float tile)
{
    if (!(span > 0.0f))
        return 0.0;
    return std::ceil(static_cast<double>(span) / static_cast<double>(tile)) + 1.0;
}

} // namespace

Image::Image()
    : m_Type(ImageType::Simple), m_PreserveAspect(false), m_FillCenter(true), m_FillMethod(FillMethod::Radial360),
      m_FillAmount(1.0f), m_FillClockwise(true), m_FillOrigin(0), m_AlphaHitTestMinimumThreshold(0.0f),
      m_TileWarningLogged(false)
{
    set_legacyMeshGeneration(false);
}

Image::Statics& Image::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void Image::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.s_ETC1DefaultMaterial = nullptr;
    s.s_VertScratch = Array<Vector2>::New(4);
    s.s_UVScratch = Array<Vector2>::New(4);
    s.s_Xy = Array<Vector3>::New(4);
    s.s_Uv = Array<Vector3>::New(4);
}

void Image::set_sprite(Ref<Sprite> value)
{
    if (SetPropertyUtility::SetClass(m_Sprite, value))
        SetAllDirty();
}

void Image::set_overrideSprite(Ref<Sprite> value)
{
    if (SetPropertyUtility::SetClass(m_OverrideSprite, value))
        SetAllDirty();
}

Ref<Sprite> Image::get_activeSprite()
{
    return Object::op_Inequality(m_OverrideSprite, nullptr) ? m_OverrideSprite : m_Sprite;
}

#define VORLA_IMAGE_SETTER(Setter, Type, Field)                                                                        \
    void Image::Setter(Type value)                                                                                     \
    {                                                                                                                  \
        if (SetPropertyUtility::SetStruct(Field, value))                                                               \
            SetVerticesDirty();                                                                                        \
    }
VORLA_IMAGE_SETTER(set_type, ImageType, m_Type)
VORLA_IMAGE_SETTER(set_preserveAspect, bool, m_PreserveAspect)
VORLA_IMAGE_SETTER(set_fillCenter, bool, m_FillCenter)
VORLA_IMAGE_SETTER(set_fillClockwise, bool, m_FillClockwise)
VORLA_IMAGE_SETTER(set_fillOrigin, int32_t, m_FillOrigin)
#undef VORLA_IMAGE_SETTER

void Image::set_fillMethod(FillMethod value)
{
    if (SetPropertyUtility::SetStruct(m_FillMethod, value)) {
        SetVerticesDirty();
        m_FillOrigin = 0;
    }
}

void Image::set_fillAmount(float value)
{
    if (SetPropertyUtility::SetStruct(m_FillAmount, Mathf::Clamp01(value)))
        SetVerticesDirty();
}

Ref<Material> Image::get_defaultETC1GraphicMaterial()
{
    Statics& statics = GetStatics();
    if (!Object::op_Implicit(statics.s_ETC1DefaultMaterial))
        statics.s_ETC1DefaultMaterial = Canvas::GetETC1SupportedCanvasMaterial();
    return statics.s_ETC1DefaultMaterial;
}

Ref<Texture> Image::get_mainTexture()
{
    Ref<Sprite> sprite = get_activeSprite();
    if (Object::op_Implicit(sprite))
        return sprite->get_texture();
    Ref<Material> material = get_material();
    if (Object::op_Implicit(material)) {
        Ref<Texture> texture = material->get_mainTexture();
        if (Object::op_Implicit(texture))
            return texture;
    }
    return Graphic::get_mainTexture();
}

bool Image::get_hasBorder()
{
    Ref<Sprite> sprite = get_activeSprite();
    return Object::op_Implicit(sprite) && sprite->get_border().get_sqrMagnitude() > 0.0f;
}

float Image::get_pixelsPerUnit()
{
    float spritePixelsPerUnit = 100.0f;
    Ref<Sprite> sprite = get_activeSprite();
    if (Object::op_Implicit(sprite))
        spritePixelsPerUnit = sprite->get_pixelsPerUnit();
    float referencePixelsPerUnit = 100.0f;
    Ref<Canvas> canvas = get_canvas();
    if (Object::op_Implicit(canvas))
        referencePixelsPerUnit = canvas->get_referencePixelsPerUnit();
    return spritePixelsPerUnit / referencePixelsPerUnit;
}

Ref<Material> Image::get_material()
{
    if (Object::op_Inequality(m_Material, nullptr))
        return m_Material;
    Ref<Sprite> sprite = get_activeSprite();
    if (Object::op_Implicit(sprite) && Object::op_Inequality(sprite->get_associatedAlphaSplitTexture(), nullptr))
        return get_defaultETC1GraphicMaterial();
    return get_defaultMaterial();
}

void Image::SetNativeSize()
{
    Ref<Sprite> sprite = get_activeSprite();
    if (!Object::op_Implicit(sprite))
        return;
    const Rect rect = sprite->get_rect();
    const float w = rect.width / get_pixelsPerUnit();
    const float h = rect.height / get_pixelsPerUnit();
    Ref<RectTransform> transform = get_rectTransform();
    transform->set_anchorMax(transform->get_anchorMin());
    transform->set_sizeDelta(Vector2(w, h));
    SetAllDirty();
}

void Image::UpdateMaterial()
{
    MaskableGraphic::UpdateMaterial();
    Ref<CanvasRenderer> renderer = get_canvasRenderer();
    if (!Object::op_Implicit(renderer))
        return;
    Ref<Sprite> sprite = get_activeSprite();
    if (!Object::op_Implicit(sprite)) {
        renderer->SetAlphaTexture(nullptr);
        return;
    }
    Ref<Texture2D> alpha = sprite->get_associatedAlphaSplitTexture();
    if (Object::op_Inequality(alpha, nullptr))
        renderer->SetAlphaTexture(alpha);
}

void Image::OnPopulateMesh(Ref<VertexHelper> helper)
{
    if (!Object::op_Implicit(get_activeSprite())) {
        MaskableGraphic::OnPopulateMesh(helper);
        return;
    }
    switch (m_Type) {
    case ImageType::Simple:
        GenerateSimpleSprite(helper, m_PreserveAspect);
        return;
    case ImageType::Sliced:
        GenerateSlicedSprite(helper);
        return;
    case ImageType::Tiled:
        GenerateTiledSprite(helper);
        return;
    case ImageType::Filled:
        GenerateFilledSprite(helper, m_PreserveAspect);
        return;
    }
    // A stored type outside the four draws nothing.
    helper->Clear();
}

void Image::OnAfterDeserialize()
{
    if (m_FillOrigin < 0)
        m_FillOrigin = 0;
    else if ((m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical) && m_FillOrigin > 1)
        m_FillOrigin = 0;
    else if (m_FillOrigin > 3)
        m_FillOrigin = 0;
    m_FillAmount = Mathf::Clamp01(m_FillAmount);
}

void Image::AddQuad(Ref<VertexHelper> helper, Vector2 posMin, Vector2 posMax, Vector2 uvMin, Vector2 uvMax)
{
    const int32_t start = helper->get_vertexCount();
    const Color32 color = Color32::op_Implicit(get_color());
    helper->AddVert(Vector3(posMin.x, posMin.y, 0.0f), color, Vector2(uvMin.x, uvMin.y));
    helper->AddVert(Vector3(posMin.x, posMax.y, 0.0f), color, Vector2(uvMin.x, uvMax.y));
    helper->AddVert(Vector3(posMax.x, posMax.y, 0.0f), color, Vector2(uvMax.x, uvMax.y));
    helper->AddVert(Vector3(posMax.x, posMin.y, 0.0f), color, Vector2(uvMax.x, uvMin.y));
    helper->AddTriangle(start, start + 1, start + 2);
    helper->AddTriangle(start + 2, start + 3, start);
}

void Image::AddQuad(Ref<VertexHelper> helper, Ref<Array<Vector3>> xy, Ref<Array<Vector3>> uv)
{
    const int32_t start = helper->get_vertexCount();
    const Color32 color = Color32::op_Implicit(get_color());
    for (int32_t i = 0; i < 4; ++i)
        helper->AddVert(xy[i], color, Vector2(uv[i].x, uv[i].y));
    helper->AddTriangle(start, start + 1, start + 2);
    helper->AddTriangle(start + 2, start + 3, start);
}

Vector4 Image::GetDrawingDimensions(bool preserveAspect)
{
    Ref<Sprite> sprite = get_activeSprite();
    const bool has = Object::op_Implicit(sprite);
    const Vector4 padding = has ? Sprites::DataUtility::GetPadding(sprite) : Vector4::get_zero();
    const Vector2 size = has ? sprite->get_rect().get_size() : Vector2::get_zero();
    Rect r = GetPixelAdjustedRect();
    const float spriteW = static_cast<float>(Mathf::RoundToInt(size.x));
    const float spriteH = static_cast<float>(Mathf::RoundToInt(size.y));
    const Vector4 v(padding.x / spriteW, padding.y / spriteH, (spriteW - padding.z) / spriteW,
                    (spriteH - padding.w) / spriteH);
    if (preserveAspect && size.get_sqrMagnitude() > 0.0f) {
        const float spriteRatio = size.x / size.y;
        const float rectRatio = r.width / r.height;
        const Vector2 pivot = get_rectTransform()->get_pivot();
        if (spriteRatio > rectRatio) {
            const float oldHeight = r.height;
            r.height = r.width * (1.0f / spriteRatio);
            r.y += (oldHeight - r.height) * pivot.y;
        } else {
            const float oldWidth = r.width;
            r.width = r.height * spriteRatio;
            r.x += (oldWidth - r.width) * pivot.x;
        }
    }
    return Vector4(r.x + r.width * v.x, r.y + r.height * v.y, r.x + r.width * v.z, r.y + r.height * v.w);
}

void Image::GenerateSimpleSprite(Ref<VertexHelper> helper, bool preserveAspect)
{
    const Vector4 v = GetDrawingDimensions(preserveAspect);
    Ref<Sprite> sprite = get_activeSprite();
    const Vector4 uv = Object::op_Implicit(sprite) ? Sprites::DataUtility::GetOuterUV(sprite) : Vector4::get_zero();
    helper->Clear();
    AddQuad(helper, Vector2(v.x, v.y), Vector2(v.z, v.w), Vector2(uv.x, uv.y), Vector2(uv.z, uv.w));
}

void Image::GenerateSlicedSprite(Ref<VertexHelper> helper)
{
    if (!get_hasBorder()) {
        GenerateSimpleSprite(helper, false);
        return;
    }
    Ref<Sprite> sprite = get_activeSprite();
    const Vector4 outer = Sprites::DataUtility::GetOuterUV(sprite);
    const Vector4 inner = Sprites::DataUtility::GetInnerUV(sprite);
    const float ppu = get_pixelsPerUnit();
    const Vector4 padding = Vector4::op_Division(Sprites::DataUtility::GetPadding(sprite), ppu);
    const Rect rect = GetPixelAdjustedRect();
    const Vector4 border = GetAdjustedBorders(Vector4::op_Division(sprite->get_border(), ppu), rect);

    Statics& s = GetStatics();
    Ref<Array<Vector2>> p = s.s_VertScratch;
    Ref<Array<Vector2>> u = s.s_UVScratch;
    p[0] = Vector2(padding.x, padding.y);
    p[3] = Vector2(rect.width - padding.z, rect.height - padding.w);
    p[1] = Vector2(border.x, border.y);
    p[2] = Vector2(rect.width - border.z, rect.height - border.w);
    for (int32_t i = 0; i < 4; ++i) {
        p[i].x += rect.x;
        p[i].y += rect.y;
    }
    u[0] = Vector2(outer.x, outer.y);
    u[1] = Vector2(inner.x, inner.y);
    u[2] = Vector2(inner.z, inner.w);
    u[3] = Vector2(outer.z, outer.w);

    helper->Clear();
    for (int32_t x = 0; x < 3; ++x) {
        for (int32_t y = 0; y < 3; ++y) {
            if (!m_FillCenter && x == 1 && y == 1)
                continue;
            AddQuad(helper, Vector2(p[x].x, p[y].y), Vector2(p[x + 1].x, p[y + 1].y), Vector2(u[x].x, u[y].y),
                    Vector2(u[x + 1].x, u[y + 1].y));
        }
    }
}

void Image::GenerateTiledSprite(Ref<VertexHelper> helper)
{
    Ref<Sprite> sprite = get_activeSprite();
    const bool has = Object::op_Implicit(sprite);
    const Vector4 outer = has ? Sprites::DataUtility::GetOuterUV(sprite) : Vector4::get_zero();
    const Vector4 inner = has ? Sprites::DataUtility::GetInnerUV(sprite) : Vector4::get_zero();
    Vector4 border = has ? sprite->get_border() : Vector4::get_zero();
    const Vector2 spriteSize = has ? sprite->get_rect().get_size() : Vector2(100.0f, 100.0f);

    const Rect rect = GetPixelAdjustedRect();
    const float ppu = get_pixelsPerUnit();
    float tileWidth = (spriteSize.x - border.x - border.z) / ppu;
    float tileHeight = (spriteSize.y - border.y - border.w) / ppu;
    border = GetAdjustedBorders(Vector4::op_Division(border, ppu), rect);

    const Vector2 uvMin(inner.x, inner.y);
    const Vector2 uvMax(inner.z, inner.w);
    const float xMin = border.x, xMax = rect.width - border.z;
    const float yMin = border.y, yMax = rect.height - border.w;
    helper->Clear();
    if (!std::isfinite(xMax - xMin) || !std::isfinite(yMax - yMin) || !std::isfinite(rect.x) || !std::isfinite(rect.y))
        return;
    if (!(tileWidth > 0.0f))
        tileWidth = xMax - xMin;
    if (!(tileHeight > 0.0f))
        tileHeight = yMax - yMin;

    // Tiny tiles would run past the helper's vertex limit (and without bound): enlarge them.
    const bool border2 = get_hasBorder();
    for (int32_t round = 0; round < 64; ++round) {
        const double columns = TileCount(xMax - xMin, tileWidth), rows = TileCount(yMax - yMin, tileHeight);
        const double quads = (m_FillCenter ? columns * rows : 0.0) + (border2 ? 2.0 * (columns + rows) + 4.0 : 0.0);
        const double limit = kMaxTiledVertices / 4 - 8;
        if (quads <= limit)
            break;
        const float grow = static_cast<float>(std::max(std::sqrt(quads / limit), 1.01));
        tileWidth *= grow;
        tileHeight *= grow;
        if (!m_TileWarningLogged) {
            m_TileWarningLogged = true;
            Debug::LogWarning(tarnic_string_new("Image: tiles enlarged to stay within the mesh limit"), this);
        }
    }

    const Vector2 offset(rect.x, rect.y);
    auto quad = [&](float x0, float y0, float x1, float y1, Vector2 uv0, Vector2 uv1) {
        AddQuad(helper, Vector2(x0 + offset.x, y0 + offset.y), Vector2(x1 + offset.x, y1 + offset.y), uv0, uv1);
    };
    Vector2 clipped = uvMax;
    if (m_FillCenter) {
        for (float y1 = yMin; y1 < yMax;) {
            float y2 = y1 + tileHeight;
            if (y2 > yMax) {
                clipped.y = uvMin.y + (uvMax.y - uvMin.y) * (yMax - y1) / (y2 - y1);
                y2 = yMax;
            }
            clipped.x = uvMax.x;
            for (float x1 = xMin; x1 < xMax;) {
                float x2 = x1 + tileWidth;
                if (x2 > xMax) {
                    clipped.x = uvMin.x + (uvMax.x - uvMin.x) * (xMax - x1) / (x2 - x1);
                    x2 = xMax;
                }
                quad(x1, y1, x2, y2, uvMin, clipped);
                x1 = x2;
            }
            y1 = y2;
        }
    }
    if (!border2)
        return;

    clipped = uvMax;
    for (float y1 = yMin; y1 < yMax;) {
        float y2 = y1 + tileHeight;
        if (y2 > yMax) {
            clipped.y = uvMin.y + (uvMax.y - uvMin.y) * (yMax - y1) / (y2 - y1);
            y2 = yMax;
        }
        quad(0.0f, y1, xMin, y2, Vector2(outer.x, uvMin.y), Vector2(uvMin.x, clipped.y));
        quad(xMax, y1, rect.width, y2, Vector2(uvMax.x, uvMin.y), Vector2(outer.z, clipped.y));
        y1 = y2;
    }
    clipped = uvMax;
    for (float x1 = xMin; x1 < xMax;) {
        float x2 = x1 + tileWidth;
        if (x2 > xMax) {
            clipped.x = uvMin.x + (uvMax.x - uvMin.x) * (xMax - x1) / (x2 - x1);
            x2 = xMax;
        }
        quad(x1, 0.0f, x2, yMin, Vector2(uvMin.x, outer.y), Vector2(clipped.x, uvMin.y));
        quad(x1, yMax, x2, rect.height, Vector2(uvMin.x, uvMax.y), Vector2(clipped.x, outer.w));
        x1 = x2;
    }
    quad(0.0f, 0.0f, xMin, yMin, Vector2(outer.x, outer.y), Vector2(uvMin.x, uvMin.y));
    quad(xMax, 0.0f, rect.width, yMin, Vector2(uvMax.x, outer.y), Vector2(outer.z, uvMin.y));
    quad(0.0f, yMax, xMin, rect.height, Vector2(outer.x, uvMax.y), Vector2(uvMin.x, outer.w));
    quad(xMax, yMax, rect.width, rect.height, Vector2(uvMax.x, uvMax.y), Vector2(outer.z, outer.w));
}

void Image::GenerateFilledSprite(Ref<VertexHelper> helper, bool preserveAspect)
{
    helper->Clear();
    if (m_FillAmount < 0.001f)
        return;
    Vector4 v = GetDrawingDimensions(preserveAspect);
    Ref<Sprite> sprite = get_activeSprite();
    const Vector4 outer = Object::op_Implicit(sprite) ? Sprites::DataUtility::GetOuterUV(sprite) : Vector4::get_zero();
    float tx0 = outer.x, ty0 = outer.y, tx1 = outer.z, ty1 = outer.w;

    if (m_FillMethod == FillMethod::Horizontal) {
        const float fill = (tx1 - tx0) * m_FillAmount;
        if (m_FillOrigin == 1) {
            v.x = v.z - (v.z - v.x) * m_FillAmount;
            tx0 = tx1 - fill;
        } else {
            v.z = v.x + (v.z - v.x) * m_FillAmount;
            tx1 = tx0 + fill;
        }
    } else if (m_FillMethod == FillMethod::Vertical) {
        const float fill = (ty1 - ty0) * m_FillAmount;
        if (m_FillOrigin == 1) {
            v.y = v.w - (v.w - v.y) * m_FillAmount;
            ty0 = ty1 - fill;
        } else {
            v.w = v.y + (v.w - v.y) * m_FillAmount;
            ty1 = ty0 + fill;
        }
    }

    Statics& s = GetStatics();
    Ref<Array<Vector3>> xy = s.s_Xy;
    Ref<Array<Vector3>> uv = s.s_Uv;
    // The quad over the fractions (fx0..fx1, fy0..fy1) of the drawing rect and the uvs.
    auto place = [&](float fx0, float fx1, float fy0, float fy1) {
        const float x0 = Mathf::Lerp(v.x, v.z, fx0), x1 = Mathf::Lerp(v.x, v.z, fx1);
        const float y0 = Mathf::Lerp(v.y, v.w, fy0), y1 = Mathf::Lerp(v.y, v.w, fy1);
        xy[0] = Vector3(x0, y0, 0.0f);
        xy[1] = Vector3(x0, y1, 0.0f);
        xy[2] = Vector3(x1, y1, 0.0f);
        xy[3] = Vector3(x1, y0, 0.0f);
        const float u0 = Mathf::Lerp(tx0, tx1, fx0), u1 = Mathf::Lerp(tx0, tx1, fx1);
        const float w0 = Mathf::Lerp(ty0, ty1, fy0), w1 = Mathf::Lerp(ty0, ty1, fy1);
        uv[0] = Vector3(u0, w0, 0.0f);
        uv[1] = Vector3(u0, w1, 0.0f);
        uv[2] = Vector3(u1, w1, 0.0f);
        uv[3] = Vector3(u1, w0, 0.0f);
    };
    xy[0] = Vector3(v.x, v.y, 0.0f);
    xy[1] = Vector3(v.x, v.w, 0.0f);
    xy[2] = Vector3(v.z, v.w, 0.0f);
    xy[3] = Vector3(v.z, v.y, 0.0f);
    uv[0] = Vector3(tx0, ty0, 0.0f);
    uv[1] = Vector3(tx0, ty1, 0.0f);
    uv[2] = Vector3(tx1, ty1, 0.0f);
    uv[3] = Vector3(tx1, ty0, 0.0f);

    if (m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical ||
        (m_FillAmount >= 1.0f && m_FillMethod >= FillMethod::Radial90 && m_FillMethod <= FillMethod::Radial360)) {
        AddQuad(helper, xy, uv);
        return;
    }
    // Any origin counts as one of the four (a negative one too).
    const int32_t origin = ((m_FillOrigin % 4) + 4) % 4;
    switch (m_FillMethod) {
    case FillMethod::Radial90:
        if (RadialCut(xy, uv, m_FillAmount, m_FillClockwise, origin))
            AddQuad(helper, xy, uv);
        return;
    case FillMethod::Radial180:
        for (int32_t side = 0; side < 2; ++side) {
            const int32_t even = origin > 1 ? 1 : 0;
            if (origin == 0 || origin == 2) {
                if (side == even)
                    place(0.0f, 0.5f, 0.0f, 1.0f);
                else
                    place(0.5f, 1.0f, 0.0f, 1.0f);
            } else {
                if (side == even)
                    place(0.0f, 1.0f, 0.5f, 1.0f);
                else
                    place(0.0f, 1.0f, 0.0f, 0.5f);
            }
            const float value =
                Mathf::Clamp01(m_FillAmount * 2.0f - static_cast<float>(m_FillClockwise ? side : 1 - side));
            if (RadialCut(xy, uv, value, m_FillClockwise, (side + origin + 3) % 4))
                AddQuad(helper, xy, uv);
        }
        return;
    case FillMethod::Radial360:
        for (int32_t corner = 0; corner < 4; ++corner) {
            const bool left = corner < 2;
            const bool lower = corner == 0 || corner == 3;
            place(left ? 0.0f : 0.5f, left ? 0.5f : 1.0f, lower ? 0.0f : 0.5f, lower ? 0.5f : 1.0f);
            const int32_t m = (corner + origin) % 4;
            const float value = Mathf::Clamp01(m_FillAmount * 4.0f - static_cast<float>(m_FillClockwise ? m : 3 - m));
            if (RadialCut(xy, uv, value, m_FillClockwise, (corner + 2) % 4))
                AddQuad(helper, xy, uv);
        }
        return;
    default:
        // A stored method outside the five draws nothing.
        return;
    }
}

bool Image::RadialCut(Ref<Array<Vector3>> xy, Ref<Array<Vector3>> uv, float fill, bool invert, int32_t corner)
{
    if (fill < 0.001f)
        return false;
    if ((corner & 1) == 1)
        invert = !invert;
    if (!invert && fill > 0.999f)
        return true;
    float angle = Mathf::Clamp01(fill);
    if (invert)
        angle = 1.0f - angle;
    angle *= 1.5707964f;
    const float cos = std::cos(angle);
    const float sin = std::sin(angle);
    RadialCut(xy, cos, sin, invert, corner);
    RadialCut(uv, cos, sin, invert, corner);
    return true;
}

void Image::RadialCut(Ref<Array<Vector3>> p, float cos, float sin, bool invert, int32_t corner)
{
    const int32_t i0 = corner, i1 = (corner + 1) % 4, i2 = (corner + 2) % 4, i3 = (corner + 3) % 4;
    if ((corner & 1) == 1) {
        if (sin > cos) {
            cos /= sin;
            sin = 1.0f;
            if (invert) {
                p[i1].x = Mathf::Lerp(p[i0].x, p[i2].x, cos);
                p[i2].x = p[i1].x;
            }
        } else if (cos > sin) {
            sin /= cos;
            cos = 1.0f;
            if (!invert) {
                p[i2].y = Mathf::Lerp(p[i0].y, p[i2].y, sin);
                p[i3].y = p[i2].y;
            }
        } else {
            cos = 1.0f;
            sin = 1.0f;
        }
        if (!invert)
            p[i3].x = Mathf::Lerp(p[i0].x, p[i2].x, cos);
        else
            p[i1].y = Mathf::Lerp(p[i0].y, p[i2].y, sin);
    } else {
        if (cos > sin) {
            sin /= cos;
            cos = 1.0f;
            if (!invert) {
                p[i1].y = Mathf::Lerp(p[i0].y, p[i2].y, sin);
                p[i2].y = p[i1].y;
            }
        } else if (sin > cos) {
            cos /= sin;
            sin = 1.0f;
            if (invert) {
                p[i2].x = Mathf::Lerp(p[i0].x, p[i2].x, cos);
                p[i3].x = p[i2].x;
            }
        } else {
            cos = 1.0f;
            sin = 1.0f;
        }
        if (invert)
            p[i3].y = Mathf::Lerp(p[i0].y, p[i2].y, sin);
        else
            p[i1].x = Mathf::Lerp(p[i0].x, p[i2].x, cos);
    }
}

float Image::get_preferredWidth()
{
    Ref<Sprite> sprite = get_activeSprite();
    if (!Object::op_Implicit(sprite))
        return 0.0f;
    if (m_Type == ImageType::Sliced || m_Type == ImageType::Tiled)
        return Sprites::DataUtility::GetMinSize(sprite).x / get_pixelsPerUnit();
    return sprite->get_rect().width / get_pixelsPerUnit();
}

float Image::get_preferredHeight()
{
    Ref<Sprite> sprite = get_activeSprite();
    if (!Object::op_Implicit(sprite))
        return 0.0f;
    if (m_Type == ImageType::Sliced || m_Type == ImageType::Tiled)
        return Sprites::DataUtility::GetMinSize(sprite).y / get_pixelsPerUnit();
    return sprite->get_rect().height / get_pixelsPerUnit();
}

bool Image::IsLocationValid(Vector2 screenPoint, Ref<Camera> eventCamera)
{
    const float threshold = m_AlphaHitTestMinimumThreshold;
    if (threshold <= 0.0f)
        return true;
    if (threshold > 1.0f)
        return false;
    Ref<Sprite> sprite = get_activeSprite();
    if (!Object::op_Implicit(sprite))
        return true;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(get_rectTransform(), screenPoint, eventCamera, local))
        return false;
    const Rect rect = GetPixelAdjustedRect();
    const Vector2 pivot = get_rectTransform()->get_pivot();
    float at[2] = {local.x + pivot.x * rect.width, local.y + pivot.y * rect.height};
    const Rect spriteRect = sprite->get_rect();
    const float rectSize[2] = {rect.width, rect.height};
    const float spriteSize[2] = {spriteRect.width, spriteRect.height};
    if (m_Type == ImageType::Sliced || m_Type == ImageType::Tiled) {
        const Vector4 b = sprite->get_border();
        const Vector4 a = GetAdjustedBorders(Vector4::op_Division(b, get_pixelsPerUnit()), rect);
        const float border[4] = {b.x, b.y, b.z, b.w};
        const float adjusted[4] = {a.x, a.y, a.z, a.w};
        for (int i = 0; i < 2; ++i) {
            if (at[i] <= adjusted[i])
                continue;
            if (rectSize[i] - at[i] <= adjusted[i + 2]) {
                at[i] -= rectSize[i] - spriteSize[i];
            } else if (m_Type == ImageType::Sliced) {
                const float t = Mathf::InverseLerp(adjusted[i], rectSize[i] - adjusted[i + 2], at[i]);
                at[i] = Mathf::Lerp(border[i], spriteSize[i] - border[i + 2], t);
            } else {
                at[i] = Mathf::Repeat(at[i] - adjusted[i], spriteSize[i] - border[i] - border[i + 2]) + border[i];
            }
        }
    } else {
        at[0] = at[0] * spriteRect.width / rect.width;
        at[1] = at[1] * spriteRect.height / rect.height;
    }
    try {
        const Rect textureRect = sprite->get_textureRect();
        Ref<Texture2D> texture = sprite->get_texture();
        const float u = Mathf::Lerp(textureRect.x, textureRect.get_xMax(), at[0] / textureRect.width) /
                        static_cast<float>(texture->get_width());
        const float v = Mathf::Lerp(textureRect.y, textureRect.get_yMax(), at[1] / textureRect.height) /
                        static_cast<float>(texture->get_height());
        return texture->GetPixelBilinear(u, v).a >= threshold;
    } catch (const TarnicExceptionWrapper& wrapper) {
        System::Exception* exception = wrapper.GetException();
        if (TarnicIsInst<VorlaException>(TarnicAsObject(exception)) == nullptr)
            throw;
        Debug::LogError(System::String::Concat(tarnic_string_new("Image: alpha hit test needs a readable texture: "),
                                               exception->get_Message(), tarnic_string_new(" (the test passes)")),
                        this);
        return true;
    }
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::Image;

TARNIC_DEFINE_ENUM(VorlaEngine::UI::ImageType, "VorlaEngine.UI", "ImageType",
                   TARNIC_ENUM_VALUE(VorlaEngine::UI::ImageType, Simple),
                   TARNIC_ENUM_VALUE(VorlaEngine::UI::ImageType, Sliced),
                   TARNIC_ENUM_VALUE(VorlaEngine::UI::ImageType, Tiled),
                   TARNIC_ENUM_VALUE(VorlaEngine::UI::ImageType, Filled))
TARNIC_DEFINE_ENUM(VorlaEngine::UI::FillMethod, "VorlaEngine.UI", "FillMethod",
                   TARNIC_ENUM_VALUE(VorlaEngine::UI::FillMethod, Horizontal),
                   TARNIC_ENUM_VALUE(VorlaEngine::UI::FillMethod, Vertical),
                   TARNIC_ENUM_VALUE(VorlaEngine::UI::FillMethod, Radial90),
                   TARNIC_ENUM_VALUE(VorlaEngine::UI::FillMethod, Radial180),
                   TARNIC_ENUM_VALUE(VorlaEngine::UI::FillMethod, Radial360))

TARNIC_DEFINE_CLASS(VorlaEngine::UI::Image, "VorlaEngine.UI", "Image", [](TarnicClassBuilder& b) {
    b.Field("m_Sprite", &Image::m_Sprite);
    b.FieldAttribute(
        "m_Sprite", &VorlaEngine::Serialization::FormerlySerializedAsAttribute::StaticClass, []() -> TarnicObject* {
            return TarnicNew<VorlaEngine::Serialization::FormerlySerializedAsAttribute>(tarnic_string_new("m_Frame"));
        });
    b.Field("m_OverrideSprite", &Image::m_OverrideSprite, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_Type", &Image::m_Type);
    b.Field("m_PreserveAspect", &Image::m_PreserveAspect);
    b.Field("m_FillCenter", &Image::m_FillCenter);
    b.Field("m_FillMethod", &Image::m_FillMethod);
    b.Field("m_FillAmount", &Image::m_FillAmount);
    b.Field("m_FillClockwise", &Image::m_FillClockwise);
    b.Field("m_FillOrigin", &Image::m_FillOrigin);
    b.Field("m_AlphaHitTestMinimumThreshold", &Image::m_AlphaHitTestMinimumThreshold,
            kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_TileWarningLogged", &Image::m_TileWarningLogged, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Statics<Image::Statics>();
    TARNIC_STATIC_FIELD(b, Image::Statics, s_ETC1DefaultMaterial, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, Image::Statics, s_VertScratch, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, Image::Statics, s_UVScratch, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, Image::Statics, s_Xy, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, Image::Statics, s_Uv, kTarnicFieldPrivate);
    b.StaticConstructor(&Image::StaticConstructor);
    TARNIC_IMPLEMENTS(b, Image, VorlaEngine::ISerializationCallbackReceiver);
    TARNIC_IMPLEMENTS(b, Image, VorlaEngine::UI::ILayoutSizeSource);
    TARNIC_IMPLEMENTS(b, Image, VorlaEngine::IRaycastLocationFilter);
    TARNIC_METHOD(b, Image, get_sprite);
    TARNIC_METHOD(b, Image, set_sprite);
    TARNIC_METHOD(b, Image, get_overrideSprite);
    TARNIC_METHOD(b, Image, set_overrideSprite);
    TARNIC_METHOD(b, Image, get_activeSprite);
    TARNIC_METHOD(b, Image, get_type);
    TARNIC_METHOD(b, Image, set_type);
    TARNIC_METHOD(b, Image, get_preserveAspect);
    TARNIC_METHOD(b, Image, set_preserveAspect);
    TARNIC_METHOD(b, Image, get_fillCenter);
    TARNIC_METHOD(b, Image, set_fillCenter);
    TARNIC_METHOD(b, Image, get_fillMethod);
    TARNIC_METHOD(b, Image, set_fillMethod);
    TARNIC_METHOD(b, Image, get_fillAmount);
    TARNIC_METHOD(b, Image, set_fillAmount);
    TARNIC_METHOD(b, Image, get_fillClockwise);
    TARNIC_METHOD(b, Image, set_fillClockwise);
    TARNIC_METHOD(b, Image, get_fillOrigin);
    TARNIC_METHOD(b, Image, set_fillOrigin);
    TARNIC_METHOD(b, Image, get_alphaHitTestMinimumThreshold);
    TARNIC_METHOD(b, Image, set_alphaHitTestMinimumThreshold);
    TARNIC_METHOD(b, Image, get_eventAlphaThreshold);
    TARNIC_METHOD(b, Image, set_eventAlphaThreshold);
    TARNIC_METHOD(b, Image, get_defaultETC1GraphicMaterial);
    TARNIC_VIRTUAL_METHOD(b, Image, get_mainTexture);
    TARNIC_METHOD(b, Image, get_hasBorder);
    TARNIC_METHOD(b, Image, get_pixelsPerUnit);
    TARNIC_VIRTUAL_METHOD(b, Image, get_material);
    TARNIC_VIRTUAL_METHOD(b, Image, SetNativeSize);
    TARNIC_VIRTUAL_METHOD(b, Image, UpdateMaterial);
    b.VirtualMethod<static_cast<void (Image::*)(Ref<VorlaEngine::UI::VertexHelper>)>(&Image::OnPopulateMesh)>(
        "OnPopulateMesh");
    TARNIC_VIRTUAL_METHOD(b, Image, OnBeforeSerialize);
    TARNIC_VIRTUAL_METHOD(b, Image, OnAfterDeserialize);
    TARNIC_VIRTUAL_METHOD(b, Image, IsLocationValid);
    TARNIC_VIRTUAL_METHOD(b, Image, ComputeHorizontalInput);
    TARNIC_VIRTUAL_METHOD(b, Image, ComputeVerticalInput);
    TARNIC_VIRTUAL_METHOD(b, Image, get_minWidth);
    TARNIC_VIRTUAL_METHOD(b, Image, get_preferredWidth);
    TARNIC_VIRTUAL_METHOD(b, Image, get_flexibleWidth);
    TARNIC_VIRTUAL_METHOD(b, Image, get_minHeight);
    TARNIC_VIRTUAL_METHOD(b, Image, get_preferredHeight);
    TARNIC_VIRTUAL_METHOD(b, Image, get_flexibleHeight);
    TARNIC_VIRTUAL_METHOD(b, Image, get_layoutPriority);
})
