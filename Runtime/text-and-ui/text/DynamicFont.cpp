// Dynamic fonts: faces through FreeType (the font's own data, its fallback fonts, then the
// system's fonts), glyphs rendered on demand and packed tile by tile into the font's
// 8-bit alpha texture, which grows and is refilled when it is full.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/text-and-ui/text/FontFaceCache.h"
#include "Runtime/text-and-ui/text/TextFormatStack.h"
#include "Runtime/textures/Texture2D.h"

namespace {

FT_Library gLibrary = nullptr;
FT_Memory gMemory = nullptr;
FT_Bitmap gConvertBitmap;
bool gConvertBitmapUsed = false;
int gRebuildNesting = 0;

struct OSFontEntry
{
    std::string path; // empty: known not to be available
    int32_t faceIndex = 0;
};

struct OSFontTable
{
    std::map<FontFaceCache::Key, OSFontEntry> fonts;
    std::set<std::string> scannedPaths;
};

OSFontTable* gOSFonts = nullptr;
std::vector<std::string>* gFallbackNames = nullptr;

void* FontMemoryAlloc(FT_Memory, long size)
{
    return LabelledMalloc(static_cast<size_t>(size), kMemLabelFont, 16, __FILE__, __LINE__);
}

void FontMemoryFree(FT_Memory, void* block)
{
    LabelledFree(block, kMemLabelFont);
}

void* FontMemoryRealloc(FT_Memory, long, long newSize, void* block)
{
    return LabelledRealloc(block, static_cast<size_t>(newSize), 16, kMemLabelFont, 0, __FILE__, __LINE__);
}

OSFontTable& OSFonts()
{
    if (gOSFonts == nullptr)
        gOSFonts = new OSFontTable();
    return *gOSFonts;
}

const std::vector<std::string>& FallbackNames()
{
    if (gFallbackNames == nullptr)
        gFallbackNames = new std::vector<std::string>();
    if (gFallbackNames->empty()) {
        for (const char* name : {"Arial", "Arial Unicode MS", "Helvetica Neue", "Microsoft Sans Serif",
                                 "Microsoft YaHei", "Gulim", "Malgun Gothic", "MS Gothic", "Nirmala UI"})
            gFallbackNames->push_back(name);
        for (const char* const* name = GetPlatformFallbackFonts(); *name != nullptr; ++name)
            gFallbackNames->push_back(*name);
        gFallbackNames->push_back("LastResort");
    }
    return *gFallbackNames;
}

uint32_t FaceStyle(FT_Face face)
{
    return ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? 1u : 0u) |
           ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0 ? 2u : 0u);
}

FT_Face OpenFace(const char* path, int32_t index)
{
    if (gLibrary == nullptr)
        return nullptr;
    FT_Face face = nullptr;
    return FT_New_Face(gLibrary, path, index, &face) == 0 ? face : nullptr;
}

// Registers every scalable face of the file under (family, style) unless already known.
void ScanFontFile(const std::string& path)
{
    int32_t count = 1;
    for (int32_t i = 0; i < count; ++i) {
        FT_Face face = OpenFace(path.c_str(), i);
        if (face == nullptr)
            continue;
        if (i == 0)
            count = static_cast<int32_t>(std::max<FT_Long>(face->num_faces, 1));
        if (face->family_name != nullptr && FT_IS_SCALABLE(face)) {
            const FontFaceCache::Key key(face->family_name, FaceStyle(face));
            OSFontTable& table = OSFonts();
            if (table.fonts.find(key) == table.fonts.end())
                table.fonts[key] = OSFontEntry{path, i};
        }
        FT_Done_Face(face);
    }
}

int32_t PowerOfTwoAtLeast(int32_t value)
{
    if (value <= 0)
        return 0;
    int32_t result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

bool PointLess(const TextRenderingPrivate::FontPoint& a, const TextRenderingPrivate::FontPoint& b)
{
    if (a.x + a.y != b.x + b.y)
        return a.x + a.y < b.x + b.y;
    return a.x < b.x;
}

} // namespace

bool FontFaceCache::Find(const std::string& name, uint32_t style, void*& face) const
{
    auto found = m_Faces.find(Key(name, style));
    if (found == m_Faces.end())
        return false;
    face = found->second;
    return true;
}

