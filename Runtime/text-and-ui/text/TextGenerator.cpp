#include "Runtime/text-and-ui/text/TextGenerator.h"

#include <algorithm>
#include <cmath>

#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/text-and-ui/text/TextLayout.h"

namespace {

constexpr float kUnlimited = 3.4028235e38f;
constexpr uint16_t kReplacement = 0xFFFD;

TextGenerator::PassObserver gPassObserver = nullptr;

// floor(value × scale), at most the largest glyph size. Negative and NaN results give 0, so
// that the best-fit search never steps below the smallest int.
int32_t ScaledSize(int32_t value, float scale)
{
    const double scaled = std::floor(static_cast<double>(value) * static_cast<double>(scale));
    if (!(scaled > 0.0))
        return 0;
    return static_cast<int32_t>(std::min(scaled, static_cast<double>(TextRenderingPrivate::Font::kMaxCharacterSize)));
}

int32_t AlignmentOfAnchor(int32_t anchor)
{
    switch (anchor) {
    case 1:
    case 4:
    case 7:
        return 1;
    case 2:
    case 5:
    case 8:
        return 2;
    default:
        return 0;
    }
}

} // namespace

TextGenerator::TextGenerator()
    : m_Vertices(kMemLabelDynamicArray), m_Characters(kMemLabelDynamicArray), m_Lines(kMemLabelDynamicArray)
{
}

const UIVertex& TextGenerator::DefaultVertex()
{
    static const UIVertex kDefault = {
        Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, -1.0f), ColorRGBA32(255, 255, 255, 255),
        Vector2f(0.0f, 0.0f),       Vector2f(0.0f, 0.0f),        Vector4f(1.0f, 0.0f, 0.0f, -1.0f)};
    return kDefault;
}

void TextGenerator::SetPassObserver(PassObserver observer)
{
    gPassObserver = observer;
}

void TextGenerator::DecodeUtf8(const char* bytes, size_t length, dynamic_array<uint16_t>& units)
{
    units.resize_uninitialized(0);
    units.Reserve(length);
    const uint8_t* s = reinterpret_cast<const uint8_t*>(bytes);
    size_t i = 0;
    while (i < length) {
        const uint32_t lead = s[i];
        if (lead < 0x80) {
            units.push_back(static_cast<uint16_t>(lead));
            ++i;
            continue;
        }
        const size_t need = lead >= 0xC2 && lead <= 0xDF   ? 1
                            : lead >= 0xE0 && lead <= 0xEF ? 2
                            : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                           : 0;
        uint32_t code = need == 1 ? lead & 0x1F : need == 2 ? lead & 0x0F : lead & 0x07;
        size_t taken = 1;
        while (taken <= need && i + taken < length && (s[i + taken] & 0xC0) == 0x80) {
            code = (code << 6) | (s[i + taken] & 0x3F);
            ++taken;
        }
        const bool complete = need != 0 && taken == need + 1;
        const bool shortest = (need == 2 && code >= 0x800) || (need == 3 && code >= 0x10000) || need == 1;
        if (!complete || !shortest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            // A bad lead byte alone, or a whole sequence that decodes to nothing usable.
            units.push_back(kReplacement);
            i += complete ? taken : 1;
            continue;
        }
        if (code >= 0x10000) {
            units.push_back(static_cast<uint16_t>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<uint16_t>(code));
        }
        i += taken;
    }
}

