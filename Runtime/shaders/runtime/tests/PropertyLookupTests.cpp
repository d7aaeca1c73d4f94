#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/DefaultTextureIDs.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/shaders/runtime/PropertyLookup.h"
#include "Runtime/shaders/runtime/tests/RuntimeTestSupport.h"

using namespace ShaderDesc;

namespace {
class PropertyLookup : public RecordingDeviceTest
{
protected:
    void TearDown() override
    {
        SetDefaultTextureID(2, 0);
        RecordingDeviceTest::TearDown();
    }
};
} // namespace

TEST_F(PropertyLookup, TheMaterialComesFirstThenTheGlobalSheetThenTheBuiltinsOrTheDefault)
{
    const int32_t id = FastPropertyName("_VorlaLookupValue").GetIndex();
    ShaderPropertySheet material, global;
    global.SetFloat(id, 0, 2.0f);
    uint64_t location = 0;
    EXPECT_EQ(2.0f, FindFloatProperty(&material, &global, id, &location));
    EXPECT_EQ(uint32_t(kPropertyFromSecondSheet), GetPropertySource(location));
    material.SetFloat(id, 0, 1.0f);
    EXPECT_EQ(1.0f, FindFloatProperty(&material, &global, id, &location));
    EXPECT_EQ(uint64_t(0), location); // first sheet, entry 0
    EXPECT_EQ(0.0f, FindFloatProperty(&material, &global, -1, &location));
    EXPECT_EQ((uint64_t(kPropertyUnbound) << 32) | 0xFFFFFFFFu, location);
    EXPECT_EQ(0.0f, FindFloatProperty(nullptr, nullptr, id, &location));
    EXPECT_EQ(uint32_t(kPropertyNotFound), GetPropertySource(location));

    m_Device->GetBuiltinParamValues().SetVectorParam(static_cast<BuiltinShaderVectorParam>(3), Vector4f(4, 5, 6, 7));
    const int32_t builtin = GetBuiltinShaderVectorID(static_cast<BuiltinShaderVectorParam>(3));
    EXPECT_EQ(4.0f, FindFloatProperty(nullptr, nullptr, builtin, &location));
    EXPECT_EQ((uint64_t(kPropertyBuiltin) << 32) | 3u, location);
    EXPECT_EQ(7.0f, FindVectorProperty(nullptr, nullptr, builtin).w);
    // An index past the built-in table is not found.
    EXPECT_EQ(0.0f, FindFloatProperty(nullptr, nullptr, 0x40000000 | 0x3FFFFFFF, &location));
    EXPECT_EQ(uint32_t(kPropertyNotFound), GetPropertySource(location));
    const Matrix4x4f& identity = FindMatrixProperty(nullptr, nullptr, id);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, identity.m_Data[i]);
    EXPECT_EQ(0u, FindBufferProperty(&material, &global, id));
}

TEST_F(PropertyLookup, AMissingTextureIsTheDefaultTextureOfItsDimension)
{
    const int32_t id = FastPropertyName("_VorlaLookupTex").GetIndex();
    EXPECT_EQ(0, GetDefaultTextureID(2));
    EXPECT_EQ(0, GetDefaultTextureID(99));
    SetDefaultTextureID(2, 77);
    uint64_t location = 0;
    EXPECT_EQ(77, FindTextureProperty(nullptr, nullptr, id, 2, &location));
    EXPECT_EQ(uint32_t(kPropertyNotFound), GetPropertySource(location));
    EXPECT_EQ(0, FindTextureProperty(nullptr, nullptr, id, 4));

    ShaderPropertySheet material;
    material.SetTextureID(id, 12, 4); // a cube texture
    EXPECT_EQ(12, FindTextureProperty(&material, nullptr, id, 4));
    EXPECT_EQ(12, FindTextureProperty(&material, nullptr, id, kTexDimAny));
    EXPECT_EQ(77, FindTextureProperty(&material, nullptr, id, 2)); // wrong dimension

    // Program parameters bind the default texture for a texture no sheet has.
    GpuProgramParameters parameters;
    parameters.AddTextureParam("_VorlaLookupTex", 3, 3, 2);
    parameters.ComputeValuesSize();
    dynamic_array<uint8_t> packed(kMemLabelTempAlloc);
    parameters.PrepareValues(nullptr, nullptr, nullptr, packed);
    GfxTextureBinding binding;
    ASSERT_GE(packed.size(), 4 + 4 + sizeof(binding) + 4);
    uint32_t count;
    std::memcpy(&count, packed.data() + 4, 4);
    ASSERT_EQ(1u, count);
    std::memcpy(&binding, packed.data() + 8, sizeof(binding));
    EXPECT_EQ(77, binding.texture);
    EXPECT_EQ(3, binding.unit);
}
