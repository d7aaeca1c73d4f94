// Fonts: stored fonts read back through the persistent manager (current and older layouts),
// glyph lookups, and dynamic fonts rendering DejaVu Sans through FreeType into a texture
// kept by a recording device that applies every glyph upload to its own copy.
#include <cmath>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/testing/TestProgram.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/text-and-ui/text/TextFormatStack.h"
#include "Runtime/text-and-ui/text/tests/TestFonts.h"
#include "Runtime/textures/Texture2D.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel});

using TextRenderingPrivate::Font;

namespace {

// Keeps the 8-bit texels of every texture the font uploads: the whole-image zero fill and
// each glyph's sub-rectangle.
class TexelDevice : public GfxDeviceRecording
{
public:
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y,
                                int width, int height, int format, int colorSpace) override
    {
        ++subUploads;
        Image& image = images[texture];
        if (x == 0 && y == 0 && (width > image.width || height > image.height)) {
            image.width = width;
            image.height = height;
            image.texels.assign(static_cast<size_t>(width) * height, 0xEE); // not yet cleared
        }
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                if (x + column < image.width && y + row < image.height)
                    image.texels[static_cast<size_t>(y + row) * image.width + x + column] =
                        data[static_cast<size_t>(row) * width + column];
        GfxDeviceRecording::UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format,
                                                   colorSpace);
    }

    struct Image
    {
        int width = 0, height = 0;
        std::vector<uint8_t> texels;
    };
    std::map<TextureID, Image> images;
    int subUploads = 0;
};

std::vector<uint16_t> Utf16(const char* text)
{
    std::vector<uint16_t> units;
    for (const char* c = text; *c != '\0'; ++c)
        units.push_back(static_cast<uint8_t>(*c));
    return units;
}

int g_Rebuilt = 0;
void CountRebuild(Font&)
{
    ++g_Rebuilt;
}
int g_Invalidated = 0;
void CountInvalidate()
{
    ++g_Invalidated;
}

class FontTest : public StoredObjectTest
{
protected:
    void SetUp() override
    {
        StoredObjectTest::SetUp();
        m_Device = VorlaNew<TexelDevice>(kMemLabelGfxDevice);
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(m_Device);
        m_Caps = GetGraphicsCapabilities();
        GetGraphicsCapabilities().maxTextureSize = 4096;
        SetFontTextureRebuiltFunction(&CountRebuild);
        SetInvalidateTextMeshesFunction(&CountInvalidate);
        g_Rebuilt = g_Invalidated = 0;
    }
    void TearDown() override
    {
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        SetFontTextureRebuiltFunction(nullptr);
        SetInvalidateTextMeshesFunction(nullptr);
        GetGraphicsCapabilities() = m_Caps;
        SetGfxDevice(m_Previous);
        VorlaDelete(m_Device, kMemLabelGfxDevice);
        StoredObjectTest::TearDown();
    }

    template <class T> T* Make(int32_t classID)
    {
        Object* object = CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister);
        object->Reset();
        m_Made.push_back(object->GetInstanceID());
        return static_cast<T*>(object);
    }

    // A static font of size 16 with records for 'a' .. 'c' (index = code - 32).
    Font* MakeStatic()
    {
        Font* font = Make<Font>(Font::kClassID);
        font->SetFontSize(16);
        font->SetAsciiStartOffset(32);
        for (int code = 'a'; code <= 'c'; ++code) {
            CharacterInfo info;
            info.index = static_cast<uint32_t>(code - 32);
            info.uv = Rectf(0.1f * (code - 'a'), 0.0f, 0.1f, 0.2f);
            info.vert = Rectf(0.0f, 0.0f, 8.0f, -12.0f);
            info.advance = 9.0f;
            font->GetCharacterRects().push_back(info);
        }
        font->RebuildCharacterCache();
        return font;
    }

    // A dynamic font of DejaVu Sans (or the bold face) at size 16, woken as after a load.
    Font* MakeDynamic(bool bold = false, int32_t size = 16)
    {
        Font* font = Make<Font>(Font::kClassID);
        font->SetName("Dynamic");
        TestFonts::MakeDejaVuSans(*font, *Make<Texture2D>(Texture2D::kClassID), size, bold);
        return font;
    }

    const TexelDevice::Image& Atlas(Font& font) { return m_Device->images[font.GetTexture2D()->GetTextureID()]; }

    bool Cache(Font& font, const char* text, int32_t size = 0, uint32_t style = 0,
               const std::vector<TextFormatChange>& changes = {})
    {
        const std::vector<uint16_t> units = Utf16(text);
        return font.CacheFontForText(units.data(), static_cast<int32_t>(units.size()), size, style,
                                     changes.empty() ? nullptr : changes.data(), static_cast<int32_t>(changes.size()),
                                     1.0f);
    }

    TexelDevice* m_Device = nullptr;
    GfxDevice* m_Previous = nullptr;
    GraphicsCaps m_Caps;
    std::vector<int32_t> m_Made;
};

