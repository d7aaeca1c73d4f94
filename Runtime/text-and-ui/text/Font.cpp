#include "Runtime/text-and-ui/text/Font.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/serialization/transfer/StoredMap.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/text-and-ui/text/FontFaceCache.h"
#include "Runtime/textures/Texture2D.h"

namespace {

InvalidateTextMeshesFunction gInvalidateTextMeshes = nullptr;
FontTextureRebuiltFunction gTextureRebuilt = nullptr;

int32_t CurrentFrame()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// Key order of the lookup table: index (unsigned), size, style, scale.
bool KeyLess(const CharacterInfo& a, const CharacterInfo& b)
{
    if (a.index != b.index)
        return a.index < b.index;
    if (a.size != b.size)
        return a.size < b.size;
    if (a.style != b.style)
        return a.style < b.style;
    return a.scale < b.scale;
}

bool KeyEqual(const CharacterInfo& a, const CharacterInfo& b)
{
    return a.index == b.index && a.size == b.size && a.style == b.style && a.scale == b.scale;
}

} // namespace

void SetInvalidateTextMeshesFunction(InvalidateTextMeshesFunction function)
{
    gInvalidateTextMeshes = function;
}

void SetFontTextureRebuiltFunction(FontTextureRebuiltFunction function)
{
    gTextureRebuilt = function;
}

template <class TransferFunction> void CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(index, "index");
    transfer.Transfer(uv, "uv");
    transfer.Transfer(vert, "vert");
    transfer.Transfer(advance, "advance");
    transfer.Transfer(flipped, "flipped");
    transfer.Align();
    if constexpr (TransferFunction::IsReading()) {
        scale = 1.0f;
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>) {
            if (transfer.IsVersionAtMost(1))
                advance = vert.width;
        }
    }
}

