#include "Scripting/UI/graphics/Text.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/core/CanvasUpdateRegistry.h"
#include "Scripting/UI/graphics/FontTextRegistry.h"
#include "Scripting/VorlaEngine/Resources.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/text/Font.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace VorlaEngine::UI {

namespace {
// The built-in font a newly added text shows.
const char kBuiltinFontName[] = "Arial.ttf";
} // namespace

Text::Text() : m_IgnoreFontRebuild(false)
{
    if (!m_FontSettings)
        m_FontSettings = FontSettings::CreateDefault();
    if (!m_Text)
        m_Text = System::String::get_Empty();
    m_QuadScratch = Array<UIVertex>::New(4);
    set_legacyMeshGeneration(false);
}

void Text::set_font(Ref<Font> value)
{
    if (Object::op_Equality(m_FontSettings->get_font(), value))
        return;
    FontTextRegistry::Untrack(this);
    m_FontSettings->set_font(value);
    FontTextRegistry::Track(this);
    SetAllDirty();
}

void Text::set_text(Ref<System::String> value)
{
    if (System::String::IsNullOrEmpty(value)) {
        if (System::String::IsNullOrEmpty(m_Text))
            return;
        m_Text = System::String::get_Empty();
        // The layout too: a rectangle fitted to the old text must not keep its size.
        SetVerticesDirty();
        SetLayoutDirty();
        return;
    }
    if (System::String::op_Inequality(m_Text, value)) {
        m_Text = value;
        SetVerticesDirty();
        SetLayoutDirty();
    }
}

// The forwarded settings: an unchanged value marks nothing; a changed one the vertices, then
// the layout.
#define VORLA_TEXT_SETTER(Setter, Type, Getter, Store)                                                                 \
    void Text::Setter(Type value)                                                                                      \
    {                                                                                                                  \
        if (m_FontSettings->Getter() == value)                                                                         \
            return;                                                                                                    \
        m_FontSettings->Store(value);                                                                                  \
        SetVerticesDirty();                                                                                            \
        SetLayoutDirty();                                                                                              \
    }
VORLA_TEXT_SETTER(set_richText, bool, get_richText, set_richText)
VORLA_TEXT_SETTER(set_bestFit, bool, get_bestFit, set_bestFit)
VORLA_TEXT_SETTER(set_bestFitMinSize, int32_t, get_minSize, set_minSize)
VORLA_TEXT_SETTER(set_bestFitMaxSize, int32_t, get_maxSize, set_maxSize)
VORLA_TEXT_SETTER(set_alignment, TextAnchor, get_alignment, set_alignment)
VORLA_TEXT_SETTER(set_fontSize, int32_t, get_fontSize, set_fontSize)
VORLA_TEXT_SETTER(set_horizontalOverflow, int32_t, get_horizontalOverflow, set_horizontalOverflow)
VORLA_TEXT_SETTER(set_verticalOverflow, int32_t, get_verticalOverflow, set_verticalOverflow)
VORLA_TEXT_SETTER(set_lineSpacing, float, get_lineSpacing, set_lineSpacing)
VORLA_TEXT_SETTER(set_fontStyle, FontStyle, get_fontStyle, set_fontStyle)
#undef VORLA_TEXT_SETTER

void Text::set_alignByGeometry(bool value)
{
    if (m_FontSettings->get_alignByGeometry() == value)
        return;
    m_FontSettings->set_alignByGeometry(value);
    SetVerticesDirty();
}

Ref<TextGenerator> Text::get_renderGenerator()
{
    if (!m_RenderGenerator) {
        const int32_t length = System::String::IsNullOrEmpty(m_Text) ? 0 : m_Text->get_Length();
        m_RenderGenerator = length != 0 ? TarnicNew<TextGenerator>(length) : TarnicNew<TextGenerator>();
    }
    return m_RenderGenerator;
}

Ref<TextGenerator> Text::get_layoutGenerator()
{
    if (!m_LayoutGenerator)
        m_LayoutGenerator = TarnicNew<TextGenerator>();
    return m_LayoutGenerator;
}

