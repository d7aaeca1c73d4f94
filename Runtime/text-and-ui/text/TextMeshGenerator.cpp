#include "Runtime/text-and-ui/text/TextMeshGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/AABB.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/StaticObjectHolder.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/StaticVertexFormat.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/text-and-ui/text/TextLayout.h"

namespace {

struct GeneratorList
{
    dynamic_array<TextMeshGenerator*> generators{kMemLabelUtility};
};

StaticObject<GeneratorList>& Holder()
{
    static StaticObject<GeneratorList> holder(kMemLabelUtility, "Text", "TextMeshGenerators",
                                              StaticObjectHolder::kCreateAtStartup, 0);
    return holder;
}

[[maybe_unused]] StaticObject<GeneratorList>& s_Registered = Holder();

// Position, colour and uv0: the layout of every cached text mesh, which the GUI draws.
StaticVertexFormat s_TextVertexFormat(13);

GeneratorList* List()
{
    return Holder().Get();
}

int32_t CurrentFrame()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

TextRenderingPrivate::Font* DefaultFont()
{
    static int32_t s_DefaultFont = 0;
    Object* object = s_DefaultFont != 0 ? PPtrToObject(s_DefaultFont) : nullptr;
    if (object == nullptr) {
        object = GetBuiltinResourceTable().GetResource(TextRenderingPrivate::Font::kClassID, "Arial.ttf");
        s_DefaultFont = object != nullptr ? object->GetInstanceID() : 0;
    }
    return object != nullptr && IsDerivedFrom(object, TextRenderingPrivate::Font::kClassID)
               ? static_cast<TextRenderingPrivate::Font*>(object)
               : nullptr;
}

void DestroyGenerator(TextMeshGenerator* generator)
{
    generator->~TextMeshGenerator();
    VORLA_FREE(kMemLabelNewDelete, generator);
}

} // namespace

TextMeshGenerator::~TextMeshGenerator()
{
    if (m_Mesh != nullptr)
        DestroySingleObject(m_Mesh);
}

bool TextMeshGenerator::Matches(const TextMeshRequest& r, int32_t font, int32_t size, int32_t style) const
{
    if (m_Font != font)
        return false;
    if (r.anchor != 9 && (m_Anchor != r.anchor || m_Alignment != r.alignment))
        return false;
    if (m_WrapWidth != r.wrapWidth || m_TabSize != r.tabSize || m_LineSpacing != r.lineSpacing)
        return false;
    if (static_cast<int32_t>(m_Text.size()) != r.length ||
        (r.length > 0 && std::memcmp(m_Text.data(), r.text, static_cast<size_t>(r.length) * 2) != 0))
        return false;
    return m_FontSize == size && m_PixelsPerPoint == r.pixelsPerPoint && m_FontStyle == style &&
           m_RichText == r.richText && m_PixelCorrect == r.pixelCorrect && m_Color == r.color;
}

TextMeshGenerator* TextMeshGenerator::Get(const TextMeshRequest& given)
{
    GeneratorList* list = List();
    TextMeshRequest request = given;
    TextRenderingPrivate::Font* font = request.font != nullptr ? request.font : DefaultFont();
    if (list == nullptr || font == nullptr)
        return nullptr;
    const bool dynamic = font->IsDynamic();
    const int32_t size = dynamic ? std::min(request.fontSize, TextRenderingPrivate::Font::kMaxCharacterSize) : 0;
    const int32_t style = dynamic ? request.fontStyle : 0;
    if (request.alignment == 3 && request.anchor >= 0 && request.anchor <= 8)
        request.alignment = request.anchor % 3;
    if (request.length < 0 || (request.length > 0 && request.text == nullptr))
        request.length = 0;
    const int32_t fontID = font->GetInstanceID();
    for (TextMeshGenerator* generator : list->generators) {
        if (generator->Matches(request, fontID, size, style)) {
            generator->m_LastUsedFrame = CurrentFrame();
            return generator;
        }
    }
    if (!dynamic && (request.fontStyle != 0 || request.fontSize != 0))
        WarningStringObject("Font size and style overrides are only supported for dynamic fonts.", fontID);
    void* memory = VORLA_MALLOC(kMemLabelNewDelete, sizeof(TextMeshGenerator));
    TextMeshGenerator* generator = new (memory) TextMeshGenerator();
    generator->m_Font = fontID;
    generator->m_Anchor = request.anchor == 9 ? 0 : request.anchor;
    generator->m_Alignment = request.alignment;
    generator->m_PixelCorrect = request.pixelCorrect;
    generator->m_WrapWidth = request.wrapWidth;
    generator->m_LineSpacing = request.lineSpacing;
    generator->m_TabSize = request.tabSize;
    generator->m_RichText = request.richText;
    generator->m_FontSize = size;
    generator->m_PixelsPerPoint = request.pixelsPerPoint;
    generator->m_FontStyle = style;
    generator->m_Color = request.color;
    if (request.length > 0)
        generator->m_Text.AssignRange(request.text, request.text + request.length);
    generator->Build();
    generator->m_LastUsedFrame = CurrentFrame();
    list->generators.push_back(generator);
    return generator;
}

