// VorlaEngine.UI.Text ("UI/Text"): a maskable graphic that lays a string out in its
// rectangle with the engine's text generator and meshes the glyph quads. Its font settings
// live in one stored record; changing a setting marks vertices (and layout) dirty. While
// enabled with a font it is tracked for that font, so a rebuild of the font's glyph texture
// re-meshes it. A text on an object without a rect transform lays out in the default box.
#pragma once

#include "Scripting/UI/core/LayoutInterfaces.h"
#include "Scripting/UI/graphics/FontSettings.h"
#include "Scripting/UI/graphics/MaskableGraphic.h"
#include "Scripting/VorlaEngine/text/TextGenerator.h"

namespace VorlaEngine::UI {

class Text : public MaskableGraphic, public virtual ILayoutSizeSource
{
    TARNIC_CLASS_WITH_CTORS(Text, MaskableGraphic)
    Text();

    // The box of a text whose object has no rect transform, centred on its origin.
    static constexpr float kDefaultWidth = 160.0f;
    static constexpr float kDefaultHeight = 30.0f;

    Ref<Font> get_font() const { return m_FontSettings->get_font(); }
    void set_font(Ref<Font> value);
    virtual Ref<System::String> get_text() { return m_Text; }
    // Null or empty clears the text.
    virtual void set_text(Ref<System::String> value);
    bool get_richText() const { return m_FontSettings->get_richText(); }
    void set_richText(bool value);
    bool get_bestFit() const { return m_FontSettings->get_bestFit(); }
    void set_bestFit(bool value);
    int32_t get_bestFitMinSize() const { return m_FontSettings->get_minSize(); }
    void set_bestFitMinSize(int32_t value);
    int32_t get_bestFitMaxSize() const { return m_FontSettings->get_maxSize(); }
    void set_bestFitMaxSize(int32_t value);
    TextAnchor get_alignment() const { return m_FontSettings->get_alignment(); }
    void set_alignment(TextAnchor value);
    bool get_alignByGeometry() const { return m_FontSettings->get_alignByGeometry(); }
    // Marks only the vertices dirty.
    void set_alignByGeometry(bool value);
    int32_t get_fontSize() const { return m_FontSettings->get_fontSize(); }
    void set_fontSize(int32_t value);
    int32_t get_horizontalOverflow() const { return m_FontSettings->get_horizontalOverflow(); }
    void set_horizontalOverflow(int32_t value);
    int32_t get_verticalOverflow() const { return m_FontSettings->get_verticalOverflow(); }
    void set_verticalOverflow(int32_t value);
    float get_lineSpacing() const { return m_FontSettings->get_lineSpacing(); }
    void set_lineSpacing(float value);
    FontStyle get_fontStyle() const { return m_FontSettings->get_fontStyle(); }
    void set_fontStyle(FontStyle value);

    // The meshing generator, sized from the text on first use; the measuring one apart, so
    // that layout queries never invalidate the mesh's cached layout.
    Ref<TextGenerator> get_renderGenerator();
    Ref<TextGenerator> get_layoutGenerator();
    // Font pixels a canvas unit: the canvas's scale for a dynamic font, the font's own size
    // over the text's for a fixed one.
    float get_pixelsPerUnit();
    // The font's material's texture, else that of the text's own material, else white.
    Ref<Texture> get_mainTexture() override;
    TextGenerationSettings BuildGenerationSettings(Vector2 extents);
    static Vector2 AnchorToPivot(TextAnchor anchor);
    // After the font's glyph texture was rebuilt: re-mesh now inside the registry's passes,
    // else mark everything dirty.
    void OnFontTextureRebuilt();
    // Only with a font.
    void UpdateGeometry() override;
    void OnPopulateMesh(Ref<VertexHelper> helper) override;
    using MaskableGraphic::OnPopulateMesh;

    void ComputeHorizontalInput() override {}
    void ComputeVerticalInput() override {}
    float get_minWidth() override { return 0.0f; }
    float get_preferredWidth() override;
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return 0.0f; }
    float get_preferredHeight() override;
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return 0; }

    // The engine's hook for a newly added text: the built-in font.
    virtual void Reset();
    void OnEnable() override;
    void OnDisable() override;
    // Frees the generators' native side now rather than with a collection.
    void OnDestroy() override;

    Ref<FontSettings> m_FontSettings;
    Ref<System::String> m_Text;
    Ref<TextGenerator> m_RenderGenerator;
    Ref<TextGenerator> m_LayoutGenerator;
    bool m_IgnoreFontRebuild;
    Ref<Array<UIVertex>> m_QuadScratch;

private:
    // The rectangle laid out in (the default box without a rect transform) and its pivot.
    Rect LayoutRect(Vector2& pivot);
};

} // namespace VorlaEngine::UI
