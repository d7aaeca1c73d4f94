#include "Runtime/text-and-ui/text/TextLayout.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/HtmlColor.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/textures/Texture.h"

namespace {

const char* const kTagNames[] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
const int kTagCount = 10;
const int kTagColor = 2, kTagSize = 3, kTagMaterial = 4, kTagQuad = 5;
const uint32_t kClosingFlag = 0x8000u;

int32_t SaturatingInt(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

char Lower(uint16_t unit)
{
    const char c = static_cast<char>(unit & 0xFF);
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool IsBlank(uint16_t unit)
{
    return unit == ' ';
}

// Whether the name starts at pos and is followed by a unit the tag allows.
bool MatchName(const uint16_t* text, int32_t length, int32_t pos, int tag, bool closing, bool attribute)
{
    const char* name = kTagNames[tag];
    const int32_t n = static_cast<int32_t>(std::char_traits<char>::length(name));
    if (pos < 0 || pos + n >= length)
        return false;
    for (int32_t j = 0; j < n; ++j)
        if (Lower(text[pos + j]) != name[j])
            return false;
    const uint16_t next = text[pos + n];
    if (attribute)
        return next == '=';
    if (tag == kTagQuad && IsBlank(next))
        return true;
    return closing ? next == '>' : next == '=' || next == '>';
}

// The value after "=" at pos: units up to ">" (and a blank when blankStops), narrowed to
// 8 bits, matching quotation marks removed. end: the stopping unit.
std::string ReadValue(const uint16_t* text, int32_t length, int32_t pos, bool blankStops, int32_t& end)
{
    std::string value;
    int32_t i = pos;
    while (i < length && text[i] != '>' && !(blankStops && IsBlank(text[i]))) {
        value += static_cast<char>(text[i] & 0xFF);
        ++i;
    }
    end = i;
    if (value.size() >= 3 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return value;
}

// atol on valid text; saturating on overflow.
int32_t ReadInteger(const std::string& value)
{
    errno = 0;
    const long parsed = std::strtol(value.c_str(), nullptr, 10);
    return SaturatingInt(static_cast<double>(parsed));
}

float ReadFloat(const std::string& value)
{
    float parsed = 0.0f;
    if (std::sscanf(value.c_str(), "%f", &parsed) != 1 || !std::isfinite(parsed))
        return 0.0f;
    return parsed;
}

uint32_t ReadColor(const std::string& value)
{
    ColorRGBA32 color;
    if (!ParseHtmlColor(value.c_str(), value.size(), color))
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(color.r) | static_cast<uint32_t>(color.g) << 8 | static_cast<uint32_t>(color.b) << 16 |
           static_cast<uint32_t>(color.a) << 24;
}

ColorRGBA32 Unpack(uint32_t color)
{
    return ColorRGBA32(static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8), static_cast<uint8_t>(color >> 16),
                       static_cast<uint8_t>(color >> 24));
}

} // namespace

void TextLayout::ParseRichTextTags(const uint16_t* text, int32_t length, dynamic_array<RichTextTag>& tags)
{
    tags.clear();
    int32_t i = 0;
    while (i < length) {
        if (text[i] != '<' || i == length - 1) {
            ++i;
            continue;
        }
        const bool closing = text[i + 1] == '/';
        const int32_t nameStart = i + 1 + (closing ? 1 : 0);
        int tag = -1;
        for (int k = 0; k < kTagCount && tag < 0; ++k)
            if (MatchName(text, length, nameStart, k, closing, false))
                tag = k;
        if (tag < 0) {
            ++i;
            continue;
        }
        RichTextTag record;
        record.position = i;
        const int32_t after = nameStart + static_cast<int32_t>(std::char_traits<char>::length(kTagNames[tag]));
        int32_t stop = after;
        if (closing) {
            record.flags = kClosingFlag | (tag < 6 ? 1u << tag : 0u);
        } else {
            record.flags = tag < 6 ? 1u << tag : kClosingFlag;
            if (tag == kTagColor || tag == kTagSize || tag == kTagMaterial) {
                std::string value;
                if (text[after] == '=') {
                    value = ReadValue(text, length, after + 1, false, stop);
                } else {
                    stop = after;
                }
                if (tag == kTagColor)
                    record.color = ReadColor(value);
                else if (tag == kTagSize)
                    record.size = ReadInteger(value);
                else
                    record.material = ReadInteger(value);
            } else if (tag == kTagQuad) {
                int32_t pos = after;
                while (pos < length && text[pos] != '>') {
                    int attribute = -1;
                    for (int k = 0; k < kTagCount && attribute < 0; ++k)
                        if (MatchName(text, length, pos, k, false, true))
                            attribute = k;
                    if (attribute < 0) {
                        ++pos;
                        continue;
                    }
                    const int32_t valueStart =
                        pos + static_cast<int32_t>(std::char_traits<char>::length(kTagNames[attribute])) + 1;
                    if (attribute == 0 || attribute == 1 || attribute == kTagQuad) {
                        pos = valueStart;
                        continue;
                    }
                    int32_t end = valueStart;
                    const std::string value = ReadValue(text, length, valueStart, true, end);
                    switch (attribute) {
                    case kTagColor:
                        record.color = ReadColor(value);
                        record.flags |= 1u << kTagColor;
                        break;
                    case kTagSize:
                        record.size = ReadInteger(value);
                        record.flags |= 1u << kTagSize;
                        break;
                    case kTagMaterial:
                        record.material = ReadInteger(value);
                        record.flags |= 1u << kTagMaterial;
                        break;
                    case 6:
                        record.x = ReadFloat(value);
                        break;
                    case 7:
                        record.y = ReadFloat(value);
                        break;
                    case 8:
                        record.width = ReadFloat(value);
                        break;
                    default:
                        record.height = ReadFloat(value);
                        break;
                    }
                    pos = end;
                }
                stop = pos;
            }
        }
        record.length = (stop < length ? stop + 1 : length) - i;
        tags.push_back(record);
        if (!closing && tag == kTagQuad) {
            RichTextTag twin = record;
            twin.length = 0;
            twin.flags |= kClosingFlag;
            tags.push_back(twin);
        }
        i = record.position + record.length;
    }

    // Balanced or nothing: every closing record pops an opening one with its flags.
    dynamic_array<uint32_t> stack(kMemLabelTempAlloc);
    bool balanced = true;
    for (const RichTextTag& tag : tags) {
        if ((tag.flags & kClosingFlag) == 0) {
            stack.push_back(tag.flags);
        } else if (!stack.empty() && (tag.flags & ~kClosingFlag) == stack.back()) {
            stack.pop_back();
        } else {
            balanced = false;
            break;
        }
    }
    if (!balanced || !stack.empty())
        tags.clear();
}

TextLayout::TextLayout(const TextLayoutSettings& settings, dynamic_array<UIVertex>& vertices)
    : m_Settings(settings), m_Text(kMemLabelDynamicArray), m_Vertices(vertices), m_Tags(kMemLabelDynamicArray),
      m_CursorPositions(kMemLabelDynamicArray), m_Advances(kMemLabelDynamicArray), m_Sizes(kMemLabelDynamicArray),
      m_Lines(kMemLabelDynamicArray),
      m_Formats(
          settings.color,
          static_cast<int32_t>(std::floor(
              (settings.baseSize != 0 || settings.font == nullptr ? settings.baseSize : settings.font->GetFontSize()) *
                  static_cast<double>(settings.sizeScale) +
              0.5)),
          static_cast<uint32_t>(settings.fontStyle))
{
    if (settings.text != nullptr && settings.textLength > 0)
        m_Text.AssignRange(settings.text, settings.text + settings.textLength);
    const int32_t base =
        settings.baseSize != 0 || settings.font == nullptr ? settings.baseSize : settings.font->GetFontSize();
    m_WorkingSize = SaturatingInt(std::floor(base * static_cast<double>(settings.sizeScale) + 0.5));
}

float TextLayout::Snap(float value) const
{
    if (!m_Settings.pixelSnap)
        return value;
    const float g = m_Settings.pixelGrid;
    if (g == 1.0f)
        return std::floor(value + 0.5f);
    return std::floor(value * g + 0.5f) / g;
}

float TextLayout::Metric(float metric, float size) const
{
    const int32_t fontSize = m_Settings.font->GetFontSize();
    if (size != 0.0f && fontSize != 0)
        return metric * std::min(size, 500.0f) / static_cast<float>(fontSize);
    return metric;
}

bool TextLayout::Prepare()
{
    TextRenderingPrivate::Font& font = *m_Settings.font;
    const int32_t length = static_cast<int32_t>(m_Text.size());
    if (m_Settings.richText)
        ParseRichTextTags(m_Text.data(), length, m_Tags);
    m_MaterialCount = 1;
    for (RichTextTag& tag : m_Tags) {
        if ((tag.flags & (1u << kTagSize)) != 0) {
            tag.size =
                tag.size != 0
                    ? SaturatingInt(static_cast<double>(tag.size) * m_Settings.scaleFactor * m_Settings.sizeScale)
                    : SaturatingInt(static_cast<double>(m_WorkingSize) * m_Settings.scaleFactor);
        }
        if ((tag.flags & ((1u << kTagMaterial) | (1u << kTagQuad))) != 0) {
            if (static_cast<uint32_t>(tag.material) >= static_cast<uint32_t>(kMaxMaterials)) {
                char message[96];
                std::snprintf(message, sizeof(message), "Only %d materials are allowed per TextMesh.", kMaxMaterials);
                WarningString(message);
                tag.material = 0;
            }
            m_MaterialCount = std::max(m_MaterialCount, tag.material + 1);
        }
    }
    {
        // Glyph caching may rebuild the font texture; nothing may be destroyed meanwhile.
        const bool previous = GetDisableImmediateDestruction();
        SetDisableImmediateDestruction(true);
        const uint16_t space = ' ';
        font.CacheFontForText(&space, 1, m_WorkingSize, static_cast<uint32_t>(m_Settings.fontStyle), nullptr, 0,
                              m_Settings.pixelGrid);
        font.CacheFontForText(m_Text.data(), length, m_WorkingSize, static_cast<uint32_t>(m_Settings.fontStyle),
                              m_Tags.empty() ? nullptr : m_Tags.data(), static_cast<int32_t>(m_Tags.size()),
                              m_Settings.pixelGrid);
        SetDisableImmediateDestruction(previous);
    }
    m_TexelPadding = false;
    if (font.GetCharacterPadding() == 0) {
        Object* object = PPtrToObject(font.GetTextureInstanceID());
        if (object != nullptr && IsDerivedFrom(object, Texture::kClassID)) {
            const Texture& texture = *static_cast<Texture*>(object);
            if (texture.GetDataWidth() > 0 && texture.GetDataHeight() > 0) {
                m_TexelPadding = true;
                m_TexelWidth = 1.0f / static_cast<float>(texture.GetDataWidth());
                m_TexelHeight = 1.0f / static_cast<float>(texture.GetDataHeight());
            }
        }
    }
    m_AscentSize = -1.0f;
    m_GlyphMemoFontSize = INT32_MIN;
    float spaceAdvance =
        font.GetCharacterAdvance(' ', m_WorkingSize, static_cast<uint32_t>(m_Settings.fontStyle), m_Settings.pixelGrid);
    if (spaceAdvance == 0.0f)
        spaceAdvance = 4.0f;
    m_TabWidth = SaturatingInt(static_cast<double>(m_Settings.tabSize) * spaceAdvance);
    m_PreviousDescent = 0.0f;
    m_LargestBottom = 0.0f;
    m_SmallestTop = 3.4028235e38f;
    m_Pen = Vector3f(0.0f, 0.0f, 0.0f);

    const int64_t room = (static_cast<int64_t>(m_Vertices.size()) - 4) / 4;
    m_Count = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(room, length)));
    if (4 * static_cast<int64_t>(m_Count) + 4 >= 65536) {
        ErrorString("String too long for TextMeshGenerator. Cutting off characters.");
        m_Count = 16382;
    }
    m_CursorPositions.resize(static_cast<size_t>(m_Count) + 1);
    m_Advances.resize(static_cast<size_t>(m_Count) + 1);
    m_Sizes.resize(static_cast<size_t>(m_Count) + 1);
    m_VertexCursor = 0;
    m_Fits = true;
    return true;
}