void TextMeshGenerator::Build()
{
    Object* object = PPtrToObject(m_Font);
    if (object == nullptr || !IsDerivedFrom(object, TextRenderingPrivate::Font::kClassID))
        return;
    TextRenderingPrivate::Font& font = *static_cast<TextRenderingPrivate::Font*>(object);
    dynamic_array<UIVertex> vertices(kMemLabelTempAlloc);
    vertices.resize(m_Text.size() * 4 + 4);
    TextLayoutSettings settings;
    settings.font = &font;
    settings.baseSize = m_FontSize;
    settings.color = m_Color;
    settings.text = m_Text.data();
    settings.textLength = static_cast<int32_t>(m_Text.size());
    settings.richText = m_RichText;
    settings.fontStyle = m_FontStyle;
    settings.lineSpacing = m_LineSpacing;
    settings.pixelGrid = m_PixelsPerPoint;
    settings.alignment = m_Alignment;
    settings.tabSize = static_cast<int32_t>(std::isfinite(m_TabSize) ? std::clamp(m_TabSize, -1e6f, 1e6f) : 0.0f);
    settings.wrapWidth = m_WrapWidth;
    settings.heightLimit = 3.4028235e38f;
    settings.pixelSnap = m_PixelCorrect;
    TextLayout layout(settings, vertices);
    layout.Prepare();
    layout.Run();
    m_TextRect = layout.GetTextRect();

    if (m_Mesh == nullptr) {
        m_Mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Mesh->Reset();
        m_Mesh->AwakeAfterLoad(4);
        m_Mesh->SetHideFlags(61);
        m_Mesh->SetMeshUsageFlags(m_Mesh->GetMeshUsageFlags() | 2);
    } else {
        m_Mesh->Clear(true);
    }
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(layout.GetVertexCount(), 65532));
    dynamic_array<Vector3f> positions(kMemLabelTempAlloc);
    dynamic_array<ColorRGBA32> colors(kMemLabelTempAlloc);
    dynamic_array<Vector2f> uvs(kMemLabelTempAlloc);
    positions.resize_uninitialized(count);
    colors.resize_uninitialized(count);
    uvs.resize_uninitialized(count);
    for (uint32_t i = 0; i < count; ++i) {
        positions[i] = vertices[i].position;
        colors[i] = vertices[i].color;
        uvs[i] = vertices[i].uv0;
    }
    m_Mesh->SetVertices(positions.data(), count);
    m_Mesh->SetChannelChecked(colors.data(), count);
    m_Mesh->SetUVs(0, reinterpret_cast<const float*>(uvs.data()), 2, count);
    m_Mesh->SetSubMeshCount(static_cast<uint32_t>(layout.GetMaterialCount()), false);
    for (int material = 0; material < layout.GetMaterialCount(); ++material) {
        const dynamic_array<uint16_t>& indices = layout.GetIndices(material);
        if (!indices.empty())
            m_Mesh->SetTriangles(indices.data(), static_cast<uint32_t>(indices.size()), static_cast<uint32_t>(material),
                                 0, Mesh::kIndices16Bit | Mesh::kSkipBounds);
    }
    const Rectf& r = m_TextRect;
    m_Mesh->SetLocalAABB(AABB(Vector3f(r.x + r.width / 2.0f, r.y + r.height / 2.0f, 0.0f),
                              Vector3f(r.width / 2.0f, r.height / 2.0f, 0.0f)));
    m_Mesh->UploadIfDirty();
    m_CursorPositions.AssignRange(layout.GetCursorPositions().begin(), layout.GetCursorPositions().end());
}