void FontFaceCache::Add(const std::string& name, uint32_t style, void* face)
{
    if (!m_Faces.emplace(Key(name, style), face).second && face != nullptr && gLibrary != nullptr)
        FT_Done_Face(static_cast<FT_Face>(face));
}

void FontFaceCache::Clear()
{
    // Without the library its faces are gone already.
    if (gLibrary != nullptr) {
        for (auto& entry : m_Faces)
            if (entry.second != nullptr)
                FT_Done_Face(static_cast<FT_Face>(entry.second));
    }
    m_Faces.clear();
}

namespace TextRenderingPrivate {

void Font::InitializeClass()
{
    FallbackNames();
    gMemory = static_cast<FT_Memory>(VORLA_MALLOC(kMemLabelFont, sizeof(*gMemory)));
    gMemory->user = nullptr;
    gMemory->alloc = &FontMemoryAlloc;
    gMemory->free = &FontMemoryFree;
    gMemory->realloc = &FontMemoryRealloc;
    if (FT_New_Library(gMemory, &gLibrary) != 0) {
        gLibrary = nullptr;
        VORLA_FREE(kMemLabelFont, gMemory);
        gMemory = nullptr;
        ErrorString("Could not initialize FreeType");
        return;
    }
    FT_Add_Default_Modules(gLibrary);
}

void Font::CleanupClass()
{
    if (gLibrary != nullptr) {
        if (gConvertBitmapUsed)
            FT_Bitmap_Done(gLibrary, &gConvertBitmap);
        gConvertBitmapUsed = false;
        FT_Done_Library(gLibrary);
        gLibrary = nullptr;
    }
    if (gMemory != nullptr) {
        VORLA_FREE(kMemLabelFont, gMemory);
        gMemory = nullptr;
    }
    delete gOSFonts;
    gOSFonts = nullptr;
    delete gFallbackNames;
    gFallbackNames = nullptr;
}

int32_t Font::GetFontRenderingLoadFlags(int32_t mode)
{
    switch (mode) {
    case 0:
    case 3:
        return FT_LOAD_NO_HINTING;
    case 1:
        return FT_LOAD_DEFAULT;
    case 2:
        return FT_LOAD_TARGET_MONO;
    default:
        ErrorString("Unknown font rendering mode.");
        return FT_LOAD_NO_HINTING;
    }
}

void Font::LoadFontFromMemory()
{
    if (!m_FontData.empty() && m_FaceCache->IsEmpty() && gLibrary != nullptr) {
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(gLibrary, m_FontData.Bytes(), static_cast<FT_Long>(m_FontData.size()), 0, &face) != 0) {
            ErrorStringObject("Failed to load font from memory", GetInstanceID());
        } else {
            const std::string family = face->family_name != nullptr ? face->family_name : "Unreadeable font name.";
            if (m_FontNames.empty() || family != m_FontNames[0].c_str()) {
                m_FontNames.push_back(EngineString());
                std::rotate(m_FontNames.begin(), m_FontNames.end() - 1, m_FontNames.end());
                m_FontNames[0] = EngineString(family.c_str());
            }
            const uint32_t style = FaceStyle(face);
            m_FaceCache->Add(family, style, face);
            if (style != 0) {
                FT_Face plain = nullptr;
                if (FT_New_Memory_Face(gLibrary, m_FontData.Bytes(), static_cast<FT_Long>(m_FontData.size()), 0,
                                       &plain) == 0)
                    m_FaceCache->Add(family, 0, plain);
            }
        }
    }
    if (m_Ascent == 0.0f && !SetupLineMetrics(m_FontNames)) {
        dynamic_array<EngineString> fallbacks(kMemLabelTempAlloc);
        for (const std::string& name : FallbackNames())
            fallbacks.push_back(EngineString(name.c_str()));
        SetupLineMetrics(fallbacks);
    }
}

bool Font::SetupLineMetrics(const dynamic_array<EngineString>& names)
{
    for (const EngineString& name : names) {
        FT_Face face = static_cast<FT_Face>(GetFace(name.c_str(), 0));
        if (face == nullptr)
            continue;
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(m_FontSize, 0)));
        if (face->units_per_EM != 0) {
            const float pixelsPerEm = static_cast<float>(face->size->metrics.y_ppem);
            m_Ascent = static_cast<float>(face->ascender) * pixelsPerEm / face->units_per_EM;
            m_LineSpacing = static_cast<float>(face->height) * pixelsPerEm / face->units_per_EM;
        }
        return true;
    }
    return false;
}