void TextLayout::Degenerate(int32_t character)
{
    UIVertex* v = &m_Vertices[static_cast<size_t>(character) * 4];
    for (int k = 0; k < 4; ++k)
        v[k].position = m_Pen;
    m_VertexCursor = static_cast<size_t>(character) * 4 + 4;
}

void TextLayout::MoveCharacters(int32_t first, int32_t last, float dx, float dy)
{
    for (int32_t c = std::max(first, 0); c <= last && c <= m_Count; ++c) {
        UIVertex* v = &m_Vertices[static_cast<size_t>(c) * 4];
        for (int k = 0; k < 4; ++k) {
            v[k].position.x += dx;
            v[k].position.y += dy;
        }
        m_CursorPositions[c].x += dx;
        m_CursorPositions[c].y += dy;
    }
}

const CharacterInfo* TextLayout::Glyph(uint16_t c, int32_t size, uint32_t style)
{
    if (c >= kGlyphMemoSize)
        return m_Settings.font->FindCharacter(c, size, style, m_Settings.pixelGrid);
    if (size != m_GlyphMemoFontSize || style != m_GlyphMemoStyle) {
        std::fill(m_GlyphMemo, m_GlyphMemo + kGlyphMemoSize, nullptr);
        m_GlyphMemoFontSize = size;
        m_GlyphMemoStyle = style;
    }
    const CharacterInfo*& slot = m_GlyphMemo[c];
    if (slot == nullptr)
        slot = m_Settings.font->FindCharacter(c, size, style, m_Settings.pixelGrid);
    return slot;
}

