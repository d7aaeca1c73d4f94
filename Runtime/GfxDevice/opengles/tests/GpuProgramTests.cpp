#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/tests/ProgramTestSupport.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/testing/LogCapture.h"

namespace {
const char kUnrecognised[] = "GpuProgram creation error: shader program type is unrecognised. You might have a "
                             "precompiled shader asset from an old Vorla version.";

bool Creates(int type)
{
    GpuProgramCreateOutput output;
    GpuProgram* program = CreateGpuProgram(type, "", 0, output);
    const bool made = program != nullptr;
    if (program != nullptr) {
        EXPECT_EQ(program->GetKind(), 6);
    }
    DeleteGpuProgram(program);
    return made;
}

TEST(GpuProgramFactory, TypesByRendererLevelAndAcceptanceFlags)
{
    GraphicsCaps& caps = GetGraphicsCapabilities();
    caps.acceptsGLSLType4 = caps.acceptsGLSLType5 = caps.acceptsGLSLType3And2 = false;
    ProgramDevice(kGfxRendererOpenGLES20, 1);
    EXPECT_TRUE(Creates(5));
    EXPECT_FALSE(Creates(4));
    EXPECT_FALSE(Creates(2));
    caps.acceptsGLSLType4 = true;
    EXPECT_TRUE(Creates(4));
    caps.acceptsGLSLType4 = false;

    ProgramDevice(kGfxRendererOpenGLES3x, 2);
    EXPECT_TRUE(Creates(4));
    EXPECT_FALSE(Creates(3));
    EXPECT_FALSE(Creates(23));
    EXPECT_FALSE(Creates(1));
    EXPECT_FALSE(Creates(12));
    ProgramDevice(kGfxRendererOpenGLES3x, 4);
    EXPECT_TRUE(Creates(2));
    ProgramDevice(kGfxRendererOpenGLCore, 11);
    EXPECT_TRUE(Creates(8));
    ProgramDevice(kGfxRendererMetal, 0);
    EXPECT_FALSE(Creates(2));

    LogCapture log;
    for (int type : {0, 25}) {
        log.messages.clear();
        EXPECT_FALSE(Creates(type)) << type;
        ASSERT_EQ(log.messages.size(), 1u) << type;
        EXPECT_EQ(log.messages[0], kUnrecognised);
    }
}

TEST(GpuProgramFactory, UnsupportedTypesForTheLoader)
{
    ProgramDevice(kGfxRendererNull, 0);
    for (int type = 0; type <= 26; ++type)
        EXPECT_FALSE(IsGpuProgramTypeUnsupported(type)) << type;
    ProgramDevice(kGfxRendererOpenGLES20, 1);
    EXPECT_FALSE(IsGpuProgramTypeUnsupported(5));
    EXPECT_TRUE(IsGpuProgramTypeUnsupported(4));
    EXPECT_TRUE(IsGpuProgramTypeUnsupported(23));
    EXPECT_TRUE(IsGpuProgramTypeUnsupported(9));
    EXPECT_FALSE(IsGpuProgramTypeUnsupported(0));
    EXPECT_FALSE(IsGpuProgramTypeUnsupported(30));
    ProgramDevice(kGfxRendererMetal, 0);
    EXPECT_FALSE(IsGpuProgramTypeUnsupported(24));
    EXPECT_TRUE(IsGpuProgramTypeUnsupported(5));
}

TEST(ExtractDefineBlocks, BodiesAndTheRest)
{
    struct Case
    {
        const char* name;
        const char* source;
        const char* body;
        const char* rest;
    };
    const Case cases[] = {
        // The name must be followed by white space.
        {"VERTEX", "#ifdef VERTEXLIGHT_ON\nx\n#endif\n", "", "#ifdef VERTEXLIGHT_ON\nx\n#endif\n"},
        {"VERTEX", "common\n#ifdef VERTEX\nv\n#endif\ntail", "\nv\n", "common\ntail"},
        // Nested blocks and else directives stay inside.
        {"FRAGMENT", "a\n#ifdef FRAGMENT\n#if X\nf\n#else\ng\n#endif\nh\n#endif\nb",
         "\n#if X\nf\n#else\ng\n#endif\nh\n", "a\nb"},
        // Two blocks are concatenated.
        {"VERTEX", "#ifdef VERTEX\n1\n#endif\nmid\n#ifdef VERTEX\t2\n#endif\n", "\n1\n\t2\n", "mid\n"},
        // A missing "#endif": the bodies before stand, the rest keeps everything after them.
        {"VERTEX", "#ifdef VERTEX\n1\n#endif\nmid\n#ifdef VERTEX\n2\n", "\n1\n", "mid\n#ifdef VERTEX\n2\n"},
        {"HULL", "no blocks", "", "no blocks"},
    };
    for (const Case& c : cases) {
        std::string rest;
        EXPECT_EQ(ExtractDefineBlocks(c.name, c.source, &rest), c.body) << c.source;
        EXPECT_EQ(rest, c.rest) << c.source;
    }
}

TEST(GpuProgramParameters, PackingPadsAndCutsArraysWithinTheReservedSize)
{
    const int32_t three = FastPropertyName("_PackThree").GetIndex();
    const int32_t one = FastPropertyName("_PackOne").GetIndex();
    ShaderPropertySheet sheet;
    const float five[5] = {1, 2, 3, 4, 5};
    sheet.SetArray(three, kShaderPropFloat, five, 4, 5);
    sheet.SetFloat(one, 0, 9.0f);
    sheet.SetVector(FastPropertyName("_PackVector").GetIndex(), Vector4f(1, 2, 3, 4), 0);
    Matrix4x4f matrix;
    matrix[12] = 5.0f;
    sheet.SetMatrix(FastPropertyName("_PackMatrix").GetIndex(), matrix, 0);
    sheet.SetTextureID(FastPropertyName("_PackTex").GetIndex(), 33, 2);

    GpuProgramParameters parameters;
    parameters.AddMatrixParam("_PackMatrix", 7, 4, 4, 0, 0, -1, 0);
    parameters.AddVectorParam("_PackVector", 6, 4, 0, 0, -1);
    parameters.AddVectorParam("_PackThree", 4, 1, 3, 0, -1);
    parameters.AddVectorParam("_PackOne", 5, 1, 3, 0, -1);
    parameters.AddVectorParam("_PackMissing", 8, 1, 0, 0, -1);
    parameters.AddVectorParam("vorla_SHAr", 9, 4, 0, 0, -1); // a built-in vector
    const int cb = parameters.AddConstantBuffer("_PackBlock", 64, 0);
    parameters.AddVectorParam("_PackVector", 16, 4, 0, 0, cb);
    parameters.AddMatrixParam("_PackMatrix", 0, 4, 4, 2, 0, cb, 0);
    parameters.AddTextureParam("_PackTex", 0, 0, 2);
    parameters.AddTextureParam("_PackAbsentTex", 1, 1, 2);
    parameters.AddTextureParam("white", 2, 2, 2); // a built-in default texture
    parameters.AddBufferParam("_PackBuffer", 0, -1, 0);
    parameters.AddMatrixParam("glstate_matrix_mvp", 3, 4, 4, 0, 0, -1, 0);
    parameters.ComputeValuesSize();
    EXPECT_EQ(parameters.GetFloatCount(), 3);
    EXPECT_EQ(parameters.GetVectorCount(), 2);
    EXPECT_EQ(parameters.GetMatrixCount(), 1);
    EXPECT_EQ(parameters.GetBuiltinMatrixSlot(0).location, 3); // not a plain value
    ASSERT_EQ(parameters.GetValueParams().size(), 6u);
    EXPECT_EQ(parameters.GetValueParams()[0].nameID, three); // floats first, in adding order

    BuiltinShaderParamValues builtins;
    builtins.SetVectorParam(kShaderVecSHAr, Vector4f(7, 7, 7, 7));
    builtins.AccessTexEnvParam(0).textureID = 55;
    dynamic_array<uint8_t> packed(kMemLabelTempAlloc);
    parameters.PrepareValues(&sheet, nullptr, &builtins, packed);
    EXPECT_LE(packed.size(), parameters.GetValuesSize());
    auto word = [&](size_t at) {
        uint32_t w;
        std::memcpy(&w, packed.data() + at, 4);
        return w;
    };
    auto value = [&](size_t at) {
        float f;
        std::memcpy(&f, packed.data() + at, 4);
        return f;
    };
    // _PackThree: 3 of its 5 values; _PackOne: its value then two zeros.
    EXPECT_EQ(word(0), (3u << 16) | 0u);
    EXPECT_EQ(value(4), 1.0f);
    EXPECT_EQ(value(12), 3.0f);
    EXPECT_EQ(word(16), (3u << 16) | 1u);
    EXPECT_EQ(value(20), 9.0f);
    EXPECT_EQ(value(24), 0.0f);
    EXPECT_EQ(value(28), 0.0f);
    EXPECT_EQ(word(32), (1u << 16) | 2u); // missing: zero
    EXPECT_EQ(value(36), 0.0f);
    // Vectors: the sheet's, then the built-in one.
    EXPECT_EQ(value(44), 1.0f);
    EXPECT_EQ(value(64), 7.0f);
    EXPECT_EQ(value(80 + 4 + 48), 5.0f); // the matrix's translation x
    EXPECT_EQ(word(80 + 68), kGpuValuesEnd);

    // The whole buffer ends with the texture count, one binding and the buffer's pair.
    const size_t tail = packed.size();
    EXPECT_EQ(word(tail - 4), kGpuPackedEnd);
    EXPECT_EQ(word(tail - 8), 0u); // the buffer's handle (none)
    EXPECT_EQ(word(tail - 12), 0u);
    GfxTextureBinding bindings[2];
    std::memcpy(bindings, packed.data() + tail - 12 - sizeof(bindings), sizeof(bindings));
    EXPECT_EQ(bindings[0].texture, 33);
    EXPECT_EQ(bindings[1].texture, 55);
    EXPECT_EQ(bindings[1].unit, 2);
    EXPECT_EQ(word(tail - 16 - sizeof(bindings)), 2u);

    // A constant buffer bound elsewhere carries only its marker.
    dynamic_array<uint8_t> again(kMemLabelTempAlloc);
    parameters.PrepareValues(nullptr, &sheet, &builtins, again);
    EXPECT_EQ(again.size(), packed.size());

    // The same values pre-baked pack the same bytes; the usage record notes each value read.
    uint8_t data[112] = {};
    std::memcpy(data, five, sizeof(five));
    const float nine = 9.0f;
    std::memcpy(data + 20, &nine, 4);
    const Vector4f vector(1, 2, 3, 4);
    std::memcpy(data + 24, &vector, 16);
    std::memcpy(data + 40, matrix.m_Data, 64);
    const TextureID texture = 33;
    std::memcpy(data + 104, &texture, 4);
    const int32_t floatIds[3] = {three, one, FastPropertyName("_PackMissing").GetIndex()};
    const uint32_t floatDescriptors[3] = {0u | (5u << 20), 20u, 104u | (3u << 20)}; // the last reaches past the data
    const int32_t vectorIds[1] = {FastPropertyName("_PackVector").GetIndex()};
    const uint32_t vectorDescriptors[1] = {24u};
    const int32_t matrixIds[1] = {FastPropertyName("_PackMatrix").GetIndex()};
    const uint32_t matrixDescriptors[1] = {40u};
    const int32_t textureIds[1] = {FastPropertyName("_PackTex").GetIndex()};
    const uint32_t textureDescriptors[1] = {104u};
    GpuBakedValues baked;
    baked.kinds[kGpuValueKindFloat] = {floatIds, floatDescriptors, 3};
    baked.kinds[kGpuValueKindVector] = {vectorIds, vectorDescriptors, 1};
    baked.kinds[kGpuValueKindMatrix] = {matrixIds, matrixDescriptors, 1};
    baked.kinds[kGpuValueKindTexture] = {textureIds, textureDescriptors, 1};
    baked.values = data;
    baked.valuesSize = sizeof(data);
    dynamic_array<uint8_t> fromBlock(kMemLabelTempAlloc);
    GpuValueUsage usage;
    parameters.PrepareValues(baked, &builtins, fromBlock, &usage);
    ASSERT_EQ(fromBlock.size(), packed.size());
    EXPECT_EQ(0, std::memcmp(fromBlock.data(), packed.data(), packed.size()));

    const dynamic_array<GpuValueUse>& floats = usage.lists[kGpuValueKindFloat];
    ASSERT_EQ(floats.size(), 2u) << "the missing float is not noted";
    EXPECT_EQ(floats[0].propertyID, three);
    EXPECT_EQ(floats[0].location, 4);
    EXPECT_EQ(floats[0].count, 5);
    EXPECT_EQ(floats[0].data, data);
    EXPECT_EQ(floats[1].count, 1) << "a count of 0 means one element";
    const dynamic_array<GpuValueUse>& vectors = usage.lists[kGpuValueKindVector];
    ASSERT_EQ(vectors.size(), 3u); // the plain vector, the built-in one, the block member
    EXPECT_EQ(vectors[0].location, 6);
    EXPECT_EQ(vectors[1].location, 9);
    EXPECT_EQ(vectors[1].data, &builtins.GetVectorParam(kShaderVecSHAr).x);
    EXPECT_EQ(vectors[2].location, -1) << "inside a constant buffer";
    ASSERT_EQ(usage.lists[kGpuValueKindMatrix].size(), 2u);
    const dynamic_array<GpuValueUse>& textures = usage.lists[kGpuValueKindTexture];
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures[0].location, 0);
    EXPECT_EQ(textures[1].location, 2); // the built-in default
    EXPECT_TRUE(usage.lists[kGpuValueKindBuffer].empty());

