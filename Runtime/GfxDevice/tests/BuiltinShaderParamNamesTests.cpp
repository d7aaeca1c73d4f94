#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

namespace {

TEST(BuiltinShaderParamNames, LookupsAliasesAndArrays)
{
    struct Case
    {
        bool (*find)(const char*, int32_t*);
        const char* name;
        int32_t index;
    } cases[] = {
        {FindBuiltinInstanceMatrixParam, "_Object2World", 2},
        {FindBuiltinInstanceMatrixParam, "vorla_ObjectToWorld", 2},
        {FindBuiltinInstanceMatrixParam, "glstate_matrix_invtrans_modelview0", 5},
        {FindBuiltinVectorParam, "vorla_LightColor", 0},
        {FindBuiltinVectorParam, "vorla_LightColor0", 0},
        {FindBuiltinVectorParam, "glstate_light3_spotDirection", 19},
        {FindBuiltinVectorParam, "vorla_CameraWorldClipPlanes", 88},
        {FindBuiltinVectorParam, "vorla_StereoEyeIndex", 122},
        {FindBuiltinMatrixParam, "vorla_WorldToShadow", 6},
        {FindBuiltinMatrixParam, "vorla_World2Shadow3", 9},
        {FindBuiltinMatrixParam, "_LightMatrix0", 15},
        {FindBuiltinTexEnvParam, "gray", 3},
        {FindBuiltinTexEnvParam, "grey", 4},
        {FindBuiltinTexEnvParam, "vorla_ProbeVolumeSH", 24},
    };
    for (const Case& c : cases) {
        int32_t index = -100;
        EXPECT_TRUE(c.find(c.name, &index)) << c.name;
        EXPECT_EQ(c.index, index) << c.name;
    }

    int32_t untouched = 77;
    EXPECT_FALSE(FindBuiltinVectorParam("vorla_lightcolor0", &untouched)) << "lookups are case-sensitive";
    EXPECT_FALSE(FindBuiltinVectorParam("vorla_LightColor8", &untouched));
    EXPECT_FALSE(FindBuiltinMatrixParam("", &untouched));
    EXPECT_EQ(77, untouched);

    EXPECT_EQ(8, GetBuiltinVectorParamArraySize(0));
    EXPECT_EQ(1, GetBuiltinVectorParamArraySize(1));
    EXPECT_EQ(6, GetBuiltinVectorParamArraySize(88));
    EXPECT_EQ(4, GetBuiltinMatrixParamArraySize(6));
    EXPECT_EQ(1, GetBuiltinMatrixParamArraySize(7));
}

TEST(BuiltinShaderParamNames, PrimaryNamesAndOutOfRange)
{
    EXPECT_STREQ("vorla_WorldToShadow0", GetBuiltinMatrixParamName(6));
    EXPECT_STREQ("vorla_ObjectToWorld", GetBuiltinInstanceMatrixParamName(2));
    EXPECT_STREQ("_ProjectionParams", GetBuiltinVectorParamName(38));
    EXPECT_STREQ("vorla_SHC", GetBuiltinVectorParamName(69));
    EXPECT_STREQ("<noninit>", GetBuiltinVectorParamName(123));
    EXPECT_STREQ("<noninit>", GetBuiltinTexEnvName(-1));
    EXPECT_STREQ("<noninit>", GetBuiltinMatrixParamName(19));
    EXPECT_EQ(nullptr, GetBuiltinShaderVectorParamName(123));
    // Every primary name finds its own index.
    for (int32_t i = 0; i < kBuiltinShaderVectorParamCount; ++i) {
        int32_t index = -1;
        ASSERT_TRUE(FindBuiltinVectorParam(GetBuiltinVectorParamName(i), &index)) << i;
        EXPECT_EQ(i, index);
    }
}

TEST(BuiltinShaderParamNames, VertexChannels)
{
    EXPECT_EQ(-1, GetVertexChannelIndex("TEXCOORD0"));
    EXPECT_EQ(3, GetVertexChannelIndex("TEXCOORD"));
    EXPECT_EQ(7, GetVertexChannelIndex("TANGENT"));
    EXPECT_EQ(-1, GetVertexChannelIndex("vertex"));
}

TEST(BuiltinShaderParamNames, CleanupAndRebuild)
{
    CleanupBuiltinShaderParamNames();
    InitBuiltinShaderParamNames();
    InitBuiltinShaderParamNames();
    int32_t index = -1;
    EXPECT_TRUE(FindBuiltinVectorParam("_Time", &index));
    EXPECT_EQ(70, index);
}

TEST(BuiltinShaderParamValues, Defaults)
{
    BuiltinShaderParamValues values;
    EXPECT_EQ(1.0f, values.GetVectorParam(static_cast<BuiltinShaderVectorParam>(8)).x);
    EXPECT_EQ(1.0f, values.GetVectorParam(static_cast<BuiltinShaderVectorParam>(15)).x);
    EXPECT_EQ(0.0f, values.GetVectorParam(static_cast<BuiltinShaderVectorParam>(16)).x);
    EXPECT_EQ(0.0f, values.GetMatrixParam(kShaderMatProj).Get(0, 0));
    EXPECT_EQ(6, values.GetTexEnvParam(24).declaredDimension);
    EXPECT_EQ(-1, values.GetTexEnvParam(0).reserved);
}

} // namespace