void TextLayout::AppendGlyphIndices(int32_t i)
{
    dynamic_array<uint16_t>& list = m_Indices[std::clamp(Current().material, 0, kMaxMaterials - 1)];
    const uint16_t base = static_cast<uint16_t>(4 * i);
    const size_t at = list.size();
    // Sized once for every character of the pass, as a list never holds more.
    if (list.capacity() < at + 6)
        list.Reserve(std::max<size_t>(at + 6, 6 * (static_cast<size_t>(m_Count) + 1)));
    list.resize_uninitialized(at + 6);
    uint16_t* out = list.data() + at;
    out[0] = static_cast<uint16_t>(base + 1);
    out[1] = static_cast<uint16_t>(base + 2);
    out[2] = base;
    out[3] = static_cast<uint16_t>(base + 2);
    out[4] = static_cast<uint16_t>(base + 3);
    out[5] = base;
}

bool TextLayout::Run()
{
    for (int32_t i = 0; i <= m_Count; ++i) {
        if (!ProcessMarkupAt(i))
            return false;
        if (i > m_Count)
            break;
        const uint16_t c = i < m_Count ? m_Text[i] : static_cast<uint16_t>('\n');
        const float size = static_cast<float>(Current().size);
        if (size != m_AscentSize) {
            m_AscentSize = size;
            m_SnappedAscent = Snap(Metric(m_Settings.font->GetAscent(), size));
        }
        m_CursorPositions[i] = Vector2f(m_Pen.x, m_Pen.y - m_SnappedAscent);
        bool ok = true;
        switch (c) {
        case '\t':
            ok = EmitTab(i);
            break;
        case ' ':
            EmitSpace(i);
            break;
        case '\n':
            ok = EndLine(i);
            break;
        default:
            ok = EmitGlyph(c, i);
            break;
        }
        if (!ok)
            return false;
    }
    return m_Fits;
}