void* Font::GetFace(const char* name, uint32_t style)
{
    void* face = nullptr;
    if (m_FaceCache->Find(name, style, face))
        return face;
    for (const PPtr<TextRenderingPrivate::Font>& fallback : m_FallbackFonts) {
        Font* font = fallback.Get();
        if (font != nullptr && font != this && font->m_FaceCache->Find(name, style, face))
            return face;
    }
    return LoadOSFace(name, style);
}

void* Font::LoadOSFace(const char* name, uint32_t style)
{
    OSFontTable& table = OSFonts();
    const FontFaceCache::Key key(name, style);
    auto found = table.fonts.find(key);
    OSFontEntry entry;
    if (found != table.fonts.end()) {
        entry = found->second;
    } else {
        const SystemFontInfo info = FindSystemFont(name, (style & 1u) != 0, (style & 2u) != 0);
        if (info.filePath.empty()) {
            table.fonts[key] = OSFontEntry{};
        } else {
            if (table.scannedPaths.insert(info.filePath).second)
                ScanFontFile(info.filePath);
            if (info.familyName == name) {
                auto scanned = table.fonts.find(key);
                if (scanned != table.fonts.end())
                    entry = scanned->second;
                else
                    table.fonts[key] = OSFontEntry{};
            } else {
                const FontFaceCache::Key matched(info.familyName, (info.bold ? 1u : 0u) | (info.italic ? 2u : 0u));
                auto other = table.fonts.find(matched);
                if (other != table.fonts.end()) {
                    entry = other->second;
                    table.fonts[key] = entry;
                } else {
                    table.fonts[matched] = OSFontEntry{};
                    table.fonts[key] = OSFontEntry{};
                }
            }
        }
    }
    if (entry.path.empty())
        return nullptr;
    // Only paths the platform's font lookup gave are ever opened.
    FT_Face face = OpenFace(entry.path.c_str(), entry.faceIndex);
    m_FaceCache->Add(name, style, face);
    void* cached = nullptr;
    m_FaceCache->Find(name, style, cached);
    return cached;
}

void* Font::FindFaceForName(const char* name, uint32_t style, int32_t code)
{
    if (FT_Face face = static_cast<FT_Face>(GetFace(name, style));
        face != nullptr && FT_Get_Char_Index(face, code) != 0)
        return face;
    if (style != 0) {
        if (FT_Face face = static_cast<FT_Face>(GetFace(name, 0));
            face != nullptr && FT_Get_Char_Index(face, code) != 0)
            return face;
    }
    return nullptr;
}

void* Font::FindFace(int32_t code, uint32_t style)
{
    for (const EngineString& fontName : m_FontNames) {
        if (void* face = FindFaceForName(fontName.c_str(), style, code))
            return face;
        std::string name = fontName.c_str();
        uint32_t stripped = style;
        if (size_t at = name.find(" Bold"); at != std::string::npos) {
            name.erase(at, 5);
            stripped |= 1u;
        }
        if (size_t at = name.find(" Italic"); at != std::string::npos) {
            name.erase(at, 7);
            stripped |= 2u;
        }
        if (void* face = FindFaceForName(name.c_str(), stripped, code))
            return face;
    }
    for (const std::string& name : FallbackNames())
        if (void* face = FindFaceForName(name.c_str(), style, code))
            return face;
    return nullptr;
}

