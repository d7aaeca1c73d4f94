// VorlaEngine.UI.Text: a graphic that shows a string in a font, laid out by the engine's UI
// text generator; changing its string, font, size or alignment marks it for a rebuild.
#pragma once

#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/VorlaEngine/text/TextGenerator.h"

namespace VorlaEngine::UI {

class Text : public Graphic
{
    TARNIC_CLASS_WITH_CTORS(Text, Graphic)
    Text();

    // Its box while rect transforms do not size it: the default UI text box.
    static constexpr float kDefaultWidth = 160.0f;
    static constexpr float kDefaultHeight = 30.0f;

    virtual Ref<System::String> get_text() { return m_Text; }
    // Null shows the empty string.
    virtual void set_text(Ref<System::String> value);
    Ref<Font> get_font() const { return m_Font; }
    void set_font(Ref<Font> value);
    // The font's material's texture, else that of the text's own material, else white.
    Ref<Texture> get_mainTexture() override;
    int32_t get_fontSize() const { return m_FontSize; }
    void set_fontSize(int32_t value);
    TextAnchor get_alignment() const { return m_Alignment; }
    void set_alignment(TextAnchor value);

    Ref<TextGenerator> get_cachedTextGenerator();
    TextGenerationSettings GetGenerationSettings(Vector2 extents);
    // The width the string takes on one line without wrapping.
    virtual float get_preferredWidth();
    virtual float get_preferredHeight();

    // Frees the layout's native side now rather than with a collection.
    virtual void OnDestroy();
    // One quad (four vertices, two triangles) a visible character.
    void OnPopulateMesh(Ref<VertexHelper> helper) override;

    Ref<Font> m_Font;
    int32_t m_FontSize;
    TextAnchor m_Alignment;
    Ref<System::String> m_Text;
    Vector2 m_Extents;
    Ref<TextGenerator> m_TextCache;
};

} // namespace VorlaEngine::UI