bool TextLayout::ProcessMarkupAt(int32_t& i)
{
    while (m_NextTag < m_Tags.size() && m_Tags[m_NextTag].position <= i) {
        const RichTextTag& tag = m_Tags[m_NextTag];
        m_Formats.PushFormat(tag);
        const int32_t tagEnd = tag.position + tag.length;
        if ((tag.flags & (1u << kTagQuad)) != 0 && (tag.flags & kClosingFlag) == 0 && i < m_Count) {
            float h = Snap(static_cast<float>(Current().size));
            if (h == 0.0f) {
                const int32_t fontSize = m_Settings.font->GetFontSize();
                h = Snap(fontSize != 0 ? static_cast<float>(fontSize) : m_Settings.font->GetAscent());
            }
            const float ratio = tag.width / tag.height;
            const float w = tag.height != 0.0f && std::isfinite(ratio) ? Snap(h * ratio) : 0.0f;
            UIVertex* v = &m_Vertices[static_cast<size_t>(i) * 4];
            v[0].position = Vector3f(m_Pen.x, m_Pen.y - h, m_Pen.z);
            v[1].position = Vector3f(m_Pen.x + w, m_Pen.y - h, m_Pen.z);
            v[2].position = Vector3f(m_Pen.x + w, m_Pen.y, m_Pen.z);
            v[3].position = Vector3f(m_Pen.x, m_Pen.y, m_Pen.z);
            v[0].uv0 = Vector2f(tag.x, tag.y + tag.height);
            v[1].uv0 = Vector2f(tag.x + tag.width, tag.y + tag.height);
            v[2].uv0 = Vector2f(tag.x + tag.width, tag.y);
            v[3].uv0 = Vector2f(tag.x, tag.y);
            const ColorRGBA32 color = Unpack(Current().color);
            for (int k = 0; k < 4; ++k)
                v[k].color = color;
            m_VertexCursor = static_cast<size_t>(i) * 4 + 4;
            AppendGlyphIndices(i);
            m_CursorPositions[i] = Vector2f(m_Pen.x, m_Pen.y);
            m_Advances[i] = w;
            m_Sizes[i] = h;
            if (m_SpaceCount >= 1) {
                m_SpaceCount = 0;
                m_WordStart = i;
                m_WordStartX = m_Pen.x;
            }
            if (m_Settings.wrapWidth > 0.0f && m_Pen.x + w > m_Settings.wrapWidth && !WrapLine(i))
                return false;
            m_WordWidth += w;
            m_Pen.x += w;
            m_LineWidth += w;
            m_PreviousChar = 0;
            ++i;
        }
        while (i < tagEnd && i < m_Count) {
            Degenerate(i);
            m_CursorPositions[i] = Vector2f(m_Pen.x, m_Pen.y);
            m_Advances[i] = 0.0f;
            m_Sizes[i] = 0.0f;
            ++i;
        }
        ++m_NextTag;
    }
    if (i <= m_Count)
        m_Sizes[i] = static_cast<float>(Current().size);
    return true;
}