const uint8_t* Font::GetCharacterBitmap(int32_t code, int32_t size, uint32_t style, float scale, int32_t& width,
                                        int32_t& rows, int32_t& pitch, Rectf& rect, float& advance)
{
    width = rows = pitch = 0;
    rect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    advance = 0.0f;
    if (size == 0)
        size = m_FontSize;
    FT_Face face = static_cast<FT_Face>(FindFace(code, style));
    if (face == nullptr) {
        Object* builtin = GetBuiltinResourceTable().FindResource(Font::kClassID, "Arial.ttf");
        if (builtin != nullptr && builtin != this && IsDerivedFrom(builtin, Font::kClassID))
            face = static_cast<FT_Face>(static_cast<Font*>(builtin)->FindFace(code, style));
    }
    if (face == nullptr || scale <= 0.0f)
        return nullptr;
    FT_Matrix transform;
    transform.xx = (style & 1u) != 0 && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0 ? 0x14000 : 0x10000;
    transform.xy = (style & 2u) != 0 && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0 ? 0x4000 : 0;
    transform.yx = 0;
    transform.yy = 0x10000;
    FT_Set_Transform(face, &transform, nullptr);
    const double charSize = static_cast<double>(size) * scale * 64.0;
    if (!(charSize >= 1.0 && charSize < 2147483647.0) ||
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(charSize), 72, 72) != 0)
        return nullptr;
    const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
    if (glyph == 0)
        return nullptr;
    const int32_t flags = GetFontRenderingLoadFlags(m_FontRenderingMode);
    if (FT_Load_Glyph(face, glyph, flags) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, flags == FT_LOAD_TARGET_MONO ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
        return nullptr;
    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY) {
        if (!gConvertBitmapUsed) {
            FT_Bitmap_Init(&gConvertBitmap);
            gConvertBitmapUsed = true;
        }
        if (FT_Bitmap_Convert(gLibrary, bitmap, &gConvertBitmap, 4) != 0)
            return nullptr;
        if (gConvertBitmap.num_grays > 1 && gConvertBitmap.num_grays < 256) {
            const int factor = 255 / (gConvertBitmap.num_grays - 1);
            const size_t bytes = static_cast<size_t>(std::abs(gConvertBitmap.pitch)) * gConvertBitmap.rows;
            for (size_t i = 0; i < bytes; ++i)
                gConvertBitmap.buffer[i] = static_cast<uint8_t>(gConvertBitmap.buffer[i] * factor);
        }
        bitmap = &gConvertBitmap;
    }
    width = static_cast<int32_t>(bitmap->width);
    rows = static_cast<int32_t>(bitmap->rows);
    pitch = std::abs(bitmap->pitch);
    rect = Rectf(slot->bitmap_left / scale, slot->bitmap_top / scale, width / scale, -rows / scale);
    advance = std::floor(static_cast<float>(slot->advance.x) / 64.0f / scale + 0.5f);
    if (width == 0 || rows == 0 || bitmap->buffer == nullptr)
        return nullptr;
    return bitmap->buffer;
}

void Font::ResetPacker()
{
    m_FreePoints.clear();
    m_PlacedRects.clear();
    m_FreePoints.push_back(FontPoint{0, 0});
    m_NextPoint = 0;
}

bool Font::IsRectFree(const FontRect& r) const
{
    if (r.x < 0 || r.y < 0 || r.x + r.width > m_TileSize || r.y + r.height > m_TileSize)
        return false;
    for (const FontRect& p : m_PlacedRects) {
        const int32_t left = std::max(r.x, p.x), right = std::min(r.x + r.width, p.x + p.width);
        const int32_t top = std::max(r.y, p.y), bottom = std::min(r.y + r.height, p.y + p.height);
        if (left < right && top < bottom)
            return false;
    }
    return true;
}

// Finds room for a w x h rectangle in the current tile, moving on to later tiles when it
// is full; false when no tile is left.
bool Font::PlaceRect(int32_t w, int32_t h, FontRect& placed)
{
    for (;;) {
        bool fromFirst = m_NextPoint == 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = m_NextPoint; i < m_FreePoints.size(); ++i) {
                FontRect r{m_FreePoints[i].x, m_FreePoints[i].y, w, h};
                if (!IsRectFree(r))
                    continue;
                while (IsRectFree(FontRect{r.x - 1, r.y, w, h}))
                    --r.x;
                while (IsRectFree(FontRect{r.x, r.y - 1, w, h}))
                    --r.y;
                m_PlacedRects.push_back(r);
                m_FreePoints.erase(m_FreePoints.begin() + i);
                m_NextPoint = i;
                if (r.x + w < m_TileSize)
                    AddFreePoint(FontPoint{r.x + w, r.y});
                if (r.y + h < m_TileSize)
                    AddFreePoint(FontPoint{r.x, r.y + h});
                placed = r;
                return true;
            }
            if (fromFirst)
                break;
            m_NextPoint = 0;
            fromFirst = true;
        }
        const int32_t tiles = (PackHeight() / m_TileSize) * (PackWidth() / m_TileSize);
        if (m_TileIndex + 1 >= tiles)
            return false;
        ++m_TileIndex;
        ResetPacker();
    }
}

