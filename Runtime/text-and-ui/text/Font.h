// The font asset (class 128, "Font"): glyph records, line metrics and the glyph texture.
// A static font keeps pre-rendered records stored with the asset; a dynamic font
// (m_ConvertCase -2) renders glyphs on demand from its font data through FreeType into
// its own 8-bit alpha texture (DynamicFont.cpp). Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/references/PPtr.h"

class Material;
class Texture;
class Texture2D;
struct TextFormatChange;

// One glyph of a font at a size, style and pixel scale.
struct CharacterInfo
{
    uint32_t index = 0; // code after conversion; all bits set in a stored record: its position
    Rectf uv;           // dynamic glyphs: y at the far texel edge, negative height
    Rectf vert;         // quad relative to the pen, font units, height negative downwards
    float advance = 0.0f;
    int32_t size = 0; // 0 in a stored record: the font's size
    uint32_t style = 0;
    float scale = 1.0f;
    int32_t lastUsedFrame = 0;
    bool flipped = false;

    static const char* GetTypeString() { return "CharacterInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A kerning pair as stored: ((first, second) -> offset).
struct FontKerningEntry
{
    struct Characters
    {
        uint16_t first = 0;
        uint16_t second = 0;
        static const char* GetTypeString() { return "pair"; }
        static constexpr bool kAllowTypeMismatch = true;
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
        }
    };
    Characters first;
    float second = 0.0f;

    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kAllowTypeMismatch = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// The font file's bytes: stored as a vector of "char", filled from byte buffers.
struct FontBytes : dynamic_array<char>
{
    using dynamic_array<char>::dynamic_array;
    using dynamic_array<char>::AssignRange;
    void AssignRange(const uint8_t* first, const uint8_t* last)
    {
        AssignRange(reinterpret_cast<const char*>(first), reinterpret_cast<const char*>(last));
    }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(data()); }
};

namespace TextRendering {

// What text code outside the module sees of a font.
class Font : public NamedObject
{
public:
    Font(MemoryLabel label, CreationMode mode) : NamedObject(label, mode) {}
    virtual bool HasCharacter(int32_t code, int32_t size, uint32_t style) = 0;
};

} // namespace TextRendering

class FontFaceCache;

namespace TextRenderingPrivate {

struct FontPoint
{
    int32_t x, y;
};

struct FontRect
{
    int32_t x, y, width, height;
};

class Font : public TextRendering::Font
{
    VORLA_OBJECT_CLASS(Font, TextRendering::Font, 128)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    static constexpr int32_t kDynamicFont = -2;
    static constexpr int32_t kMaxCharacterSize = 500;
    // What a stored font may hold: larger padding and spacing are clamped to this, and the
    // character offset to within plus or minus kMaxAsciiStartOffset.
    static constexpr int32_t kMaxCharacterPadding = 64;
    static constexpr int32_t kMaxAsciiStartOffset = 65536;

    Font(MemoryLabel label, CreationMode mode);
    ~Font() override;

    // The FreeType library and the process-wide tables live from here to CleanupClass.
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void AwakeAfterLoad(int mode) override;

    // Lookups (size 0: the font's size; sizes clamp to 500).
    int32_t ConvertCharacter(int32_t code) const;
    bool HasCharacter(int32_t code, int32_t size, uint32_t style) override;
    bool HasCharacterInTexture(int32_t code, int32_t size, uint32_t style, float scale);
    void GetCharacterRenderInfo(int32_t code, int32_t size, uint32_t style, float scale, Rectf& vert, Rectf& uv,
                                bool& flipped);
    float GetCharacterAdvance(int32_t code, int32_t size, uint32_t style, float scale);
    // The cached glyph record of the key, or null. Valid until glyphs are next cached.
    const CharacterInfo* FindCharacter(int32_t code, int32_t size, uint32_t style, float scale)
    {
        return FindRecord(code, size, style, scale);
    }
    // The kerning offset of the pair, 0 when none is stored.
    float GetKerning(uint16_t first, uint16_t second) const;
    int32_t GetTextureInstanceID() const;
    Texture2D* GetTexture2D() const;