// Older stored layouts of the font, written under its class id and type name.
struct StoredCharacterInfoV1
{
    uint32_t index = 0;
    Rectf uv, vert;
    float width = 0.0f;
    bool flipped = false;
    static const char* GetTypeString() { return "CharacterInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(index, "index");
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        transfer.Transfer(width, "width");
        transfer.Transfer(flipped, "flipped");
        transfer.Align();
    }
};

struct StoredKerning
{
    int32_t first = 0;
    float second = 0.0f;
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

class StoredOldFont : public Font
{
public:
    StoredOldFont() : Font(kMemLabelBaseObject, kCreateUnregistered) {}

    int version = 4;
    float lineSpacing = 2.0f, ascent = 10.0f, descent = 0.0f, fontSize = 16.0f, pixelScale = 0.1f;
    bool grid = false;
    int32_t countX = 0, countY = 0;
    std::vector<StoredKerning> kerning;
    dynamic_array<StoredCharacterInfoV1> records{kMemLabelTempAlloc};
    PPtr<Texture> texture;

    template <class TransferFunction> void Fields(TransferFunction& transfer)
    {
        EngineString name("Old");
        transfer.Transfer(name, "m_Name");
        transfer.SetVersion(version);
        int32_t offset = 0, spacing = 0, padding = 1, convert = 0;
        float tracking = 1.0f;
        transfer.Transfer(offset, "m_AsciiStartOffset");
        transfer.Transfer(tracking, "m_Tracking");
        transfer.Transfer(lineSpacing, "m_LineSpacing");
        transfer.Transfer(spacing, "m_CharacterSpacing");
        transfer.Transfer(padding, "m_CharacterPadding");
        transfer.Transfer(convert, "m_ConvertCase");
        transfer.Transfer(records, "m_CharacterRects");
        transfer.Transfer(texture, "m_Texture");
        transfer.Transfer(pixelScale, "m_PixelScale");
        transfer.Transfer(fontSize, "m_FontSize");
        transfer.Transfer(ascent, "m_Ascent");
        if (version >= 5)
            transfer.Transfer(descent, "m_Descent");
        if (version <= 3) {
            transfer.Transfer(grid, "m_GridFont");
            transfer.Transfer(countX, "m_FontCountX");
            transfer.Transfer(countY, "m_FontCountY");
            dynamic_array<StoredKerning> pairs(kMemLabelTempAlloc);
            pairs.AssignRange(kerning.data(), kerning.data() + kerning.size());
            transfer.Transfer(pairs, "m_PerCharacterKerning");
        }
    }
    void Transfer(StreamWriteTransfer& transfer) override { Fields(transfer); }
    void Transfer(TypeTreeGenerator& transfer) override
    {
        transfer.BeginField("Base", "Font", this, 0);
        Fields(transfer);
        transfer.EndField();
    }
};

} // namespace