void Font::AddFreePoint(const FontPoint& point)
{
    FontPoint* at = std::lower_bound(m_FreePoints.begin(), m_FreePoints.end(), point, PointLess);
    if (at != m_FreePoints.end() && at->x == point.x && at->y == point.y)
        return;
    const size_t position = static_cast<size_t>(at - m_FreePoints.begin());
    m_FreePoints.push_back(point);
    std::rotate(m_FreePoints.begin() + position, m_FreePoints.end() - 1, m_FreePoints.end());
    if (position < m_NextPoint)
        ++m_NextPoint;
}

void Font::UploadGlyph(Texture2D& texture, const uint8_t* bitmap, int32_t width, int32_t rows, int32_t x, int32_t y)
{
    // Glyphs stay inside the texture as it was last created.
    if (width <= 0 || rows <= 0 || x < 0 || y < 0 || x + width > m_RealTexWidth || y + rows > m_RealTexHeight)
        return;
    if (GetGraphicsCapabilities().updatesTexturesThroughCPUCopy) {
        ImageView image;
        if (!texture.GetImage(image, 0, 0) || image.GetFormat() != kTexFormatAlpha8)
            return;
        for (int32_t row = 0; row < rows; ++row)
            std::memcpy(image.GetRowPtr(y + row) + x, bitmap + static_cast<size_t>(row) * width, width);
        return;
    }
    const int colorSpace = GetActiveColorSpace() == 1 ? texture.GetStoredColorSpace() : 0;
    GetGfxDevice().UploadTextureSubData2D(texture.GetTextureID(), bitmap, static_cast<size_t>(width) * rows, 0, x, y,
                                          width, rows, kTexFormatAlpha8, colorSpace);
}

bool Font::AddCharacterToTexture(int32_t code, int32_t size, uint32_t style, float scale)
{
    Texture2D* texture = GetTexture2D();
    if (texture == nullptr)
        return false;
    int32_t width = 0, rows = 0, pitch = 0;
    Rectf rect;
    float advance = 0.0f;
    const uint8_t* bitmap =
        GetCharacterBitmap(code, size, style | m_DefaultStyle, scale, width, rows, pitch, rect, advance);
    if (bitmap == nullptr && width * rows != 0) {
        width = rows = 0;
        advance = 0.0f;
    }
    if (bitmap == nullptr) {
        width = rows = 0;
        rect.width = rect.height = 0.0f;
    }
    // Wider than tall: stored rotated. Rows with padding: copied tightly.
    dynamic_array<uint8_t> scratch(kMemLabelTempAlloc);
    bool flipped = false;
    int32_t storedWidth = width, storedRows = rows;
    if (bitmap != nullptr && rows < width) {
        scratch.resize_uninitialized(static_cast<size_t>(width) * rows);
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < width; ++c)
                scratch[static_cast<size_t>(width - 1 - c) * rows + (rows - 1 - r)] =
                    bitmap[static_cast<size_t>(r) * pitch + c];
        storedWidth = rows;
        storedRows = width;
        flipped = true;
        bitmap = scratch.data();
    } else if (bitmap != nullptr && pitch > width) {
        scratch.resize_uninitialized(static_cast<size_t>(width) * rows);
        for (int32_t r = 0; r < rows; ++r)
            std::memcpy(scratch.data() + static_cast<size_t>(r) * width, bitmap + static_cast<size_t>(r) * pitch,
                        width);
        bitmap = scratch.data();
    }
    const int32_t padding = m_CharacterPadding;
    // In 64 bits: padding and spacing set other than by a load are not clamped. A rectangle
    // no texture could hold fails here, so the texel sums below stay in range.
    const int64_t kMaxExtent = int64_t{1} << 24;
    const int64_t w64 = int64_t{storedWidth} + m_CharacterSpacing + 2 * int64_t{padding};
    const int64_t h64 = int64_t{storedRows} + m_CharacterSpacing + 2 * int64_t{padding};
    if (w64 > kMaxExtent || h64 > kMaxExtent || w64 < -kMaxExtent || h64 < -kMaxExtent || padding > kMaxExtent ||
        padding < -kMaxExtent)
        return false;
    const int32_t w = static_cast<int32_t>(w64), h = static_cast<int32_t>(h64);
    const Rectf padded(rect.x - padding, rect.y + padding, rect.width + 2 * padding, rect.height - 2 * padding);
    FontRect placed;
    if (m_TileSize <= 0 || !PlaceRect(w, h, placed))
        return false;
    const int32_t texWidth = PackWidth(), texHeight = PackHeight();
    const int32_t tileX = (m_TileIndex * m_TileSize) % texWidth;
    const int32_t tileY = m_TileSize * ((m_TileIndex * m_TileSize) / texWidth);
    const int32_t x = placed.x + tileX, y = placed.y + tileY;
    if (bitmap != nullptr)
        UploadGlyph(*texture, bitmap, storedWidth, storedRows, x + padding, y + padding);
    const Rectf uv(static_cast<float>(x) / texWidth, static_cast<float>(y + storedRows + 2 * padding) / texHeight,
                   static_cast<float>(storedWidth + 2 * padding) / texWidth,
                   -static_cast<float>(storedRows + 2 * padding) / texHeight);
    AddCharacterInfo(uv, padded, code, flipped, size, style, advance, scale);
    return true;
}