    void RebuildCharacterCache();
    void AddCharacterInfo(const Rectf& uv, const Rectf& vert, int32_t code, bool flipped, int32_t size, uint32_t style,
                          float advance, float scale);

    // Dynamic fonts (no-ops answering true for static ones).
    bool CacheFontForText(const uint16_t* characters, int32_t count, int32_t size, uint32_t style,
                          const TextFormatChange* changes, int32_t changeCount, float scale);
    bool ResetCachedTexture();
    void GrowTexture(int32_t glyphSize);
    bool AddCharacterToTexture(int32_t code, int32_t size, uint32_t style, float scale);
    // The glyph's 8-bit bitmap (null when none) with its sizes, rectangle and advance.
    const uint8_t* GetCharacterBitmap(int32_t code, int32_t size, uint32_t style, float scale, int32_t& width,
                                      int32_t& rows, int32_t& pitch, Rectf& rect, float& advance);
    void LoadFontFromMemory();
    bool SetupLineMetrics(const dynamic_array<EngineString>& names);
    void InvokeTextureRebuilt();
    static void InvalidateTextMeshes();
    static void ResetAllFontTextures();
    static int32_t GetNumCharactersThatFitWithinWidth(Font& font, const uint16_t* characters, int32_t count,
                                                      int32_t size, uint32_t style, float width);
    static int32_t GetFontRenderingLoadFlags(int32_t mode);

    bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }
    int32_t GetFontSize() const { return m_FontSize; }
    void SetFontSize(int32_t size) { m_FontSize = size; }
    void SetLineMetrics(float ascent, float descent, float lineSpacing)
    {
        m_Ascent = ascent;
        m_Descent = descent;
        m_LineSpacing = lineSpacing;
    }
    float GetAscent() const { return m_Ascent; }
    float GetDescent() const { return m_Descent; }
    float GetLineSpacing() const { return m_LineSpacing; }
    float GetPixelScale() const { return m_PixelScale; }
    float GetTracking() const { return m_Tracking; }
    int32_t GetConvertCase() const { return m_ConvertCase; }
    void SetConvertCase(int32_t value) { m_ConvertCase = value; }
    int32_t GetAsciiStartOffset() const { return m_AsciiStartOffset; }
    void SetAsciiStartOffset(int32_t value) { m_AsciiStartOffset = value; }
    int32_t GetCharacterPadding() const { return m_CharacterPadding; }
    void SetCharacterPadding(int32_t value) { m_CharacterPadding = value; }
    int32_t GetCharacterSpacing() const { return m_CharacterSpacing; }
    void SetCharacterSpacing(int32_t value) { m_CharacterSpacing = value; }
    int32_t GetFontRenderingMode() const { return m_FontRenderingMode; }
    void SetFontRenderingMode(int32_t mode) { m_FontRenderingMode = mode; }
    uint32_t GetDefaultStyle() const { return m_DefaultStyle; }
    void SetDefaultStyle(uint32_t style) { m_DefaultStyle = style; }
    PPtr<Material> GetMaterial() const { return m_DefaultMaterial; }
    void SetMaterial(PPtr<Material> material) { m_DefaultMaterial = material; }
    PPtr<Texture> GetTexture() const { return m_Texture; }
    void SetTexture(PPtr<Texture> texture) { m_Texture = texture; }
    FontBytes& GetFontData() { return m_FontData; }
    dynamic_array<EngineString>& GetFontNames() { return m_FontNames; }
    dynamic_array<PPtr<Font>>& GetFallbackFonts() { return m_FallbackFonts; }
    dynamic_array<CharacterInfo>& GetCharacterRects() { return m_CharacterRects; }
    const dynamic_array<CharacterInfo>& GetCharacterCache() const { return m_CharacterCache; }
    dynamic_array<FontKerningEntry>& GetKerningValues() { return m_KerningValues; }
    int32_t GetTexWidth() const { return m_TexWidth; }
    int32_t GetTexHeight() const { return m_TexHeight; }
    int32_t GetTileSize() const { return m_TileSize; }
    int32_t GetTileIndex() const { return m_TileIndex; }
    FontFaceCache& GetFaceCache() { return *m_FaceCache; }

private:
    template <class TransferFunction> void ConvertOldData(TransferFunction& transfer);
    // code - m_AsciiStartOffset in 64 bits, wrapped to 32 as the records store it.
    int32_t OffsetCode(int32_t code) const
    {
        return static_cast<int32_t>(static_cast<int64_t>(code) - static_cast<int64_t>(m_AsciiStartOffset));
    }
    // Brings the stored size, padding, spacing and character offset into range, with one error.
    void ClampStoredValues();
    // The record of the key, or null (size and style as the lookups adjust them).
    CharacterInfo* FindRecord(int32_t code, int32_t size, uint32_t style, float scale);
    void InsertIntoCache(const CharacterInfo& info);
    void ResetPacker();
    // The size glyphs are packed into: the texture as last created (a failed grow leaves
    // m_TexWidth and m_TexHeight at the maximum until a reset succeeds).
    int32_t PackWidth() const { return m_RealTexWidth > 0 ? std::min(m_TexWidth, m_RealTexWidth) : m_TexWidth; }
    int32_t PackHeight() const { return m_RealTexHeight > 0 ? std::min(m_TexHeight, m_RealTexHeight) : m_TexHeight; }
    void AddFreePoint(const FontPoint& point);
    bool IsRectFree(const FontRect& rect) const;
    bool PlaceRect(int32_t width, int32_t height, FontRect& placed);
    void* FindFace(int32_t code, uint32_t style);
    void* FindFaceForName(const char* name, uint32_t style, int32_t code);
    void* GetFace(const char* name, uint32_t style);
    void* LoadOSFace(const char* name, uint32_t style);
    void UploadGlyph(Texture2D& texture, const uint8_t* bitmap, int32_t width, int32_t rows, int32_t x, int32_t y);