TEST_F(FontTest, AStoredFontRoundTripsThroughEveryReader)
{
    const struct
    {
        bool typeTrees, swapped;
    } modes[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(::testing::Message() << "type trees " << mode.typeTrees << ", swapped " << mode.swapped);
        Font* font = MakeStatic();
        m_Made.pop_back(); // destroyed by the reload
        font->SetName("Stored");
        font->GetFontNames().push_back(EngineString("Vorla Sans"));
        font->GetKerningValues().push_back(FontKerningEntry{{'b', 'a'}, -1.5f});
        font->GetKerningValues().push_back(FontKerningEntry{{'a', 'b'}, 0.5f});
        font->SetDefaultStyle(2);
        font->SetFontRenderingMode(3);
        const std::string path = m_Folder + "/font" + std::to_string(m_Files++);
        ASSERT_TRUE(WriteObjectsToFile(path, {font}, mode.typeTrees, mode.swapped));
        DestroySingleObject(font);
        Font* loaded = static_cast<Font*>(LoadObjectFromFile(path, 1));
        ASSERT_NE(nullptr, loaded);
        m_Made.push_back(loaded->GetInstanceID());
        EXPECT_STREQ("Stored", loaded->GetName());
        EXPECT_EQ(16, loaded->GetFontSize());
        EXPECT_EQ(32, loaded->GetAsciiStartOffset());
        EXPECT_EQ(2u, loaded->GetDefaultStyle());
        EXPECT_EQ(3, loaded->GetFontRenderingMode());
        ASSERT_EQ(1u, loaded->GetFontNames().size());
        EXPECT_STREQ("Vorla Sans", loaded->GetFontNames()[0].c_str());
        EXPECT_FLOAT_EQ(0.5f, loaded->GetKerning('a', 'b'));
        EXPECT_FLOAT_EQ(-1.5f, loaded->GetKerning('b', 'a'));
        EXPECT_FLOAT_EQ(0.0f, loaded->GetKerning('a', 'c'));
        ASSERT_EQ(3u, loaded->GetCharacterCache().size());
        Rectf vert, uv;
        bool flipped = true;
        loaded->GetCharacterRenderInfo('b', 16, 0, 1.0f, vert, uv, flipped);
        EXPECT_EQ(Rectf(0.1f, 0.0f, 0.1f, 0.2f), uv);
        EXPECT_EQ(Rectf(0.0f, 0.0f, 8.0f, -12.0f), vert);
        EXPECT_FALSE(flipped);
        EXPECT_FLOAT_EQ(9.0f, loaded->GetCharacterAdvance('c', 0, 0, 1.0f));
    }
}

TEST_F(FontTest, AStoredDynamicFontWithValuesOutOfRangeIsClampedOnceAndStillDraws)
{
    Texture2D* texture = Make<Texture2D>(Texture2D::kClassID);
    Font* font = Make<Font>(Font::kClassID);
    font->SetName("Stored dynamic");
    TestFonts::MakeDejaVuSans(*font, *texture, 16);
    font->SetFontSize(1000000000);
    font->SetAsciiStartOffset(INT32_MIN);
    font->SetCharacterPadding(1 << 30);
    font->SetCharacterSpacing(INT32_MAX);
    const std::string path = m_Folder + "/dynamic" + std::to_string(m_Files++);
    ASSERT_TRUE(WriteObjectsToFile(path, {font, texture}, true));
    m_Made.clear();
    DestroySingleObject(font);
    DestroySingleObject(texture);

    LogCapture log;
    Font* loaded = static_cast<Font*>(LoadObjectFromFile(path, 1));
    ASSERT_NE(nullptr, loaded);
    m_Loaded.push_back(loaded->GetInstanceID());
    m_Loaded.push_back(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 2));
    ASSERT_TRUE(loaded->IsDynamic());
    EXPECT_EQ(Font::kMaxCharacterSize, loaded->GetFontSize());
    EXPECT_EQ(-Font::kMaxAsciiStartOffset, loaded->GetAsciiStartOffset());
    EXPECT_EQ(Font::kMaxCharacterPadding, loaded->GetCharacterPadding());
    EXPECT_EQ(Font::kMaxCharacterPadding, loaded->GetCharacterSpacing());
    int errors = 0;
    for (const std::string& message : log.messages)
        errors += message.find("out of range; it is clamped") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1, errors);

    // The glyphs are cached at the clamped size and every character draws from a record.
    EXPECT_TRUE(Cache(*loaded, "Score 0123", 24));
    for (const char* c = "Score 0123"; *c != 0; ++c) {
        Rectf vert, uv;
        bool flipped = false;
        loaded->GetCharacterRenderInfo(*c, 24, 0, 1.0f, vert, uv, flipped);
        if (*c != ' ') {
            EXPECT_GT(vert.width, 0.0f) << *c;
        }
        EXPECT_GE(loaded->GetCharacterAdvance(*c, 24, 0, 1.0f), 0.0f) << *c;
    }
}