    // The sheet form notes the same values.
    GpuValueUsage fromSheet;
    packed.clear();
    parameters.PrepareValues(&sheet, nullptr, &builtins, packed, &fromSheet);
    for (int kind = 0; kind < kGpuValueKindCount; ++kind)
        EXPECT_EQ(fromSheet.lists[kind].size(), usage.lists[kind].size()) << "kind " << kind;
}

TEST(GpuProgramParameters, ValueCacheAndArrayNames)
{
    GpuProgramParameters parameters;
    parameters.AddVectorParam("_CacheFloat", 0, 1, 0, 0, -1);
    parameters.AddVectorParam("_CacheVectors", 1, 4, 3, 0, -1);
    parameters.AddMatrixParam("_CacheMatrix", 2, 4, 4, 0, 0, -1, 0);
    parameters.ComputeValuesSize();
    dynamic_array<int32_t> offsets(kMemLabelTempAlloc);
    dynamic_array<uint32_t> cache(kMemLabelTempAlloc);
    BuildUniformValueCache(parameters, offsets, cache);
    ASSERT_EQ(offsets.size(), 3u);
    EXPECT_EQ(offsets[0], 0);
    EXPECT_EQ(offsets[1], 1);
    EXPECT_EQ(offsets[2], 13);
    ASSERT_EQ(cache.size(), 29u);
    for (uint32_t v : cache)
        EXPECT_EQ(v, 0x7FC00000u);

    struct Case
    {
        const char* name;
        int32_t size;
        bool result, indexed;
    };
    const Case cases[] = {{"a[0]", 1, true, true},
                          {"abc", 1, false, false},
                          {"abc", 4, true, false},
                          {"[0]", 1, false, false},
                          {"ab[1]", 1, false, false}};
    for (const Case& c : cases) {
        bool indexed = !c.indexed;
        EXPECT_EQ(IsArrayUniformName(c.name, std::strlen(c.name), c.size, &indexed), c.result) << c.name;
        EXPECT_EQ(indexed, c.indexed) << c.name;
    }
}

