// VorlaEngine.UI.FontSettings: the stored record of every font setting a UI text carries.
// A plain record is all zero; CreateDefault gives the settings of a new text. After loading,
// out-of-range sizes are clamped (0..300, the best-fit bounds around the font size).
#pragma once

#include "Scripting/VorlaEngine/ISerializationCallbackReceiver.h"
#include "Scripting/VorlaEngine/text/TextGenerationSettings.h"

namespace VorlaEngine::UI {

class FontSettings final : public System::Object, public virtual ISerializationCallbackReceiver
{
    TARNIC_CLASS(FontSettings, System::Object)

    static constexpr int32_t kMaxFontSize = 300;

    static Ref<FontSettings> CreateDefault();

    Ref<Font> get_font() const { return m_Font; }
    void set_font(Ref<Font> value) { m_Font = value; }
    int32_t get_fontSize() const { return m_FontSize; }
    void set_fontSize(int32_t value) { m_FontSize = value; }
    FontStyle get_fontStyle() const { return m_FontStyle; }
    void set_fontStyle(FontStyle value) { m_FontStyle = value; }
    bool get_bestFit() const { return m_BestFit; }
    void set_bestFit(bool value) { m_BestFit = value; }
    int32_t get_minSize() const { return m_MinSize; }
    void set_minSize(int32_t value) { m_MinSize = value; }
    int32_t get_maxSize() const { return m_MaxSize; }
    void set_maxSize(int32_t value) { m_MaxSize = value; }
    TextAnchor get_alignment() const { return m_TextAnchor; }
    void set_alignment(TextAnchor value) { m_TextAnchor = value; }
    bool get_alignByGeometry() const { return m_AlignByGeometry; }
    void set_alignByGeometry(bool value) { m_AlignByGeometry = value; }
    bool get_richText() const { return m_RichText; }
    void set_richText(bool value) { m_RichText = value; }
    // 0 wrap, 1 overflow.
    int32_t get_horizontalOverflow() const { return m_HorizontalOverflow; }
    void set_horizontalOverflow(int32_t value) { m_HorizontalOverflow = value; }
    // 0 truncate, 1 overflow.
    int32_t get_verticalOverflow() const { return m_VerticalOverflow; }
    void set_verticalOverflow(int32_t value) { m_VerticalOverflow = value; }
    float get_lineSpacing() const { return m_LineSpacing; }
    void set_lineSpacing(float value) { m_LineSpacing = value; }

    void OnBeforeSerialize() override {}
    void OnAfterDeserialize() override;

    Ref<Font> m_Font;
    int32_t m_FontSize;
    FontStyle m_FontStyle;
    bool m_BestFit;
    int32_t m_MinSize;
    int32_t m_MaxSize;
    TextAnchor m_TextAnchor;
    bool m_AlignByGeometry;
    bool m_RichText;
    int32_t m_HorizontalOverflow;
    int32_t m_VerticalOverflow;
    float m_LineSpacing;
};

} // namespace VorlaEngine::UI