TEST_F(FontTest, OlderLayoutsAreConvertedWhenRead)
{
    Texture2D* texture = Make<Texture2D>(Texture2D::kClassID);
    ASSERT_TRUE(texture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1, 1, 0));
    const struct
    {
        const char* name;
        int version;
        float fontSize;
        bool grid;
        int32_t countX, countY;
        int32_t loadedSize;
        float loadedDescent, loadedLineSpacing, loadedPixelScale;
        size_t records;
        bool error;
    } cases[] = {
        // Before version 5 there is no descent: ascent - line spacing.
        {"version 4", 4, 16.0f, false, 0, 0, 16, 8.0f, 2.0f, 0.1f, 1, false},
        // Version 1 adds 1 to the line spacing; the size is truncated.
        {"version 1", 1, 13.7f, false, 0, 0, 13, 8.0f, 3.0f, 0.1f, 1, false},
        // A 16 x 16 grid on a 256-texel texture: pixel scale 16 / 256.
        {"grid", 3, 16.0f, true, 16, 16, 16, 8.0f, 32.0f, 0.0625f, 256, false},
        {"empty grid", 3, 16.0f, true, 0, 5, 16, 8.0f, 2.0f, 0.1f, 1, true},
        {"huge grid", 3, 16.0f, true, 65537, 1, 16, 8.0f, 2.0f, 0.1f, 1, true},
        {"NaN size", 4, std::nanf(""), false, 0, 0, 0, 8.0f, 2.0f, 0.1f, 1, false},
        {"size past the integers", 4, 3e9f, false, 0, 0, 0, 8.0f, 2.0f, 0.1f, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoredOldFont stored;
        stored.version = c.version;
        stored.fontSize = c.fontSize;
        stored.grid = c.grid;
        stored.countX = c.countX;
        stored.countY = c.countY;
        stored.kerning = {{3, 0.5f}};
        stored.texture = PPtr<Texture>(texture->GetInstanceID());
        StoredCharacterInfoV1 record;
        record.index = 1;
        record.vert = Rectf(0.0f, 0.0f, 7.0f, -9.0f);
        record.width = 99.0f;
        stored.records.push_back(record);
        SerializedFileWriter writer(true, false);
        writer.MapInstanceID(texture->GetInstanceID(), 0, 2);
        ASSERT_TRUE(writer.AddObject(1, stored));
        ASSERT_TRUE(writer.AddObject(2, *texture));
        const std::string path = m_Folder + "/old" + std::to_string(m_Files++);
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        LogCapture log;
        Object* object = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1));
        ASSERT_NE(nullptr, object);
        m_Loaded.push_back(object->GetInstanceID());
        // A grid font reads its texture's size, which loads the file's copy of it.
        m_Loaded.push_back(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 2));
        ASSERT_EQ(Font::kClassID, object->GetClassID());
        Font& font = *static_cast<Font*>(object);
        EXPECT_EQ(c.loadedSize, font.GetFontSize());
        EXPECT_FLOAT_EQ(c.loadedDescent, font.GetDescent());
        EXPECT_FLOAT_EQ(c.loadedLineSpacing, font.GetLineSpacing());
        EXPECT_FLOAT_EQ(c.loadedPixelScale, font.GetPixelScale());
        EXPECT_EQ(c.error, log.Contains("grid")) << (log.messages.empty() ? "" : log.messages[0]);
        ASSERT_EQ(c.records, font.GetCharacterRects().size());
        if (c.grid && !c.error) {
            for (const CharacterInfo& info : font.GetCharacterRects())
                EXPECT_EQ(Rectf(0.0f, 0.0f, 16.0f, -16.0f), info.vert);
            // Cell 3 takes the stored kerning pair's advance, scaled like the rest.
            EXPECT_FLOAT_EQ(0.5f * 16.0f, font.GetCharacterRects()[3].advance);
            EXPECT_FLOAT_EQ(16.0f, font.GetCharacterRects()[4].advance);
            EXPECT_EQ(Rectf(1.0f / 16, 1.0f - 1.0f / 16, 1.0f / 16, 1.0f / 16), font.GetCharacterRects()[1].uv);
        } else {
            // A version-1 glyph record advances by its quad's width.
            EXPECT_FLOAT_EQ(7.0f, font.GetCharacterRects()[0].advance);
        }
    }
}

