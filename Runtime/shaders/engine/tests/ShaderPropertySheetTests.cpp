#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/transfer/StreamReadTransfer.h"
#include "Runtime/serialization/transfer/StreamWriteTransfer.h"
#include "Runtime/shaders/engine/tests/ShaderTestSupport.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/Texture2D.h"

namespace {
Vector4f StoredVector(const ShaderPropertySheet& sheet, int32_t id)
{
    const int32_t offset = sheet.FindVector(id);
    EXPECT_GE(offset, 0) << id;
    Vector4f v(0, 0, 0, 0);
    if (offset >= 0)
        std::memcpy(static_cast<void*>(&v), sheet.GetValuesAt(offset), sizeof(v));
    return v;
}

void ExpectNear(const Vector4f& a, const Vector4f& b, float tolerance = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

TEST(ShaderPropertySheet, EntriesAreGroupedByTypeAndValuesAppended)
{
    ShaderPropertySheet sheet;
    const int32_t a = PropertyID("_SheetA"), b = PropertyID("_SheetB"), c = PropertyID("_SheetC");
    sheet.SetFloat(a, 0, 1.0f);
    sheet.SetVector(b, Vector4f(1, 2, 3, 4), 0);
    sheet.SetFloat(c, 0, 3.0f);
    const int32_t bounds[6] = {0, 2, 3, 3, 3, 3};
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(sheet.GetTypeBound(t), bounds[t]) << t;
    EXPECT_EQ(sheet.GetNameAt(0), a);
    EXPECT_EQ(sheet.GetNameAt(1), c);
    EXPECT_EQ(sheet.GetNameAt(2), b);
    EXPECT_EQ(sheet.FindFloat(a), 0);
    EXPECT_EQ(sheet.FindVector(b), 4);
    EXPECT_EQ(sheet.FindFloat(c), 20);
    EXPECT_EQ(sheet.FindVector(a), -1); // each type has its own range
    EXPECT_TRUE(sheet.HasProperty(b));
    EXPECT_FALSE(sheet.HasProperty(PropertyID("_SheetMissing")));

    // Setting again replaces in place; a matrix is appended after the vectors.
    sheet.SetFloat(a, 0, 5.0f);
    EXPECT_EQ(sheet.GetFloatValue(0), 5.0f);
    Matrix4x4f m;
    m[12] = 7.0f;
    sheet.SetMatrix(PropertyID("_SheetM"), m, 0);
    EXPECT_EQ(sheet.GetTypeBound(3), 4);
    EXPECT_EQ(sheet.GetValuesAt(sheet.FindMatrix(PropertyID("_SheetM")))[12], 7.0f);
    EXPECT_EQ(sheet.GetValueBufferSize(), 24u + 64u);
}

TEST(ShaderPropertySheet, ColoursAreKeptInTheDeviceSpace)
{
    const int32_t id = PropertyID("_SheetColor");
    for (int space = 0; space < 2; ++space) {
        ScopedColorSpace colorSpace(space);
        ShaderPropertySheet sheet;
        sheet.SetVector(id, Vector4f(0.5f, 0.5f, 0.5f, 0.5f), kShaderPropFlagColor);
        const Vector4f stored = StoredVector(sheet, id);
        ExpectNear(stored, space == 1 ? Vector4f(0.214f, 0.214f, 0.214f, 0.5f) : Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
        ExpectNear(sheet.GetVectorValue(0), Vector4f(0.5f, 0.5f, 0.5f, 0.5f), 1e-5f);
    }

    ScopedColorSpace linear(1);
    ShaderPropertySheet sheet;
    // HDR values follow the plain power law; 1 stays 1; a plain vector is stored as given.
    sheet.SetVector(id, Vector4f(2.0f, 1.0f, 0.0f, 2.0f), kShaderPropFlagColor);
    ExpectNear(StoredVector(sheet, id), Vector4f(std::pow(2.0f, 2.2f), 1.0f, 0.0f, 2.0f), 1e-5f);
    sheet.SetVector(PropertyID("_SheetPlain"), Vector4f(0.5f, 0.5f, 0.5f, 0.5f), 0);
    ExpectNear(StoredVector(sheet, PropertyID("_SheetPlain")), Vector4f(0.5f, 0.5f, 0.5f, 0.5f), 0.0f);

    // The colour bit stays once set: the second set without the flag still converts.
    const int32_t f = PropertyID("_SheetColorFloat");
    sheet.SetFloat(f, kShaderPropFlagColor, 0.5f);
    sheet.SetFloat(f, 0, 0.5f);
    EXPECT_NEAR(*sheet.GetValuesAt(sheet.FindFloat(f)), 0.214f, 1e-3f);
    EXPECT_NEAR(sheet.GetFloatValue(sheet.FindEntry(kShaderPropFloat, f)), 0.5f, 1e-5f);

    // One component: a colour's alpha is never converted, its default is.
    const int32_t comp = PropertyID("_SheetComponent");
    sheet.SetVectorComponent(comp, 3, Vector4f(0.5f, 0.5f, 0.5f, 0.5f), kShaderPropFlagColor, 0.25f);
    ExpectNear(StoredVector(sheet, comp), Vector4f(0.214f, 0.214f, 0.214f, 0.25f));
    sheet.SetVectorComponent(comp, 0, Vector4f(), 0, 0.5f);
    EXPECT_NEAR(StoredVector(sheet, comp).x, 0.214f, 1e-3f);

    // A copy takes the stored bytes: its colour is not converted again.
    ShaderPropertySheet copy(kMemLabelShader, sheet);
    ExpectNear(StoredVector(copy, id), StoredVector(sheet, id), 0.0f);
}

TEST(ShaderPropertySheet, ArraysAreCappedWithTheirWarnings)
{
    const int32_t id = PropertyID("_SheetArray");
    std::vector<float> values(2000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(i);
    ShaderPropertySheet sheet;
    LogCapture log;
    int32_t entry = sheet.SetArray(id, kShaderPropFloat, values.data(), 4, 2000);
    ASSERT_GE(entry, 0);
    EXPECT_TRUE(log.Contains("Property (_SheetArray) exceeds maximum allowed array size (2000). Cap to (1023)."));
    EXPECT_EQ(ShaderPropertySheet::GetArraySize(sheet.GetDescriptorAt(entry)), 1023);
    EXPECT_EQ(sheet.GetValueBufferSize(), 1023u * 4u);

    for (float& v : values)
        v = -v;
    log.messages.clear();
    EXPECT_EQ(sheet.SetArray(id, kShaderPropFloat, values.data(), 4, 1500), entry);
    EXPECT_TRUE(
        log.Contains("Property (_SheetArray) exceeds previous array size (1500 vs 1023). Cap to previous size."));
    const float* stored = sheet.GetValuesAt(sheet.FindFloat(id));
    EXPECT_EQ(stored[1022], -1022.0f);
    EXPECT_EQ(sheet.GetValueBufferSize(), 1023u * 4u);

    log.messages.clear();
    std::vector<float> ten(10, 9.0f);
    sheet.SetArray(id, kShaderPropFloat, ten.data(), 4, 10);
    EXPECT_TRUE(log.messages.empty());
    EXPECT_EQ(stored[9], 9.0f);
    EXPECT_EQ(stored[10], -10.0f);

    // A null source writes zeros; a count of 0 adds nothing.
    const int32_t vectors = PropertyID("_SheetVectorArray");
    entry = sheet.SetArray(vectors, kShaderPropVector, nullptr, 16, 3);
    EXPECT_EQ(sheet.GetValuesAt(sheet.FindVector(vectors))[11], 0.0f);
    EXPECT_EQ(sheet.SetArray(PropertyID("_SheetEmptyArray"), kShaderPropFloat, values.data(), 4, 0), -1);
    EXPECT_EQ(sheet.GetPropertyCount(), 2);
}

TEST(ShaderPropertySheet, ValuesBeyondTheAddressableBufferAreRefused)
{
    // 1024 arrays of 1023 vectors fill 16 MiB: far past the 20-bit offsets.
    ShaderPropertySheet sheet;
    LogCapture log;
    int32_t refused = -1;
    for (int i = 0; i < 80 && refused < 0; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "_SheetBig%d", i);
        if (sheet.SetArray(PropertyID(name), kShaderPropVector, nullptr, 16, 1023) < 0)
            refused = i;
    }
    // 64 arrays of 16368 bytes end below 1 MiB; the 65th starts beyond it.
    EXPECT_EQ(refused, 65);
    EXPECT_TRUE(log.Contains("_SheetBig65"));
    EXPECT_EQ(sheet.FindVector(PropertyID("_SheetBig65")), -1);
    EXPECT_EQ(sheet.GetVectorCount(), 65);
    sheet.SetFloat(PropertyID("_SheetBigFloat"), 0, 1.0f);
    EXPECT_EQ(sheet.FindFloat(PropertyID("_SheetBigFloat")), -1);
}

class SheetTextureTest : public ::testing::Test
{
protected:
    void SetUp() override { RecordingDevice(); }
    void TearDown() override
    {
        for (Texture2D* texture : m_Textures)
            DestroySingleObject(texture);
    }
    Texture2D* NewTexture(int width, int height)
    {
        Texture2D* texture = static_cast<Texture2D*>(
            CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        texture->Reset();
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1, 0));
        m_Textures.push_back(texture);
        return texture;
    }
    std::vector<Texture2D*> m_Textures;
};

TEST_F(SheetTextureTest, TexturesComeWithTheirCompanions)
{
    const int32_t id = PropertyID("_SheetTex");
    ShaderPropertySheet sheet;
    Texture2D* texture = NewTexture(64, 32);
    sheet.SetTexture(id, texture);
    ASSERT_EQ(sheet.GetPropertyCount(), 4);
    EXPECT_EQ(sheet.GetTypeBound(1), 0);
    EXPECT_EQ(sheet.GetTypeBound(2), 3);
    const char* suffixes[3] = {"_SheetTex_ST", "_SheetTex_TexelSize", "_SheetTex_HDR"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sheet.GetNameAt(i), PropertyID(suffixes[i])) << suffixes[i];
        EXPECT_NE(sheet.GetDescriptorAt(i) & kShaderPropCompanionBit, 0u) << suffixes[i];
        EXPECT_EQ(sheet.GetDescriptorAt(i) & kShaderPropColorBit, 0u) << suffixes[i];
    }
    const ShaderTextureRecord& record = sheet.GetTextureRecordAt(sheet.FindTexture(id));
    EXPECT_EQ(record.textureId, texture->GetTextureID());
    EXPECT_EQ(record.dimension, 2);
    EXPECT_EQ(record.declaredDimension, 6);
    EXPECT_EQ(record.defaultTextureNameId, -1);
    EXPECT_EQ(record.scaleOffsetIndex, 0);
    EXPECT_EQ(record.texelSizeIndex, 1);
    EXPECT_EQ(record.decodeIndex, 2);
    ExpectNear(StoredVector(sheet, PropertyID("_SheetTex_ST")), Vector4f(1, 1, 0, 0), 0.0f);
    ExpectNear(StoredVector(sheet, PropertyID("_SheetTex_TexelSize")), Vector4f(1.0f / 64, 1.0f / 32, 64, 32), 0.0f);
    ExpectNear(StoredVector(sheet, PropertyID("_SheetTex_HDR")), GetTextureDecodeValues(0, 0), 0.0f);

    // No texture: the record is cleared and the texel size goes back to ones.
    sheet.SetTexture(id, nullptr);
    EXPECT_EQ(sheet.GetTextureRecordAt(sheet.FindTexture(id)).textureId, 0);
    ExpectNear(StoredVector(sheet, PropertyID("_SheetTex_TexelSize")), Vector4f(1, 1, 1, 1), 0.0f);

    // A new empty texture gets the defaults, with the declaration's default texture.
    ShaderTexturePropertyDecl declared;
    declared.dimension = 2;
    declared.defaultTextureName = "white";
    ShaderPropertySheet defaults;
    const int32_t offset = defaults.AddTexture(PropertyID("_SheetDeclared"), &declared);
    EXPECT_EQ(defaults.GetTextureRecordAt(offset).defaultTextureNameId, int32_t(0xC0000000u));
    EXPECT_EQ(defaults.GetTextureRecordAt(offset).declaredDimension, 2);
    ExpectNear(StoredVector(defaults, PropertyID("_SheetDeclared_TexelSize")), Vector4f(1, 1, 1, 1), 0.0f);
}

TEST_F(SheetTextureTest, DimensionsScaleOffsetsAndCopies)
{
    ShaderTexturePropertyDecl declared;
    declared.dimension = 2;
    ShaderPropertySheet sheet;
    const int32_t id = PropertyID("_SheetFlat");
    sheet.AddTexture(id, &declared);
    LogCapture log;
    sheet.SetTextureID(id, 77, 4);
    EXPECT_TRUE(
        log.Contains("Error assigning cubemap texture to 2D texture property '_SheetFlat': Dimensions must match"));
    EXPECT_EQ(sheet.GetTextureRecordAt(sheet.FindTexture(id)).textureId, 77);
    EXPECT_EQ(sheet.GetTextureRecordAt(sheet.FindTexture(id)).dimension, 4);

    struct Case
    {
        Vector2f scale, offset;
        Vector4f written;
    };
    const Case cases[] = {
        {{1.0000005f, 1.0f}, {0.0000005f, 0.0f}, {1, 1, 0, 0}},
        {{1.0000005f, 2.0f}, {0.5f, 0.0f}, {1.0000005f, 2.0f, 0.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        sheet.SetTextureScaleOffset(id, c.scale.x, c.scale.y, c.offset.x, c.offset.y);
        ExpectNear(StoredVector(sheet, PropertyID("_SheetFlat_ST")), c.written, 0.0f);
    }

    // A copy links its companions again by name and keeps their bits.
    ShaderPropertySheet copy;
    copy.SetFloat(PropertyID("_SheetBefore"), 0, 1.0f);
    copy.CopyTextureProperty(id, sheet);
    const ShaderTextureRecord& record = copy.GetTextureRecordAt(copy.FindTexture(id));
    EXPECT_EQ(record.textureId, 77);
    EXPECT_EQ(record.declaredDimension, 2);
    EXPECT_EQ(copy.GetVectorCount(), 3);
    EXPECT_NE(copy.GetDescriptorAt(copy.FindEntry(kShaderPropVector, PropertyID("_SheetFlat_ST"))) &
                  kShaderPropCompanionBit,
              0u);
    ExpectNear(StoredVector(copy, PropertyID("_SheetFlat_ST")), cases[1].written, 0.0f);

    // Copying a texture the source lacks logs and copies nothing.
    log.messages.clear();
    ShaderPropertySheet empty;
    empty.CopyTextureProperty(PropertyID("_SheetFlat"), ShaderPropertySheet());
    EXPECT_TRUE(log.Contains("_SheetFlat"));
    EXPECT_EQ(empty.GetPropertyCount(), 0);
}

void BuildSheet(ShaderPropertySheet& sheet, bool reversed)
{
    const int32_t a = PropertyID("_HashA"), b = PropertyID("_HashB");
    if (reversed) {
        sheet.SetFloat(b, 0, 2.0f);
        sheet.SetFloat(a, 0, 1.0f);
    } else {
        sheet.SetFloat(a, 0, 1.0f);
        sheet.SetFloat(b, 0, 2.0f);
    }
    sheet.SetVector(PropertyID("_HashV"), Vector4f(1, 2, 3, 4), kShaderPropFlagColor);
    sheet.SetTextureID(PropertyID("_HashT"), 5, 2);
}

TEST(ShaderPropertySheet, HashesAndTheFlatBlock)
{
    ShaderPropertySheet empty;
    EXPECT_EQ(empty.ComputeHash(), 0u);
    EXPECT_EQ(empty.GetSerializedSize(), 32u);

    ShaderPropertySheet first, second, reversed;
    BuildSheet(first, false);
    BuildSheet(second, false);
    BuildSheet(reversed, true);
    EXPECT_NE(first.ComputeHash(), 0u);
    EXPECT_EQ(first.ComputeHash(), second.ComputeHash());
    EXPECT_EQ(first.GetLayoutHash(), second.GetLayoutHash());
    EXPECT_NE(first.ComputeHash(), reversed.ComputeHash());

    const size_t n = static_cast<size_t>(first.GetPropertyCount());
    ASSERT_EQ(first.GetSerializedSize(), first.GetValueBufferSize() + 8 * n + 32);
    std::vector<uint32_t> block(first.GetSerializedSize() / 4);
    first.Serialize(block.data());
    ShaderPropertySheet view;
    view.SetFloat(PropertyID("_HashOld"), 0, 1.0f); // freed by the read
    ASSERT_TRUE(view.Deserialize(block.data(), block.size() * 4));
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(view.GetTypeBound(t), first.GetTypeBound(t));
    for (int32_t i = 0; i < first.GetPropertyCount(); ++i) {
        EXPECT_EQ(view.GetNameAt(i), first.GetNameAt(i));
        EXPECT_EQ(view.GetDescriptorAt(i), first.GetDescriptorAt(i));
    }
    ASSERT_EQ(view.GetValueBufferSize(), first.GetValueBufferSize());
    EXPECT_EQ(0, std::memcmp(view.GetValueBuffer(), first.GetValueBuffer(), first.GetValueBufferSize()));
    EXPECT_EQ(view.GetValueBuffer(), reinterpret_cast<const uint8_t*>(block.data()) + 24 + 8 * n);
    EXPECT_EQ(view.GetHash(), first.GetHash());
    EXPECT_EQ(view.GetLayoutHash(), first.GetLayoutHash());

    // Blocks whose sizes disagree are refused, and so are descriptors whose values lie
    // outside the value buffer (the next read would go past it) or off a four-byte
    // boundary, and texture records naming companions that do not exist.
    LogCapture log;
    const size_t descriptors = 6 + n;
    const size_t valueWords = first.GetValueBufferSize() / 4;
    ASSERT_GT(first.GetTypeBound(1), 0); // a float entry first
    const int32_t firstTexture = first.GetTypeBound(3);
    ASSERT_LT(firstTexture, first.GetTypeBound(4));
    const uint32_t textureOffset = first.GetDescriptorAt(firstTexture) & kShaderPropOffsetMask;
    struct
    {
        size_t word;
        uint32_t value;
    } corruptions[] = {
        {descriptors, static_cast<uint32_t>(valueWords * 4)},     // a float just past the end
        {descriptors, static_cast<uint32_t>(valueWords * 4 - 2)}, // misaligned, straddling the end
        {descriptors, kShaderPropMaxValueOffset & ~3u},           // far past the end
        {descriptors, (1023u << kShaderPropArrayShift)},          // an array longer than the buffer
        {descriptors + static_cast<size_t>(firstTexture), static_cast<uint32_t>(valueWords * 4 - 8)},
        {descriptors + n + textureOffset / 4 + 4, 1000}, // scale-offset companion 1000
    };
    for (const auto& corruption : corruptions) {
        std::vector<uint32_t> copy = block;
        copy[corruption.word] = corruption.value;
        log.messages.clear();
        EXPECT_FALSE(view.Deserialize(copy.data(), copy.size() * 4)) << corruption.word << " " << corruption.value;
        EXPECT_EQ(view.GetPropertyCount(), 0);
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_NE(log.messages[0].find("outside the block's value buffer"), std::string::npos) << log.messages[0];
    }
    log.messages.clear();
    block[5] = 1000; // bound 5: more entries than the block holds
    EXPECT_FALSE(view.Deserialize(block.data(), block.size() * 4));
    EXPECT_EQ(view.GetPropertyCount(), 0);
    EXPECT_FALSE(view.Deserialize(block.data(), 16));
}

TEST(FastPropertyNameTransfer, StoredAsItsName)
{
    FastPropertyName name("_TransferredName");
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    {
        MemoryCacheWriter sink(bytes);
        StreamWriteTransfer transfer;
        transfer.GetCacheWriter().InitWrite(sink);
        name.Transfer(transfer);
        transfer.GetCacheWriter().CompleteWriting();
    }
    ASSERT_EQ(bytes.size(), 4u + 16u + 0u);
    EXPECT_EQ(0, std::memcmp(bytes.data() + 4, "_TransferredName", 16));

    FastPropertyName read;
    MemoryCacheReader source(bytes);
    StreamReadTransfer transfer(0, kMemLabelTempAlloc);
    transfer.GetCacheReader().InitRead(source, 0, bytes.size());
    read.Transfer(transfer);
    transfer.GetCacheReader().EndRead();
    EXPECT_EQ(read.GetIndex(), name.GetIndex());
}
} // namespace