bool TextLayout::EmitGlyph(uint16_t c, int32_t i)
{
    TextRenderingPrivate::Font& font = *m_Settings.font;
    const TextFormat& format = Current();
    Rectf vert, uv;
    bool flipped = false;
    float advance = 0.0f;
    if (const CharacterInfo* info = Glyph(c, format.size, format.style)) {
        vert = info->vert;
        uv = info->uv;
        flipped = info->flipped;
        advance = info->advance * font.GetTracking();
    } else {
        vert = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        uv = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    }
    const float adv = Snap(advance);
    m_Advances[i] = adv;
    if (vert.width == 0.0f) {
        vert.width = adv;
        vert.height = 0.0f;
    }
    float left = Snap(vert.x), right = Snap(vert.x + vert.width);
    float top = Snap(-vert.y), bottom = Snap(-(vert.y + vert.height));
    if (m_PreviousChar != -1 && !font.GetKerningValues().empty()) {
        float k = font.GetKerning(static_cast<uint16_t>(m_PreviousChar), c);
        if (k != 0.0f) {
            if (m_WorkingSize != 0 && format.size != 0 && font.GetFontSize() != 0)
                k *= static_cast<float>(format.size) / static_cast<float>(font.GetFontSize());
            k = Snap(k);
            m_Pen.x += k;
            m_LineWidth += k;
            m_WordWidth += k;
        }
    }
    if (m_TexelPadding) {
        const float d = 0.5f / m_Settings.pixelGrid;
        left -= d;
        top -= d;
        right += d;
        bottom += d;
        const float du = uv.width < 0.0f ? -m_TexelWidth : m_TexelWidth;
        const float dv = uv.height < 0.0f ? -m_TexelHeight : m_TexelHeight;
        uv.x -= du / 2.0f;
        uv.width += du;
        uv.y -= dv / 2.0f;
        uv.height += dv;
    }
    UIVertex* v = &m_Vertices[static_cast<size_t>(i) * 4];
    v[0].position = Vector3f(left + m_Pen.x, top + m_Pen.y, m_Pen.z);
    v[1].position = Vector3f(right + m_Pen.x, top + m_Pen.y, m_Pen.z);
    v[2].position = Vector3f(right + m_Pen.x, bottom + m_Pen.y, m_Pen.z);
    v[3].position = Vector3f(left + m_Pen.x, bottom + m_Pen.y, m_Pen.z);
    v[0].uv0 = Vector2f(uv.x, uv.y + uv.height);
    v[1].uv0 = Vector2f(uv.x + uv.width, uv.y + uv.height);
    v[2].uv0 = Vector2f(uv.x + uv.width, uv.y);
    v[3].uv0 = Vector2f(uv.x, uv.y);
    if (flipped)
        std::swap(v[0].uv0, v[2].uv0);
    const ColorRGBA32 color = Unpack(format.color);
    for (int k = 0; k < 4; ++k)
        v[k].color = color;
    m_VertexCursor = static_cast<size_t>(i) * 4 + 4;
    AppendGlyphIndices(i);
    if (m_SpaceCount >= 1) {
        m_SpaceCount = 0;
        m_WordStart = i;
        m_WordStartX = m_Pen.x;
    }
    if (m_Settings.wrapWidth > 0.0f && m_Pen.x + adv > m_Settings.wrapWidth && !WrapLine(i))
        return false;
    m_WordWidth += adv;
    m_Pen.x += adv;
    m_LineWidth += adv;
    m_PreviousChar = c;
    return true;
}