void Font::GrowTexture(int32_t glyphSize)
{
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    m_TileSize = std::min(m_TexWidth, std::max(m_TileSize, PowerOfTwoAtLeast(4 * glyphSize)));
}

bool Font::ResetCachedTexture()
{
    if (!IsDynamic())
        return true;
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    const int32_t maxSize = std::min(caps.maxTextureSize > 0 ? caps.maxTextureSize : 4096, 4096);
    if (maxSize < m_TexWidth || maxSize < m_TexHeight) {
        char message[512];
        std::snprintf(message, sizeof(message),
                      "Failed to update dynamic font (%s) texture; all the needed characters do not fit onto a single "
                      "texture (max size %i). Try using less text or a smaller font size.",
                      GetName(), maxSize);
        ErrorStringObject(message, GetInstanceID());
        // The texture keeps its real size; the glyphs placed in it stay.
        m_TexWidth = m_TexHeight = maxSize;
        return false;
    }
    m_CharacterRects.clear();
    m_CharacterCache.clear();
    Texture2D* texture = GetTexture2D();
    if (texture == nullptr)
        return false;
    if (caps.updatesTexturesThroughCPUCopy)
        texture->SetIsReadable(true);
    else
        texture->SetIsUnreloadable(true);
    if (!texture->InitTexture(m_TexWidth, m_TexHeight, kTexFormatAlpha8, 0, 1, 1, 0))
        return false;
    m_RealTexWidth = m_TexWidth;
    m_RealTexHeight = m_TexHeight;
    const size_t bytes = static_cast<size_t>(m_TexWidth) * m_TexHeight;
    if (caps.updatesTexturesThroughCPUCopy) {
        ImageView image;
        if (texture->GetImage(image, 0, 0))
            for (int32_t row = 0; row < image.GetHeight(); ++row)
                std::memset(image.GetRowPtr(row), 0, static_cast<size_t>(image.GetWidth()));
        texture->UpdateImageData();
    } else {
        texture->UpdateImageData();
        dynamic_array<uint8_t> zeros(kMemLabelTempAlloc);
        zeros.resize(bytes);
        const int colorSpace = GetActiveColorSpace() == 1 ? texture->GetStoredColorSpace() : 0;
        GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), zeros.data(), bytes, 0, 0, 0, m_TexWidth,
                                              m_TexHeight, kTexFormatAlpha8, colorSpace);
    }
    ResetPacker();
    m_TileIndex = 0;
    // 8 x the size in 64 bits, no larger than the texture (the result is at most its width).
    const int32_t tile = static_cast<int32_t>(std::clamp<int64_t>(8 * int64_t{m_FontSize}, 0, m_TexWidth));
    m_TileSize = std::min(m_TexWidth, std::max(m_TileSize, PowerOfTwoAtLeast(tile)));
    return true;
}

namespace {

struct NeededKey
{
    uint32_t index;
    int32_t size;
    uint32_t style;
    float scale;
    bool operator<(const NeededKey& o) const
    {
        if (index != o.index)
            return index < o.index;
        if (size != o.size)
            return size < o.size;
        if (style != o.style)
            return style < o.style;
        return scale < o.scale;
    }
    bool operator==(const NeededKey& o) const
    {
        return index == o.index && size == o.size && style == o.style && scale == o.scale;
    }
};

bool InsertNeeded(dynamic_array<NeededKey>& keys, const NeededKey& key)
{
    NeededKey* at = std::lower_bound(keys.begin(), keys.end(), key);
    if (at != keys.end() && *at == key)
        return false;
    const size_t position = static_cast<size_t>(at - keys.begin());
    keys.push_back(key);
    std::rotate(keys.begin() + position, keys.end() - 1, keys.end());
    return true;
}

} // namespace