float Text::get_pixelsPerUnit()
{
    Ref<Canvas> canvas = get_canvas();
    if (!Object::op_Implicit(canvas))
        return 1.0f;
    Ref<Font> font = get_font();
    if (!Object::op_Implicit(font) || font->get_dynamic())
        return canvas->get_scaleFactor();
    if (m_FontSettings->get_fontSize() <= 0 || font->get_fontSize() <= 0)
        return 1.0f;
    return static_cast<float>(font->get_fontSize()) / static_cast<float>(m_FontSettings->get_fontSize());
}

Ref<Texture> Text::get_mainTexture()
{
    Ref<Font> font = get_font();
    if (Object::op_Implicit(font)) {
        Ref<Material> material = font->get_material();
        if (Object::op_Implicit(material)) {
            Ref<Texture> texture = material->get_mainTexture();
            if (Object::op_Implicit(texture))
                return texture;
        }
    }
    if (Object::op_Implicit(m_Material))
        return m_Material->get_mainTexture();
    return Graphic::get_mainTexture();
}

Rect Text::LayoutRect(Vector2& pivot)
{
    Ref<RectTransform> rect = Graphic::get_rectTransform();
    if (!Object::op_Implicit(rect)) {
        pivot = Vector2(0.5f, 0.5f);
        return Rect(-kDefaultWidth * 0.5f, -kDefaultHeight * 0.5f, kDefaultWidth, kDefaultHeight);
    }
    pivot = rect->get_pivot();
    return rect->get_rect();
}

TextGenerationSettings Text::BuildGenerationSettings(Vector2 extents)
{
    TextGenerationSettings settings = TextGenerationSettings();
    settings.extents = extents;
    Ref<Font> font = get_font();
    if (Object::op_Implicit(font) && font->get_dynamic()) {
        settings.fontSize = m_FontSettings->get_fontSize();
        settings.bestFitMinSize = m_FontSettings->get_minSize();
        settings.bestFitMaxSize = m_FontSettings->get_maxSize();
    }
    settings.anchor = m_FontSettings->get_alignment();
    settings.alignByGeometry = m_FontSettings->get_alignByGeometry();
    settings.scaleFactor = get_pixelsPerUnit();
    settings.color = m_Color;
    settings.font = font;
    Vector2 pivot;
    LayoutRect(pivot);
    settings.pivot = pivot;
    settings.richText = m_FontSettings->get_richText();
    settings.lineSpacing = m_FontSettings->get_lineSpacing();
    settings.fontStyle = m_FontSettings->get_fontStyle();
    settings.bestFit = m_FontSettings->get_bestFit();
    settings.updateBounds = false;
    // A bare text object has no rectangle to wrap or cut at: its box only places the text.
    const bool bare = !Object::op_Implicit(Graphic::get_rectTransform());
    settings.horizontalOverflow = bare ? 1 : m_FontSettings->get_horizontalOverflow();
    settings.verticalOverflow = bare ? 1 : m_FontSettings->get_verticalOverflow();
    return settings;
}

Vector2 Text::AnchorToPivot(TextAnchor anchor)
{
    switch (anchor) {
    case TextAnchor::UpperLeft:
        return Vector2(0.0f, 1.0f);
    case TextAnchor::UpperCenter:
        return Vector2(0.5f, 1.0f);
    case TextAnchor::UpperRight:
        return Vector2(1.0f, 1.0f);
    case TextAnchor::MiddleLeft:
        return Vector2(0.0f, 0.5f);
    case TextAnchor::MiddleCenter:
        return Vector2(0.5f, 0.5f);
    case TextAnchor::MiddleRight:
        return Vector2(1.0f, 0.5f);
    case TextAnchor::LowerLeft:
        return Vector2(0.0f, 0.0f);
    case TextAnchor::LowerCenter:
        return Vector2(0.5f, 0.0f);
    case TextAnchor::LowerRight:
        return Vector2(1.0f, 0.0f);
    }
    return Vector2(0.0f, 0.0f);
}