Vector2f TextMeshGenerator::GetCursorPosition(const TextMeshGenerator& generator, const Rectf& screenRect,
                                              int32_t index)
{
    const int32_t length = static_cast<int32_t>(generator.m_Text.size());
    index = index < 0 ? 0 : std::min(index, length);
    if (4 * static_cast<int64_t>(index) + 4 > 65535)
        index = 16382;
    const Vector2f anchor =
        GetAnchorPoint(generator.m_Anchor, generator.m_TextRect.height, screenRect, generator.m_PixelCorrect);
    if (generator.m_CursorPositions.empty())
        return anchor;
    index = std::min(index, static_cast<int32_t>(generator.m_CursorPositions.size()) - 1);
    const Vector2f& cursor = generator.m_CursorPositions[static_cast<size_t>(index)];
    return Vector2f(cursor.x + anchor.x, cursor.y + anchor.y);
}

int32_t TextMeshGenerator::GetCursorIndexAtPosition(const TextMeshGenerator& generator, const Rectf& screenRect,
                                                    const Vector2f& point)
{
    const Vector2f o =
        GetAnchorPoint(generator.m_Anchor, generator.m_TextRect.height, screenRect, generator.m_PixelCorrect);
    const float dx = point.x - o.x, dy = point.y - o.y;
    float h = 0.0f;
    Object* object = PPtrToObject(generator.m_Font);
    if (object != nullptr && IsDerivedFrom(object, TextRenderingPrivate::Font::kClassID)) {
        const TextRenderingPrivate::Font& font = *static_cast<TextRenderingPrivate::Font*>(object);
        h = font.GetLineSpacing();
        if (generator.m_FontSize != 0 && font.GetFontSize() != 0)
            h = h * std::min(generator.m_FontSize, 500) / static_cast<float>(font.GetFontSize());
    }
    if (generator.m_PixelCorrect)
        h = std::floor(h + 0.5f);
    const float m = dy - h;
    const dynamic_array<Vector2f>& cursors = generator.m_CursorPositions;
    const int32_t n = static_cast<int32_t>(cursors.size());
    int32_t low = 0, high = n - 1;
    while (low <= high) {
        const int32_t mid = (low + high) / 2;
        const float c = cursors[mid].y;
        if (c <= m) {
            low = mid + 1;
        } else if (dy < c) {
            high = mid - 1;
        } else {
            const int32_t next = mid + 1 < n ? mid + 1 : mid;
            const float nextX = cursors[next].y == c ? cursors[next].x : 10000.0f;
            const int32_t previous = mid > 0 ? mid - 1 : 0;
            const float previousX = cursors[previous].y == c ? cursors[previous].x : -10000.0f;
            if (dx > (cursors[mid].x + nextX) / 2.0f)
                low = mid + 1;
            else if (dx < (cursors[mid].x + previousX) / 2.0f)
                high = mid - 1;
            else
                return mid;
        }
    }
    return high < 0 ? 0 : high;
}

void TextMeshGenerator::EvictUnused()
{
    GeneratorList* list = List();
    if (list == nullptr)
        return;
    const int32_t frame = CurrentFrame();
    dynamic_array<TextMeshGenerator*>& generators = list->generators;
    for (size_t i = generators.size(); i-- > 0;) {
        if (frame - generators[i]->m_LastUsedFrame > 5) {
            DestroyGenerator(generators[i]);
            generators.erase(generators.begin() + i);
        }
    }
}

void TextMeshGenerator::ClearAll()
{
    GeneratorList* list = List();
    if (list == nullptr)
        return;
    dynamic_array<TextMeshGenerator*>& generators = list->generators;
    for (size_t i = generators.size(); i-- > 0;)
        DestroyGenerator(generators[i]);
    generators.clear();
}

size_t TextMeshGenerator::GetCachedCount()
{
    GeneratorList* list = List();
    return list != nullptr ? list->generators.size() : 0;
}