void TextLayout::EmitSpace(int32_t i)
{
    const TextFormat& format = Current();
    const CharacterInfo* info = Glyph(' ', format.size, format.style);
    const float adv = Snap(info != nullptr ? info->advance * m_Settings.font->GetTracking() : 0.0f);
    UIVertex* v = &m_Vertices[static_cast<size_t>(i) * 4];
    v[0].position = m_Pen;
    v[3].position = m_Pen;
    v[1].position = Vector3f(m_Pen.x + adv, m_Pen.y, m_Pen.z);
    v[2].position = v[1].position;
    m_VertexCursor = static_cast<size_t>(i) * 4 + 4;
    m_Advances[i] = adv;
    if (m_SpaceCount == 0)
        m_LastWordEnd = i - 1;
    ++m_SpaceCount;
    m_LineWidth += adv;
    m_WordWidth = 0.0f;
    m_Pen.x += adv;
}

bool TextLayout::EmitTab(int32_t i)
{
    if (m_SpaceCount == 0)
        m_LastWordEnd = i;
    ++m_SpaceCount;
    m_WordWidth = 0.0f;
    const float tab = static_cast<float>(m_TabWidth);
    if (m_TabWidth <= 0) {
        // A tab stop distance of 0 advances nothing.
        m_Advances[i] = 0.0f;
        Degenerate(i);
        return true;
    }
    const float k = std::floor(m_Pen.x / tab);
    const float stop = Snap((k + 1.0f) * tab);
    m_Advances[i] = stop - m_Pen.x;
    m_Pen.x = stop;
    m_LineWidth = stop;
    Degenerate(i);
    if (m_Settings.wrapWidth > 0.0f && (k + 1.0f) * tab > m_Settings.wrapWidth)
        return WrapLine(i);
    return true;
}