void Text::OnFontTextureRebuilt()
{
    if (IsDestroyed() || m_IgnoreFontRebuild)
        return;
    get_renderGenerator()->Invalidate();
    if (!IsActive())
        return;
    if (CanvasUpdateRegistry::IsRebuildingLayout() || CanvasUpdateRegistry::IsRebuildingGraphics())
        UpdateGeometry();
    else
        SetAllDirty();
}

void Text::UpdateGeometry()
{
    if (Object::op_Implicit(get_font()))
        MaskableGraphic::UpdateGeometry();
}

void Text::OnPopulateMesh(Ref<VertexHelper> helper)
{
    if (!Object::op_Implicit(get_font()))
        return;
    m_IgnoreFontRebuild = true;
    Vector2 rectPivot;
    const Rect rect = LayoutRect(rectPivot);
    const TextGenerationSettings settings = BuildGenerationSettings(rect.get_size());
    get_renderGenerator()->Populate(get_text(), settings);

    const Vector2 pivot = AnchorToPivot(m_FontSettings->get_alignment());
    const Vector2 reference(Mathf::Lerp(rect.get_xMin(), rect.get_xMax(), pivot.x),
                            Mathf::Lerp(rect.get_yMin(), rect.get_yMax(), pivot.y));
    const Vector2 offset = Vector2::op_Subtraction(PixelAdjustPoint(reference), reference);
    Ref<List<UIVertex>> verts = get_renderGenerator()->get_verts();
    const float unitsPerPixel = 1.0f / get_pixelsPerUnit();
    // The generator's last quad is never drawn.
    const int32_t count = verts->get_Count() - 4;
    helper->Clear();
    const bool shifted = Vector2::op_Inequality(offset, Vector2::get_zero());
    for (int32_t i = 0; i < count; ++i) {
        const int32_t corner = i & 3;
        m_QuadScratch[corner] = verts->get_Item(i);
        UIVertex& v = m_QuadScratch[corner];
        v.position = Vector3(v.position.x * unitsPerPixel, v.position.y * unitsPerPixel, v.position.z * unitsPerPixel);
        if (shifted) {
            v.position.x += offset.x;
            v.position.y += offset.y;
        }
        if (corner == 3)
            helper->AddQuad(m_QuadScratch);
    }
    m_IgnoreFontRebuild = false;
}

float Text::get_preferredWidth()
{
    const TextGenerationSettings settings = BuildGenerationSettings(Vector2::get_zero());
    return get_layoutGenerator()->GetPreferredWidth(m_Text, settings) / get_pixelsPerUnit();
}

float Text::get_preferredHeight()
{
    Vector2 pivot;
    const Rect rect = LayoutRect(pivot);
    const TextGenerationSettings settings = BuildGenerationSettings(Vector2(rect.width, 0.0f));
    return get_layoutGenerator()->GetPreferredHeight(m_Text, settings) / get_pixelsPerUnit();
}

void Text::Reset()
{
    set_font(Resources::GetBuiltinResource<Font>(tarnic_string_new(kBuiltinFontName)));
}

void Text::OnEnable()
{
    MaskableGraphic::OnEnable();
    get_renderGenerator()->Invalidate();
    FontTextRegistry::Track(this);
}

void Text::OnDisable()
{
    FontTextRegistry::Untrack(this);
    MaskableGraphic::OnDisable();
}