    float m_LineSpacing = 0.1f;
    int32_t m_FontSize = 0;
    PPtr<Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    dynamic_array<FontKerningEntry> m_KerningValues;
    float m_Tracking = 1.0f;
    int32_t m_CharacterSpacing = 0;
    int32_t m_CharacterPadding = 1;
    int32_t m_AsciiStartOffset = 0;
    int32_t m_ConvertCase = 0;
    float m_PixelScale = 0.1f;
    dynamic_array<CharacterInfo> m_CharacterRects;
    dynamic_array<CharacterInfo> m_CharacterCache;
    size_t m_LastFound = 0;
    FontBytes m_FontData;
    dynamic_array<EngineString> m_FontNames;
    dynamic_array<PPtr<Font>> m_FallbackFonts;
    uint32_t m_DefaultStyle = 0;
    float m_Ascent = 0.0f;
    float m_Descent = 0.0f;
    int32_t m_FontRenderingMode = 0;

    int32_t m_TexWidth = 256;
    int32_t m_TexHeight = 256;
    // The texture's size as last created: uploads stay inside it even when a failed grow
    // left m_TexWidth and m_TexHeight at the maximum.
    int32_t m_RealTexWidth = 0;
    int32_t m_RealTexHeight = 0;
    int32_t m_TileSize = 1;
    int32_t m_TileIndex = 0;
    dynamic_array<FontPoint> m_FreePoints; // ordered by x + y, then x
    size_t m_NextPoint = 0;
    dynamic_array<FontRect> m_PlacedRects;
    FontFaceCache* m_FaceCache = nullptr;
};

} // namespace TextRenderingPrivate

// The text mesh cache's flush, run by InvalidateTextMeshes; null until that cache exists.
typedef void (*InvalidateTextMeshesFunction)();
void SetInvalidateTextMeshesFunction(InvalidateTextMeshesFunction function);
// The scripts' notification of a rebuilt font texture (the managed Font's
// "InvokeTextureRebuilt_Internal"), set by the scripting side; null: nothing is told.
typedef void (*FontTextureRebuiltFunction)(TextRenderingPrivate::Font& font);
void SetFontTextureRebuiltFunction(FontTextureRebuiltFunction function);
