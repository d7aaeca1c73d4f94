// VorlaEngine.TextGenerator: lays a string out for the UI through the engine's text
// generator, keeping one cached result (the last text and settings), warning about settings
// only dynamic fonts support, and filling its vertex, character and line lists on demand.
#pragma once

#include "Platform/tarnic/collections/TarnicEnumerable.h"
#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/VorlaEngine/math/Rect.h"
#include "Scripting/VorlaEngine/text/TextGenerationSettings.h"
#include "Scripting/VorlaEngine/text/UIVertex.h"

namespace VorlaEngine {

using System::Collections::Generic::List;

class TextGenerator final : public System::Object, public virtual System::IDisposable
{
    TARNIC_CLASS_WITH_CTORS(TextGenerator, System::Object)
    TextGenerator() : TextGenerator(50) {}
    explicit TextGenerator(int32_t initialCapacity);
    void Finalize() override;
    void Dispose() override { Dispose_cpp(); }

    // The cached population: the native one runs only when text or settings changed (or
    // after Invalidate).
    bool Populate(Ref<System::String> str, TextGenerationSettings settings);
    float GetPreferredWidth(Ref<System::String> str, TextGenerationSettings settings);
    float GetPreferredHeight(Ref<System::String> str, TextGenerationSettings settings);
    void Invalidate() { m_Generated = false; }

    Ref<List<UIVertex>> get_verts();
    Ref<List<UICharInfo>> get_characters();
    Ref<List<UILineInfo>> get_lines();
    Rect get_rectExtents();
    int32_t get_vertexCount();
    int32_t get_characterCount();
    int32_t get_lineCount();
    // Characters with quads: the text's length, or fewer when the vertices stop earlier.
    int32_t get_characterCountVisible();
    void GetVertices(Ref<List<UIVertex>> vertices) { GetVerticesInternal(vertices); }
    void GetCharacters(Ref<List<UICharInfo>> characters) { GetCharactersInternal(characters); }
    void GetLines(Ref<List<UILineInfo>> lines) { GetLinesInternal(lines); }

    void Init();
    void Dispose_cpp();
    bool Populate_Internal(Ref<System::String> str, Ref<Font> font, Color color, int32_t fontSize, float scaleFactor,
                           float lineSpacing, FontStyle style, bool richText, bool resizeTextForBestFit,
                           int32_t resizeTextMinSize, int32_t resizeTextMaxSize, int32_t verticalOverFlow,
                           int32_t horizontalOverflow, bool updateBounds, TextAnchor anchor, Vector2 extents,
                           Vector2 pivot, bool generateOutOfBounds, bool alignByGeometry);
    void GetVerticesInternal(Ref<System::Object> vertices);
    void GetCharactersInternal(Ref<System::Object> characters);
    void GetLinesInternal(Ref<System::Object> lines);

    void* m_Ptr;
    Ref<System::String> m_LastText;
    TextGenerationSettings m_LastSettings;
    bool m_Generated;
    bool m_LastResult;
    Ref<List<UIVertex>> m_Vertices;
    Ref<List<UICharInfo>> m_Characters;
    Ref<List<UILineInfo>> m_Lines;
    bool m_VerticesFilled;
    bool m_CharactersFilled;
    bool m_LinesFilled;

private:
    TextGenerationSettings ValidatedSettings(TextGenerationSettings settings);
    bool Regenerate(Ref<System::String> str, TextGenerationSettings settings);
};

} // namespace VorlaEngine