bool TextLayout::EndLine(int32_t i)
{
    Degenerate(i);
    m_Advances[i] = 0.0f;
    const float shift = LineShift(m_LineStart, i - 1);
    m_WidestLine = std::max(m_WidestLine, m_LineWidth);
    if (!FinishLine(m_LineStart, i + 1, shift))
        return false;
    m_Pen.x = 0.0f;
    m_LineWidth = 0.0f;
    m_SpaceCount = 0;
    m_LastWordEnd = m_WordStart = m_LineStart = i + 1;
    return true;
}

bool TextLayout::WrapLine(int32_t i)
{
    if (m_WordStart == m_LineStart) {
        // One word wider than the line: broken before this character.
        m_WordStart = i;
        m_WordWidth = 0.0f;
        m_WordStartX = m_Pen.x;
        m_LastWordEnd = i - 1;
        m_Fits = false;
    }
    const float shift = LineShift(m_LineStart, m_LastWordEnd);
    m_WidestLine = std::max(m_WidestLine, m_WordStartX);
    if (!FinishLine(m_LineStart, m_WordStart, shift))
        return false;
    MoveCharacters(m_WordStart, i, -m_WordStartX, m_LastLineAdvance);
    m_Pen.x -= m_WordStartX;
    m_LineWidth = m_WordWidth;
    m_LineStart = m_WordStart;
    m_WordStartX = 0.0f;
    m_LastWordEnd = m_WordStart;
    return true;
}

bool TextLayout::FinishLine(int32_t first, int32_t end, float dx)
{
    TextRenderingPrivate::Font& font = *m_Settings.font;
    float largest = 0.0f;
    for (int32_t c = first; c < end && c <= m_Count; ++c)
        largest = std::max(largest, m_Sizes[c]);
    const float s = static_cast<float>(SaturatingInt(largest));
    const float a = Snap(Metric(font.GetAscent(), s));
    const float d = Snap(Metric(font.GetDescent(), s));
    const float l = Snap(Metric(font.GetLineSpacing(), s));
    const float u = m_Lines.empty() ? a : Snap(m_Settings.lineSpacing * (l - (a - d) + (a - m_PreviousDescent)));
    m_LastLineAdvance = u;
    // The alignment shift and the line's advance in one pass over its characters.
    MoveCharacters(first, end - 1, dx, u);
    m_Pen.y += u;
    const float bottom = m_Pen.y - d;
    if (bottom > m_Settings.heightLimit) {
        m_Fits = false;
        if (!m_Settings.generateOutOfBounds) {
            const size_t keep = static_cast<size_t>(std::max(first, 0));
            m_VertexCursor = keep * 4;
            m_CursorPositions.resize(keep);
            m_Advances.resize(keep);
            m_Sizes.resize(keep);
            // The dropped line's indices go with it.
            for (dynamic_array<uint16_t>& list : m_Indices)
                while (!list.empty() && list.back() >= keep * 4)
                    list.resize(list.size() - 6);
            return false;
        }
    }
    if (m_Settings.alignByGeometry) {
        for (int32_t c = first; c < end && c <= m_Count; ++c)
            for (int k = 0; k < 4; ++k) {
                const float y = m_Vertices[static_cast<size_t>(c) * 4 + k].position.y;
                m_SmallestTop = std::min(m_SmallestTop, y);
                m_LargestBottom = std::max(m_LargestBottom, y);
            }
    } else {
        m_SmallestTop = std::min(m_SmallestTop, m_Pen.y - a);
        m_LargestBottom = std::max(m_LargestBottom, bottom);
    }
    m_PreviousDescent = d;
    m_Lines.push_back(TextLineInfo{m_LineStart, SaturatingInt(Metric(font.GetLineSpacing(), s)), m_Pen.y - a});
    return true;
}