TEST(GlslTextAdaptation, PrecisionAdrenoAndCubeLod)
{
    const std::string hasPrecision = "precision mediump float;\nvoid main() {}\n";
    EXPECT_EQ(AdaptFragmentText(hasPrecision, 2, true, false, false), hasPrecision);
    EXPECT_EQ(
        AdaptFragmentText("#version 300 es\n#extension GL_EXT_x : enable\nvoid main() {}\n", 2, true, false, false),
        "#version 300 es\n#extension GL_EXT_x : enable\nprecision highp float;\nvoid main() {}\n");
    EXPECT_EQ(AdaptFragmentText("void main() {}", 1, false, false, false), "precision mediump float;\nvoid main() {}");
    EXPECT_EQ(AdaptFragmentText("void main() {}", 6, false, false, false), "void main() {}"); // desktop
    EXPECT_EQ(AdaptFragmentText("#version 100\nprecision highp float;\nx", 1, true, true, false),
              "#version 100\n#define VORLA_ADRENO_ES3 1\nprecision highp float;\nx");

    const std::string cube =
        "precision highp float;\nc = textureCubeLodEXT(s, d, 1.0) + textureCubeGradEXT(s, d, a, b);";
    EXPECT_EQ(AdaptFragmentText(cube, 1, true, false, false), cube);
    const std::string rebuilt = AdaptFragmentText(cube, 1, true, false, true);
    EXPECT_EQ(rebuilt.size(), cube.size());
    EXPECT_NE(rebuilt.find("textureCubeLod   (s"), std::string::npos);
    EXPECT_NE(rebuilt.find("textureCubeGradARB(s"), std::string::npos);
}
} // namespace