bool Font::CacheFontForText(const uint16_t* characters, int32_t count, int32_t size, uint32_t style,
                            const TextFormatChange* changes, int32_t changeCount, float scale)
{
    if (!IsDynamic())
        return true;
    bool wasReset = false;
    if (GetTexture2D() == nullptr || PPtrToObject(m_Texture.GetInstanceID()) == nullptr) {
        if (!ResetCachedTexture())
            return false;
        wasReset = true;
    }
    dynamic_array<NeededKey> needed(kMemLabelTempAlloc);
    int32_t largest = 0;
    double sumOfSquares = 0.0;
    TextFormatStack formats(0xFFFFFFFFu, size, style);
    int32_t change = 0;
    for (int32_t e = 0; e < count; ++e) {
        while (change < changeCount && changes[change].position <= e) {
            formats.PushFormat(changes[change]);
            e += std::max(changes[change].length, 0);
            ++change;
        }
        if (e >= count)
            break;
        const TextFormat& top = formats.Top();
        int32_t keySize = top.size != 0 ? top.size : m_FontSize;
        keySize = std::min(keySize, kMaxCharacterSize);
        const NeededKey key{static_cast<uint32_t>(ConvertCharacter(characters[e])), keySize, top.style, scale};
        if (InsertNeeded(needed, key)) {
            largest = std::max(largest, keySize);
            sumOfSquares += static_cast<double>(keySize) * keySize;
        }
    }
    for (;;) {
        bool added = false, complete = true;
        for (const NeededKey& key : needed) {
            const int32_t code =
                static_cast<int32_t>((key.index + static_cast<uint32_t>(m_AsciiStartOffset)) & 0xFFFFu);
            if (code < 32)
                continue;
            if (HasCharacterInTexture(code, key.size, key.style, key.scale))
                continue;
            if (!AddCharacterToTexture(code, key.size, key.style, key.scale)) {
                complete = false;
                break;
            }
            added = true;
        }
        if (complete) {
            Texture2D* texture = GetTexture2D();
            if (added && texture != nullptr && GetGraphicsCapabilities().updatesTexturesThroughCPUCopy)
                texture->UpdateImageData();
            if (!wasReset)
                return true;
            ++gRebuildNesting;
            InvalidateTextMeshes();
            --gRebuildNesting;
            if (gRebuildNesting == 0)
                InvokeTextureRebuilt();
            return true;
        }
        if (!wasReset) {
            TimeManager* time = GetTimeManagerPtr();
            const int32_t frame = time != nullptr ? time->GetFrameCount() : 0;
            double total = 0.0;
            for (const CharacterInfo& info : m_CharacterCache) {
                total += static_cast<double>(info.size) * info.size;
                if (info.lastUsedFrame == frame &&
                    InsertNeeded(needed, NeededKey{info.index, info.size, info.style, info.scale})) {
                    largest = std::max(largest, info.size);
                    sumOfSquares += static_cast<double>(info.size) * info.size;
                }
            }
            const double density =
                total >= 1.0 ? total / (static_cast<double>(m_TexWidth) * static_cast<double>(m_TexHeight)) : 2.0;
            const double wanted = sumOfSquares / density * 1.1 + 0.5;
            const int32_t glyph = static_cast<int32_t>(std::floor(largest * scale + 0.5f));
            while (static_cast<double>(m_TexWidth) * m_TexHeight < wanted && m_TexWidth <= 65536 &&
                   m_TexHeight <= 65536)
                GrowTexture(glyph);
        } else {
            GrowTexture(static_cast<int32_t>(std::floor(largest * scale + 0.5f)));
        }
        if (!ResetCachedTexture())
            return false;
        wasReset = true;
    }
}

int32_t Font::GetNumCharactersThatFitWithinWidth(Font& font, const uint16_t* characters, int32_t count, int32_t size,
                                                 uint32_t style, float width)
{
    font.CacheFontForText(characters, count, size, style, nullptr, 0, 1.0f);
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float advance = font.GetCharacterAdvance(characters[i], size, style, 1.0f);
        if (advance == 0.0f)
            return -1;
        sum += advance;
        if (sum > width)
            return i;
    }
    return count;
}

} // namespace TextRenderingPrivate