TEST_F(FontTest, LookupsConvertCaseClampSizesAndRefuseOverridesOfStaticFonts)
{
    Font* font = MakeStatic();
    // Convert case 2: "A" and 0x0141 (low byte "A") both look up "a"; 0xE9 reads as a signed byte.
    font->SetConvertCase(2);
    EXPECT_EQ('a' - 32, font->ConvertCharacter('A'));
    EXPECT_EQ('a' - 32, font->ConvertCharacter(0x0141));
    EXPECT_EQ(-23 - 32, font->ConvertCharacter(0xE9));
    font->SetConvertCase(1);
    EXPECT_EQ('A' - 32, font->ConvertCharacter('a'));
    font->SetConvertCase(0);
    EXPECT_EQ(0x0141 - 32, font->ConvertCharacter(0x0141));

    {
        LogCapture log;
        EXPECT_TRUE(font->HasCharacterInTexture('a', 16, 0, 1.0f));
        EXPECT_TRUE(font->HasCharacter('b', 0, 0));
        EXPECT_TRUE(log.messages.empty());
        // Another scale finds nothing: stored records are at 1.
        EXPECT_FALSE(font->HasCharacterInTexture('a', 16, 0, 2.0f));
        EXPECT_FALSE(font->HasCharacter('z', 0, 0));
    }
    {
        LogCapture log;
        EXPECT_FALSE(font->HasCharacterInTexture('a', 20, 0, 1.0f));
        EXPECT_TRUE(log.Contains("Font size and style overrides are only supported for dynamic fonts."));
        Rectf vert(1, 1, 1, 1), uv(1, 1, 1, 1);
        bool flipped = true;
        font->GetCharacterRenderInfo('a', 0, 1, 1.0f, vert, uv, flipped);
        EXPECT_EQ(Rectf(0, 0, 0, 0), vert);
        EXPECT_EQ(Rectf(0, 0, 0, 0), uv);
        EXPECT_FALSE(flipped);
        EXPECT_EQ(0.0f, font->GetCharacterAdvance('a', 0, 2, 1.0f));
    }

    // Of two stored records with one index the first is kept.
    CharacterInfo second = font->GetCharacterRects()[0];
    second.advance = 50.0f;
    font->GetCharacterRects().push_back(second);
    font->RebuildCharacterCache();
    EXPECT_EQ(3u, font->GetCharacterCache().size());
    EXPECT_FLOAT_EQ(9.0f, font->GetCharacterAdvance('a', 0, 0, 1.0f));

    // A dynamic font: size 600 looks up as 500; characters above 31 exist without a texture.
    Font* dynamic = Make<Font>(Font::kClassID);
    dynamic->SetConvertCase(Font::kDynamicFont);
    dynamic->SetFontSize(16);
    dynamic->AddCharacterInfo(Rectf(), Rectf(0, 0, 5, -5), 'x', false, 500, 1, 6.0f, 1.0f);
    EXPECT_FLOAT_EQ(6.0f, dynamic->GetCharacterAdvance('x', 600, 1, 1.0f));
    EXPECT_FLOAT_EQ(0.0f, dynamic->GetCharacterAdvance('x', 600, 0, 1.0f));
    EXPECT_TRUE(dynamic->HasCharacter(32, 0, 0));
    EXPECT_FALSE(dynamic->HasCharacter(31, 0, 0));
}

TEST_F(FontTest, RenderingModesChooseTheLoadFlags)
{
    const int32_t flags[] = {2, 0, 0x20000, 2};
    for (int mode = 0; mode < 4; ++mode)
        EXPECT_EQ(flags[mode], Font::GetFontRenderingLoadFlags(mode)) << mode;
    LogCapture log;
    EXPECT_EQ(2, Font::GetFontRenderingLoadFlags(7));
    EXPECT_TRUE(log.Contains("Unknown font rendering mode."));
}