bool TextGenerator::Populate(const TextGenerationParameters& p)
{
    m_Generated = false;
    if (p.font == nullptr)
        return false;
    TextRenderingPrivate::Font& font = *p.font;

    dynamic_array<uint16_t> text(kMemLabelTempAlloc);
    DecodeUtf8(p.text, p.text != nullptr ? p.textBytes : 0, text);

    const int32_t alignment = AlignmentOfAnchor(p.anchor);
    const float scale = p.scaleFactor;
    float widthLimit = p.extents.x * scale + 0.0001f;
    float heightLimit = p.extents.y * scale + 0.0001f;
    if (p.verticalOverflow == 1)
        heightLimit = kUnlimited;
    if (p.horizontalOverflow == 1)
        widthLimit = kUnlimited;

    int32_t fontSize = p.fontSize;
    if (fontSize == 0 && font.IsDynamic())
        fontSize = font.GetFontSize();
    const bool bestFit = p.bestFit && !(p.verticalOverflow == 1 && p.horizontalOverflow == 1);
    const int32_t requested = ScaledSize(fontSize, scale);
    int32_t minimum = ScaledSize(p.bestFitMinSize, scale);
    int32_t maximum = std::max(minimum, ScaledSize(p.bestFitMaxSize, scale));
    int32_t size = bestFit ? std::clamp(requested, minimum, maximum) : requested;
    const int32_t firstSize = size;

    // Room for every UTF-16 unit: there are never more units than UTF-8 bytes.
    const size_t slots = kVerticesPerCharacter * (p.text != nullptr ? p.textBytes : 0) + kVerticesPerCharacter;
    TextLayoutSettings settings;
    settings.font = &font;
    settings.baseSize = firstSize;
    settings.color = p.color.GetUInt32();
    settings.text = text.data();
    settings.textLength = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
    settings.richText = p.richText;
    settings.fontStyle = p.fontStyle;
    settings.scaleFactor = scale;
    settings.lineSpacing = p.lineSpacing;
    settings.pixelGrid = 1.0f;
    settings.alignment = alignment;
    settings.tabSize = 4;
    settings.wrapWidth = widthLimit;
    settings.heightLimit = heightLimit;
    settings.pixelSnap = true;
    settings.generateOutOfBounds = p.generateOutOfBounds;
    settings.alignByGeometry = p.alignByGeometry;

    for (;;) {
        m_Vertices.ResizeFilled(slots, DefaultVertex(), false);
        settings.sizeScale = firstSize != 0 ? static_cast<float>(size) / static_cast<float>(firstSize) : 1.0f;
        if (gPassObserver != nullptr)
            gPassObserver(size);
        TextLayout layout(settings, m_Vertices);
        const bool fits = layout.Prepare() && layout.Run();
        if (bestFit && minimum < maximum) {
            if (fits)
                minimum = size;
            else
                maximum = size - 1;
            size = static_cast<int32_t>((static_cast<int64_t>(minimum) + maximum + 1) / 2);
            continue;
        }

        const Rectf rect = layout.GetTextRect();
        // Along an overflowing axis the limit is unbounded: without update bounds the text
        // is placed in the rectangle it was given, not in the unbounded one.
        m_Extents.x = p.updateBounds && p.horizontalOverflow == 1 ? rect.width : p.extents.x * scale + 0.0001f;
        m_Extents.y = p.updateBounds && p.verticalOverflow == 1 ? rect.height : p.extents.y * scale + 0.0001f;
        const Vector3f offset = GetPivotOffset(m_Extents, rect, p.anchor, p.pivot, p.snapOffset);

        const size_t written = std::min(layout.GetVertexCount(), m_Vertices.size());
        for (size_t i = 0; i < written; ++i) {
            Vector3f& position = m_Vertices[i].position;
            position.x += offset.x;
            position.y = -(offset.y + position.y);
            position.z += offset.z;
        }
        const dynamic_array<Vector2f>& cursors = layout.GetCursorPositions();
        const dynamic_array<float>& advances = layout.GetAdvances();
        const size_t characters = std::min(cursors.size(), advances.size());
        m_Characters.resize_uninitialized(characters);
        for (size_t i = 0; i < characters; ++i)
            m_Characters[i] = UICharInfo{Vector2f(cursors[i].x + offset.x, -(offset.y + cursors[i].y)), advances[i]};
        const dynamic_array<TextLineInfo>& lines = layout.GetLines();
        m_Lines.resize_uninitialized(lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            m_Lines[i] = UILineInfo{lines[i].startCharIndex, lines[i].height, -(lines[i].topY + offset.y)};
        m_VertexCount = static_cast<int32_t>(written);
        m_Vertices.resize_uninitialized(written);
        m_FontSizeUsed = size;
        m_Generated = true;
        return true;
    }
}