float TextLayout::LineShift(int32_t first, int32_t measuredTo) const
{
    if (first > measuredTo || measuredTo < 0)
        return 0.0f;
    const size_t e = static_cast<size_t>(measuredTo);
    const float end =
        m_Settings.alignByGeometry ? m_Vertices[e * 4 + 1].position.x : m_CursorPositions[e].x + m_Advances[e];
    const float start =
        m_Settings.alignByGeometry ? m_Vertices[static_cast<size_t>(first) * 4].position.x : m_CursorPositions[first].x;
    switch (m_Settings.alignment) {
    case 2:
        return -Snap(end);
    case 1:
        return -Snap((start + end) / 2.0f);
    case 0:
        return -Snap(start);
    default:
        return 0.0f;
    }
}

Rectf TextLayout::GetTextRect() const
{
    const float top = Snap(m_SmallestTop);
    const float height = Snap(m_LargestBottom) - top;
    const float w = Snap(m_WidestLine);
    switch (m_Settings.alignment) {
    case 2:
        return Rectf(-w, top, w, height);
    case 1:
        return Rectf(-Snap(m_WidestLine / 2.0f), top, w, height);
    case 0:
        return Rectf(0.0f, top, w, height);
    default:
        return Rectf(0.0f, top, 0.0f, height);
    }
}

Vector2f GetAnchorPoint(int anchor, float textHeight, const Rectf& rect, bool pixelSnap)
{
    if (anchor < 0 || anchor > 8)
        return Vector2f(0.0f, 0.0f);
    const int column = anchor % 3, row = anchor / 3;
    float x = column == 0 ? rect.x : column == 1 ? rect.width / 2.0f + rect.x : rect.x + rect.width;
    float y = row == 0   ? rect.y
              : row == 1 ? (2.0f * rect.y + rect.height - textHeight) / 2.0f
                         : rect.y + rect.height - textHeight;
    if (pixelSnap) {
        x = std::floor(x + 0.5f);
        y = std::floor(y + 0.5f);
    }
    return Vector2f(x, y);
}

Vector3f GetPivotOffset(const Vector2f& extents, const Rectf& textRect, int anchor, const Vector2f& pivot, bool snapped)
{
    const bool valid = anchor >= 0 && anchor <= 8;
    const int column = valid ? anchor % 3 : -1, row = valid ? anchor / 3 : -1;
    float ox = (column == 1 ? extents.x / 2.0f : column == 2 ? extents.x : 0.0f) - pivot.x * extents.x;
    float oy = row == 0   ? -textRect.y
               : row == 1 ? (extents.y - textRect.height) / 2.0f - textRect.y
               : row == 2 ? extents.y - (textRect.y + textRect.height)
                          : 0.0f;
    oy -= (1.0f - pivot.y) * extents.y;
    if (snapped) {
        ox = std::floor(ox + 0.5f);
        oy = std::floor(oy + 0.5f);
    }
    return Vector3f(ox, oy, 0.0f);
}
