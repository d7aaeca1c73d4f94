#include "Game/framework/ui/TextLetterSpacing.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/graphics/Text.h"

namespace Game {

using VorlaEngine::TextAnchor;
using VorlaEngine::UIVertex;

TextLetterSpacing::TextLetterSpacing()
{
    m_Separators = Array<char16_t>::New(1);
    m_Separators[0] = u'\n';
    m_Vertices = TarnicNew<System::Collections::Generic::List<UIVertex>>();
}

void TextLetterSpacing::SetSpacing(float value)
{
    if (value == m_Spacing)
        return;
    m_Spacing = value;
    if (VorlaEngine::Object::op_Implicit(get_graphic()))
        get_graphic()->SetVerticesDirty();
}

void TextLetterSpacing::ModifyMesh(Ref<VorlaEngine::UI::VertexHelper> helper)
{
    if (!IsActive())
        return;
    m_Vertices->Clear();
    helper->GetUIVertexStream(m_Vertices);
    ModifyVertices(m_Vertices);
    helper->Clear();
    helper->AddUIVertexTriangleStream(m_Vertices);
}

void TextLetterSpacing::ModifyVertices(Ref<System::Collections::Generic::List<UIVertex>> vertices)
{
    if (!IsActive())
        return;
    Ref<VorlaEngine::UI::Text> text = GetComponent<VorlaEngine::UI::Text>();
    if (!VorlaEngine::Object::op_Implicit(text))
        return;
    Ref<Array<Ref<System::String>>> lines = text->get_text()->Split(m_Separators);
    const float letterOffset = m_Spacing * static_cast<float>(text->get_fontSize()) / 100.0f;
    float factor = 0.0f;
    switch (text->get_alignment()) {
    case TextAnchor::UpperCenter:
    case TextAnchor::MiddleCenter:
    case TextAnchor::LowerCenter:
        factor = 0.5f;
        break;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight:
        factor = 1.0f;
        break;
    default:
        break;
    }
    int32_t glyph = 0;
    for (int32_t l = 0; l < lines->GetLength(); ++l) {
        const int32_t n = lines[l]->get_Length();
        if (n > 0) {
            const float lineOffset = factor * letterOffset * static_cast<float>(n - 1);
            for (int32_t c = 0; c < n; ++c) {
                const int32_t first = glyph * 6;
                // A list cut short: the glyphs before the cut stay moved, the rest as they are.
                if (first + 5 >= vertices->get_Count())
                    return;
                for (int32_t k = first; k < first + 6; ++k) {
                    UIVertex v = vertices->get_Item(k);
                    v.position.x += letterOffset * static_cast<float>(c) - lineOffset;
                    vertices->set_Item(k, v);
                }
                ++glyph;
            }
        }
        // The line feed's slot.
        ++glyph;
    }
}

} // namespace Game

using Game::TextLetterSpacing;

TARNIC_DEFINE_CLASS(Game::TextLetterSpacing, "Game", "TextLetterSpacing", [](TarnicClassBuilder& b) {
    b.Field("spacing", &TextLetterSpacing::m_Spacing, kTarnicFieldPrivate);
    b.Field("separators", &TextLetterSpacing::m_Separators, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("vertices", &TextLetterSpacing::m_Vertices, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    TARNIC_METHOD(b, TextLetterSpacing, GetSpacing);
    TARNIC_METHOD(b, TextLetterSpacing, SetSpacing);
    TARNIC_VIRTUAL_METHOD(b, TextLetterSpacing, ModifyMesh);
    TARNIC_METHOD(b, TextLetterSpacing, ModifyVertices);
})