void Text::OnDestroy()
{
    if (m_RenderGenerator)
        m_RenderGenerator->Dispose();
    if (m_LayoutGenerator)
        m_LayoutGenerator->Dispose();
    m_RenderGenerator = nullptr;
    m_LayoutGenerator = nullptr;
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::Text;

TARNIC_DEFINE_CLASS(VorlaEngine::UI::Text, "VorlaEngine.UI", "Text", [](TarnicClassBuilder& b) {
    b.Field("m_FontSettings", &Text::m_FontSettings);
    b.Field("m_Text", &Text::m_Text);
    b.Field("m_RenderGenerator", &Text::m_RenderGenerator, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_LayoutGenerator", &Text::m_LayoutGenerator, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_IgnoreFontRebuild", &Text::m_IgnoreFontRebuild, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_QuadScratch", &Text::m_QuadScratch, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    TARNIC_IMPLEMENTS(b, Text, VorlaEngine::UI::ILayoutSizeSource);
    TARNIC_METHOD(b, Text, get_font);
    TARNIC_METHOD(b, Text, set_font);
    TARNIC_VIRTUAL_METHOD(b, Text, get_text);
    TARNIC_VIRTUAL_METHOD(b, Text, set_text);
    TARNIC_METHOD(b, Text, get_richText);
    TARNIC_METHOD(b, Text, set_richText);
    TARNIC_METHOD(b, Text, get_bestFit);
    TARNIC_METHOD(b, Text, set_bestFit);
    TARNIC_METHOD(b, Text, get_bestFitMinSize);
    TARNIC_METHOD(b, Text, set_bestFitMinSize);
    TARNIC_METHOD(b, Text, get_bestFitMaxSize);
    TARNIC_METHOD(b, Text, set_bestFitMaxSize);
    TARNIC_METHOD(b, Text, get_alignment);
    TARNIC_METHOD(b, Text, set_alignment);
    TARNIC_METHOD(b, Text, get_alignByGeometry);
    TARNIC_METHOD(b, Text, set_alignByGeometry);
    TARNIC_METHOD(b, Text, get_fontSize);
    TARNIC_METHOD(b, Text, set_fontSize);
    TARNIC_METHOD(b, Text, get_horizontalOverflow);
    TARNIC_METHOD(b, Text, set_horizontalOverflow);
    TARNIC_METHOD(b, Text, get_verticalOverflow);
    TARNIC_METHOD(b, Text, set_verticalOverflow);
    TARNIC_METHOD(b, Text, get_lineSpacing);
    TARNIC_METHOD(b, Text, set_lineSpacing);
    TARNIC_METHOD(b, Text, get_fontStyle);
    TARNIC_METHOD(b, Text, set_fontStyle);
    TARNIC_METHOD(b, Text, get_renderGenerator);
    TARNIC_METHOD(b, Text, get_layoutGenerator);
    TARNIC_METHOD(b, Text, get_pixelsPerUnit);
    TARNIC_VIRTUAL_METHOD(b, Text, get_mainTexture);
    TARNIC_METHOD(b, Text, BuildGenerationSettings);
    TARNIC_METHOD(b, Text, AnchorToPivot);
    TARNIC_METHOD(b, Text, OnFontTextureRebuilt);
    TARNIC_VIRTUAL_METHOD(b, Text, UpdateGeometry);
    b.VirtualMethod<static_cast<void (Text::*)(Ref<VorlaEngine::UI::VertexHelper>)>(&Text::OnPopulateMesh)>(
        "OnPopulateMesh");
    TARNIC_VIRTUAL_METHOD(b, Text, ComputeHorizontalInput);
    TARNIC_VIRTUAL_METHOD(b, Text, ComputeVerticalInput);
    TARNIC_VIRTUAL_METHOD(b, Text, get_minWidth);
    TARNIC_VIRTUAL_METHOD(b, Text, get_preferredWidth);
    TARNIC_VIRTUAL_METHOD(b, Text, get_flexibleWidth);
    TARNIC_VIRTUAL_METHOD(b, Text, get_minHeight);
    TARNIC_VIRTUAL_METHOD(b, Text, get_preferredHeight);
    TARNIC_VIRTUAL_METHOD(b, Text, get_flexibleHeight);
    TARNIC_VIRTUAL_METHOD(b, Text, get_layoutPriority);
    TARNIC_VIRTUAL_METHOD(b, Text, Reset);
    TARNIC_VIRTUAL_METHOD(b, Text, OnEnable);
    TARNIC_VIRTUAL_METHOD(b, Text, OnDisable);
    TARNIC_VIRTUAL_METHOD(b, Text, OnDestroy);
})