TEST_F(FontTest, ADynamicFontStartsAtItsTileSizeAndGrowsHeightFirst)
{
    Font* font = MakeDynamic();
    EXPECT_EQ(256, font->GetTexWidth());
    EXPECT_EQ(256, font->GetTexHeight());
    EXPECT_EQ(128, font->GetTileSize());
    EXPECT_GT(font->GetAscent(), 0.0f);
    // The family of the data goes before the stored names.
    ASSERT_EQ(2u, font->GetFontNames().size());
    EXPECT_STREQ("DejaVu Sans", font->GetFontNames()[0].c_str());
    // Woken with mode 0: the scripts hear of the new texture, and text meshes are dropped.
    EXPECT_EQ(1, g_Rebuilt);
    EXPECT_EQ(1, g_Invalidated);
    // The whole texture starts cleared.
    const TexelDevice::Image& atlas = Atlas(*font);
    ASSERT_EQ(256, atlas.width);
    EXPECT_EQ(std::vector<uint8_t>(256 * 256, 0), atlas.texels);

    font->GrowTexture(16);
    EXPECT_EQ(256, font->GetTexWidth());
    EXPECT_EQ(512, font->GetTexHeight());
    font->GrowTexture(16);
    EXPECT_EQ(512, font->GetTexWidth());
    EXPECT_EQ(512, font->GetTexHeight());
    EXPECT_EQ(128, font->GetTileSize());
    EXPECT_TRUE(font->ResetCachedTexture());
    EXPECT_EQ(512, Atlas(*font).width);
}

TEST_F(FontTest, CachedGlyphsLieInsideTheirUVRectanglesWithAClearPaddingRing)
{
    Font* font = MakeDynamic();
    const int rebuilt = g_Rebuilt;
    ASSERT_TRUE(Cache(*font, "Score 0123456789"));
    // Sixteen distinct characters, the space among them (blank: only its padding).
    EXPECT_EQ(16u, font->GetCharacterCache().size());
    const TexelDevice::Image& atlas = Atlas(*font);
    for (const CharacterInfo& info : font->GetCharacterCache()) {
        const int code = static_cast<int>(info.index);
        SCOPED_TRACE(static_cast<char>(code));
        // uv: x, y at the far edge, negative height, padding included.
        const int x0 = static_cast<int>(std::lround(info.uv.x * atlas.width));
        const int x1 = static_cast<int>(std::lround((info.uv.x + info.uv.width) * atlas.width));
        const int y1 = static_cast<int>(std::lround(info.uv.y * atlas.height));
        const int y0 = static_cast<int>(std::lround((info.uv.y + info.uv.height) * atlas.height));
        ASSERT_LT(x0, x1);
        ASSERT_LT(y0, y1);
        int inside = 0, ring = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const uint8_t alpha = atlas.texels[static_cast<size_t>(y) * atlas.width + x];
                if (y == y0 || y == y1 - 1 || x == x0 || x == x1 - 1)
                    ring += alpha;
                else
                    inside += alpha;
            }
        }
        EXPECT_EQ(0, ring);
        EXPECT_EQ(code == ' ', inside == 0);
        EXPECT_EQ(16, info.size);
    }
    EXPECT_EQ(rebuilt, g_Rebuilt);

    // The same text again adds nothing and tells nobody.
    const int uploads = m_Device->subUploads;
    ASSERT_TRUE(Cache(*font, "Score 0123456789"));
    EXPECT_EQ(16u, font->GetCharacterCache().size());
    EXPECT_EQ(uploads, m_Device->subUploads);
    EXPECT_EQ(rebuilt, g_Rebuilt);

    // A glyph wider than tall is stored rotated, a taller one as it is.
    ASSERT_TRUE(Cache(*font, "-l"));
    bool dashFlipped = false, lFlipped = true;
    Rectf vert, uv;
    font->GetCharacterRenderInfo('-', 16, 0, 1.0f, vert, uv, dashFlipped);
    font->GetCharacterRenderInfo('l', 16, 0, 1.0f, vert, uv, lFlipped);
    EXPECT_TRUE(dashFlipped);
    EXPECT_FALSE(lFlipped);
}