namespace TextRenderingPrivate {

VORLA_IMPLEMENT_OBJECT_CLASS(Font)
VORLA_REGISTER_ENGINE_CLASS(Font, &Font::InitializeClass, nullptr, &Font::CleanupClass);

Font::Font(MemoryLabel label, CreationMode mode)
    : TextRendering::Font(label, mode), m_KerningValues(kMemLabelFont), m_CharacterRects(kMemLabelFont),
      m_CharacterCache(kMemLabelFont), m_FontData(label), m_FontNames(kMemLabelFont), m_FallbackFonts(kMemLabelFont),
      m_FreePoints(kMemLabelFont), m_PlacedRects(kMemLabelFont)
{
    ResetPacker();
    void* memory = VORLA_MALLOC(kMemLabelFont, sizeof(FontFaceCache));
    m_FaceCache = new (memory) FontFaceCache();
}

Font::~Font()
{
    // Faces read m_FontData: they close before the tables go.
    m_FaceCache->~FontFaceCache();
    VORLA_FREE(kMemLabelFont, m_FaceCache);
}

void Font::Reset()
{
    Super::Reset();
    m_Tracking = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

template <class TransferFunction> void Font::TransferFields(TransferFunction& transfer)
{
    Super::TransferFields(transfer);
    transfer.SetVersion(5);
    if constexpr (TransferFunction::IsReading()) {
        // The faces opened from the font data read it in place: close them before it changes.
        m_FaceCache->Clear();
    }
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Tracking, "m_Tracking");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    // A dynamic font's records are made at run time: an empty list is written, one read
    // is dropped.
    if constexpr (TransferFunction::IsWriting()) {
        if (IsDynamic()) {
            dynamic_array<CharacterInfo> none(kMemLabelTempAlloc);
            transfer.Transfer(none, "m_CharacterRects");
        } else {
            transfer.Transfer(m_CharacterRects, "m_CharacterRects");
        }
    } else {
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
        if constexpr (TransferFunction::IsReading()) {
            if (IsDynamic())
                m_CharacterRects.clear();
        }
    }
    transfer.Transfer(m_Texture, "m_Texture");
    TransferMap(transfer, m_KerningValues, "m_KerningValues");
    transfer.Transfer(m_PixelScale, "m_PixelScale");
    transfer.Align();
    transfer.Transfer(static_cast<dynamic_array<char>&>(m_FontData), "m_FontData");
    transfer.Align();
    float size = static_cast<float>(m_FontSize);
    transfer.Transfer(size, "m_FontSize");
    if constexpr (TransferFunction::IsReading()) {
        // NaN and values outside the integer range read as 0, the rest truncated.
        m_FontSize =
            std::isfinite(size) && size > -2147483648.0f && size < 2147483648.0f ? static_cast<int32_t>(size) : 0;
    }
    transfer.Transfer(m_Ascent, "m_Ascent");
    transfer.Transfer(m_Descent, "m_Descent");
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle");
    transfer.Transfer(m_FontNames, "m_FontNames");
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts");
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        ConvertOldData(transfer);
    if constexpr (TransferFunction::IsReading())
        ClampStoredValues();
    if constexpr (TransferFunction::IsReading())
        std::stable_sort(m_KerningValues.begin(), m_KerningValues.end(),
                         [](const FontKerningEntry& a, const FontKerningEntry& b) {
                             if (a.first.first != b.first.first)
                                 return a.first.first < b.first.first;
                             return a.first.second < b.first.second;
                         });
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(Font)

namespace {

struct PerCharacterKerning
{
    int32_t first = 0;
    float second = 0.0f;
    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kAllowTypeMismatch = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

} // namespace

template <class TransferFunction> void Font::ConvertOldData(TransferFunction& transfer)
{
    if (transfer.IsVersionAtMost(3)) {
        bool grid = false;
        transfer.Transfer(grid, "m_GridFont");
        if (grid) {
            int32_t countX = 0, countY = 0;
            dynamic_array<PerCharacterKerning> kerning(kMemLabelTempAlloc);
            transfer.Transfer(countX, "m_FontCountX");
            transfer.Transfer(countY, "m_FontCountY");
            transfer.Transfer(kerning, "m_PerCharacterKerning");
            const int64_t cells = static_cast<int64_t>(countX) * static_cast<int64_t>(countY);
            if (countX < 1 || countY < 1 || cells > 65536) {
                ErrorStringObject("The grid of the font is out of range; it gets no characters", GetInstanceID());
            } else {
                m_PixelScale = -static_cast<float>(countX);
                m_CharacterRects.clear();
                for (int32_t i = 0; i < cells; ++i) {
                    CharacterInfo info;
                    const int32_t column = i % countX, row = i / countX;
                    info.index = static_cast<uint32_t>(i);
                    info.uv = Rectf(static_cast<float>(column) / countX, 1.0f - static_cast<float>(row + 1) / countY,
                                    1.0f / countX, 1.0f / countY);
                    info.vert = Rectf(0.0f, 0.0f, 1.0f, -1.0f);
                    info.advance = 1.0f;
                    for (const PerCharacterKerning& k : kerning)
                        if (OffsetCode(k.first) == i)
                            info.advance = k.second;
                    m_CharacterRects.push_back(info);
                }
            }
        }
    }
    if (transfer.IsVersionAtMost(4))
        m_Descent = m_Ascent - m_LineSpacing;
    if (transfer.IsVersionAtMost(1))
        m_LineSpacing += 1.0f;
}

void Font::ClampStoredValues()
{
    bool clamped = false;
    const auto clamp = [&clamped](int32_t& value, int32_t low, int32_t high) {
        const int32_t inRange = std::clamp(value, low, high);
        clamped = clamped || inRange != value;
        value = inRange;
    };
    clamp(m_FontSize, 0, kMaxCharacterSize);
    clamp(m_CharacterPadding, 0, kMaxCharacterPadding);
    clamp(m_CharacterSpacing, 0, kMaxCharacterPadding);
    clamp(m_AsciiStartOffset, -kMaxAsciiStartOffset, kMaxAsciiStartOffset);
    if (clamped)
        ErrorStringObject("The font's stored size, character padding, spacing or start offset is out of range; it "
                          "is clamped",
                          GetInstanceID());
}

void Font::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (m_PixelScale < 0.0f) {
        Texture* texture = nullptr;
        if (Object* object = PPtrToObject(GetTextureInstanceID()))
            texture = IsDerivedFrom(object, Texture::kClassID) ? static_cast<Texture*>(object) : nullptr;
        const float scale = texture != nullptr && texture->GetDataWidth() > 0
                                ? -m_PixelScale / static_cast<float>(texture->GetDataWidth())
                                : 1.0f;
        m_PixelScale = scale;
        for (CharacterInfo& info : m_CharacterRects) {
            info.vert = Rectf(0.0f, 0.0f, 1.0f / scale, -1.0f / scale);
            info.advance = info.advance / scale;
        }
        m_LineSpacing = m_LineSpacing / scale;
    }
    RebuildCharacterCache();
    if (IsDynamic()) {
        if (m_FontNames.empty()) {
            ErrorStringObject("Font does not contain font names!", GetInstanceID());
            m_FontNames.push_back(EngineString("Arial"));
        }
        LoadFontFromMemory();
        ResetCachedTexture();
        if (mode == 0 || (mode & 1) != 0)
            InvokeTextureRebuilt();
    }
    if ((mode & 1) == 0)
        InvalidateTextMeshes();
}

int32_t Font::ConvertCharacter(int32_t code) const
{
    if (m_ConvertCase == 2 || m_ConvertCase == 1) {
        int32_t low = code & 0xFF;
        if (m_ConvertCase == 2 && low >= 'A' && low <= 'Z')
            low += 32;
        else if (m_ConvertCase == 1 && low >= 'a' && low <= 'z')
            low -= 32;
        // Read back as a signed byte, as stored tables expect.
        return OffsetCode(static_cast<int8_t>(static_cast<uint8_t>(low)));
    }
    return OffsetCode(code);
}

CharacterInfo* Font::FindRecord(int32_t code, int32_t size, uint32_t style, float scale)
{
    if (size == 0)
        size = m_FontSize;
    if (size > kMaxCharacterSize)
        size = kMaxCharacterSize;
    if (!IsDynamic()) {
        if (style != 0 || size != m_FontSize) {
            WarningStringObject("Font size and style overrides are only supported for dynamic fonts.", GetInstanceID());
            size = 0;
        }
        style = 0;
    }
    CharacterInfo key;
    key.index = static_cast<uint32_t>(ConvertCharacter(code));
    key.size = size;
    key.style = style;
    key.scale = scale;
    // Layout asks for a glyph's advance and then its quad: the last hit is tried first. The
    // key check keeps it right when the cache has changed since.
    if (m_LastFound < m_CharacterCache.size() && KeyEqual(m_CharacterCache[m_LastFound], key))
        return &m_CharacterCache[m_LastFound];
    CharacterInfo* found = std::lower_bound(m_CharacterCache.begin(), m_CharacterCache.end(), key, KeyLess);
    if (found == m_CharacterCache.end() || !KeyEqual(*found, key))
        return nullptr;
    m_LastFound = static_cast<size_t>(found - m_CharacterCache.begin());
    return found;
}

bool Font::HasCharacter(int32_t code, int32_t size, uint32_t style)
{
    if (IsDynamic())
        return code > 31;
    return HasCharacterInTexture(code, size, style, 1.0f);
}

bool Font::HasCharacterInTexture(int32_t code, int32_t size, uint32_t style, float scale)
{
    CharacterInfo* info = FindRecord(code, size, style, scale);
    if (info == nullptr)
        return false;
    info->lastUsedFrame = CurrentFrame();
    return true;
}

void Font::GetCharacterRenderInfo(int32_t code, int32_t size, uint32_t style, float scale, Rectf& vert, Rectf& uv,
                                  bool& flipped)
{
    if (const CharacterInfo* info = FindRecord(code, size, style, scale)) {
        vert = info->vert;
        uv = info->uv;
        flipped = info->flipped;
        return;
    }
    vert = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    uv = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    flipped = false;
}

float Font::GetCharacterAdvance(int32_t code, int32_t size, uint32_t style, float scale)
{
    const CharacterInfo* info = FindRecord(code, size, style, scale);
    return info != nullptr ? info->advance * m_Tracking : 0.0f;
}

float Font::GetKerning(uint16_t first, uint16_t second) const
{
    FontKerningEntry key;
    key.first.first = first;
    key.first.second = second;
    const auto less = [](const FontKerningEntry& a, const FontKerningEntry& b) {
        if (a.first.first != b.first.first)
            return a.first.first < b.first.first;
        return a.first.second < b.first.second;
    };
    const FontKerningEntry* found = std::lower_bound(m_KerningValues.begin(), m_KerningValues.end(), key, less);
    return found != m_KerningValues.end() && !less(key, *found) ? found->second : 0.0f;
}

int32_t Font::GetTextureInstanceID() const
{
    if (PPtrToObject(m_Texture.GetInstanceID()) != nullptr)
        return m_Texture.GetInstanceID();
    Material* material = m_DefaultMaterial.Get();
    if (material == nullptr)
        return 0;
    static FastPropertyName mainTex("_MainTex");
    Texture* texture = material->GetTexture(mainTex.GetIndex());
    return texture != nullptr ? texture->GetInstanceID() : 0;
}

Texture2D* Font::GetTexture2D() const
{
    Object* object = PPtrToObject(m_Texture.GetInstanceID());
    return object != nullptr && IsDerivedFrom(object, Texture2D::kClassID) ? static_cast<Texture2D*>(object) : nullptr;
}

void Font::InsertIntoCache(const CharacterInfo& info)
{
    CharacterInfo* at = std::lower_bound(m_CharacterCache.begin(), m_CharacterCache.end(), info, KeyLess);
    if (at != m_CharacterCache.end() && KeyEqual(*at, info))
        return; // the first of two equal keys wins
    const size_t position = static_cast<size_t>(at - m_CharacterCache.begin());
    m_CharacterCache.push_back(info);
    std::rotate(m_CharacterCache.begin() + position, m_CharacterCache.end() - 1, m_CharacterCache.end());
}

void Font::RebuildCharacterCache()
{
    m_CharacterCache.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i) {
        CharacterInfo& info = m_CharacterRects[i];
        if (info.index == 0xFFFFFFFFu)
            info.index = static_cast<uint32_t>(i);
        if (info.size == 0)
            info.size = m_FontSize;
        InsertIntoCache(info);
    }
}

void Font::AddCharacterInfo(const Rectf& uv, const Rectf& vert, int32_t code, bool flipped, int32_t size,
                            uint32_t style, float advance, float scale)
{
    CharacterInfo info;
    info.index = static_cast<uint32_t>(OffsetCode(code));
    info.uv = uv;
    info.vert = vert;
    info.flipped = flipped;
    info.size = size == 0 ? m_FontSize : size;
    info.style = style;
    info.advance = advance;
    info.scale = scale;
    info.lastUsedFrame = CurrentFrame();
    m_CharacterRects.push_back(info);
    InsertIntoCache(info);
}

void Font::InvokeTextureRebuilt()
{
    if (gTextureRebuilt != nullptr)
        gTextureRebuilt(*this);
}

void Font::InvalidateTextMeshes()
{
    // The text mesh cache drops its meshes; no text mesh component class exists to rebuild.
    if (gInvalidateTextMeshes != nullptr)
        gInvalidateTextMeshes();
}

void Font::ResetAllFontTextures()
{
    dynamic_array<Object*> fonts(kMemLabelTempAlloc);
    Object::FindObjectsOfType(Font::kClassID, fonts, false);
    for (Object* object : fonts)
        static_cast<Font*>(object)->ResetCachedTexture();
    InvalidateTextMeshes();
}

} // namespace TextRenderingPrivate