TEST_F(FontTest, FormatChangesAndControlCharactersDecideTheCachedKeys)
{
    Font* font = MakeDynamic();
    // "a<b>bc": the bold tag at 1 covers three characters, which are not cached themselves.
    TextFormatChange bold;
    bold.position = 1;
    bold.length = 3;
    bold.flags = kTextFormatBold;
    ASSERT_TRUE(Cache(*font, "a<b>bc", 0, 0, {bold}));
    std::vector<std::pair<char, uint32_t>> keys;
    for (const CharacterInfo& info : font->GetCharacterCache())
        keys.emplace_back(static_cast<char>(info.index), info.style);
    EXPECT_EQ((std::vector<std::pair<char, uint32_t>>{{'a', 0}, {'b', 1}, {'c', 1}}), keys);

    // Control characters are skipped.
    ASSERT_TRUE(Cache(*font, "\t\n\x01Z"));
    EXPECT_EQ(4u, font->GetCharacterCache().size());
    EXPECT_FALSE(font->HasCharacterInTexture('\t', 16, 0, 1.0f));

    // Widths: the empty text fits 0 characters; "ab" at a width between one and two advances 1.
    EXPECT_EQ(0, Font::GetNumCharactersThatFitWithinWidth(*font, nullptr, 0, 16, 0, 100.0f));
    const std::vector<uint16_t> ab = Utf16("ab");
    const float a = font->GetCharacterAdvance('a', 16, 0, 1.0f);
    ASSERT_GT(a, 0.0f);
    EXPECT_EQ(1, Font::GetNumCharactersThatFitWithinWidth(*font, ab.data(), 2, 16, 0, a + 1.0f));
    EXPECT_EQ(2, Font::GetNumCharactersThatFitWithinWidth(*font, ab.data(), 2, 16, 0, 1000.0f));
}

TEST_F(FontTest, SyntheticBoldWidensOnlyFacesThatAreNotBold)
{
    Font* regular = MakeDynamic(false);
    Font* bold = MakeDynamic(true);
    auto widthOf = [](Font& font, uint32_t style) {
        int32_t width = 0, rows = 0, pitch = 0;
        Rectf rect;
        float advance = 0.0f;
        EXPECT_NE(nullptr, font.GetCharacterBitmap('H', 32, style, 1.0f, width, rows, pitch, rect, advance));
        return width;
    };
    EXPECT_GT(widthOf(*regular, 1), widthOf(*regular, 0));
    EXPECT_EQ(widthOf(*bold, 1), widthOf(*bold, 0));
}

TEST_F(FontTest, TextNeedingMoreThanTheLargestTextureFailsAndKeepsWhatItHas)
{
    GetGraphicsCapabilities().maxTextureSize = 512;
    Font* font = MakeDynamic(false, 16);
    ASSERT_TRUE(Cache(*font, "Vorla"));
    const size_t kept = font->GetCharacterCache().size();
    const int width = Atlas(*font).width, height = Atlas(*font).height;
    LogCapture log;
    // Every printable ASCII character at size 200 needs far more than 512 x 512.
    std::string all;
    for (char c = '!'; c <= '~'; ++c)
        all += c;
    EXPECT_FALSE(Cache(*font, all.c_str(), 200));
    EXPECT_TRUE(log.Contains("Failed to update dynamic font (Dynamic) texture; all the needed characters do not fit "
                             "onto a single texture (max size 512). Try using less text or a smaller font size."));
    // The texture itself keeps its size, and the glyphs placed in it stay inside it.
    EXPECT_EQ(width, Atlas(*font).width);
    EXPECT_EQ(height, Atlas(*font).height);
    EXPECT_LE(font->GetCharacterCache().size(), kept + all.size());
    EXPECT_FALSE(Cache(*font, all.c_str(), 200));
}

TEST_F(FontTest, GlyphsNoFaceHasComeFromTheBuiltinFont)
{
    Font* builtin = MakeDynamic();
    GetBuiltinResourceTable().RegisterResource(Font::kClassID, "Arial.ttf", builtin->GetInstanceID());
    // No data and a name no system font has: every face lookup fails on its own.
    Font* font = Make<Font>(Font::kClassID);
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontSize(16);
    font->GetFontNames().push_back(EngineString("Vorla No Such Family"));
    Texture2D* texture = Make<Texture2D>(Texture2D::kClassID);
    font->SetTexture(PPtr<Texture>(texture->GetInstanceID()));
    font->AwakeAfterLoad(0);
    EXPECT_TRUE(Cache(*font, "W"));
    const float advance = font->GetCharacterAdvance('W', 16, 0, 1.0f);
    GetBuiltinResourceTable().UnregisterAll();
    ASSERT_TRUE(Cache(*builtin, "W"));
    EXPECT_GT(advance, 0.0f);
    EXPECT_FLOAT_EQ(builtin->GetCharacterAdvance('W', 16, 0, 1.0f), advance);
}
