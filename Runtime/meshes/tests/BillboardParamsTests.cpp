// Billboard camera values: the vectors from a camera matrix, the angle's range, a scope
// that restores only what it set, and what the start-up callbacks prepared.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/meshes/BillboardParams.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"

namespace {

Vector4f& BuiltinVector(BuiltinShaderParamValues& values, const char* name)
{
    int32_t index = -1;
    EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
    return values.AccessVectorParam(static_cast<BuiltinShaderVectorParam>(index));
}

Matrix4x4f WithRows(const Vector3f& row0, const Vector3f& row2)
{
    Matrix4x4f m;
    m.SetIdentity();
    for (int c = 0; c < 3; ++c) {
        m.Get(0, c) = (&row0.x)[c];
        m.Get(2, c) = (&row2.x)[c];
    }
    return m;
}

TEST(BillboardParamsTest, VectorsFromTheCameraMatrix)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    Vector3f tangent, normal;
    float angle = 0.0f;
    CalculateBillboardCameraVectors(identity, tangent, normal, angle);
    EXPECT_EQ(tangent, Vector3f(-1, 0, 0));
    EXPECT_EQ(normal, Vector3f(0, 0, 1));
    EXPECT_FLOAT_EQ(angle, 1.5707964f);

    // Looking straight down: the first row as it is, not normalised.
    CalculateBillboardCameraVectors(WithRows(Vector3f(2, 0, 0), Vector3f(0, -1, 0)), tangent, normal, angle);
    EXPECT_EQ(tangent, Vector3f(2, 0, 0));

    // A forward axis whose angle comes out as -0.1 is stored as 2 pi - 0.1.
    const float a = -0.1f;
    // t = (-f.z, 0, f.x) normalised; angle = atan2(-t.x, t.z): t = (-sin a, 0, cos a).
    const Vector3f forward(std::cos(a), 0.0f, std::sin(a));
    CalculateBillboardCameraVectors(WithRows(Vector3f(1, 0, 0), forward), tangent, normal, angle);
    EXPECT_NEAR(angle, 6.2831855f - 0.1f, 1e-5f);
}

TEST(BillboardParamsTest, ScopeRestoresOnlyWhatItSet)
{
    BuiltinShaderParamValues values;
    ShaderKeywordSet keywords;
    const int keyword = GetShaderKeywordIndex("BILLBOARD_FACE_CAMERA_POS");
    Vector4f& tangent = BuiltinVector(values, "vorla_BillboardTangent");
    Vector4f& params = BuiltinVector(values, "vorla_BillboardCameraParams");
    tangent = Vector4f(9, 9, 9, 9);

    // Never set: ending leaves later changes in place.
    BillboardParamsScope unused;
    unused.Begin(keywords, values);
    tangent = Vector4f(7, 7, 7, 7);
    keywords.Enable(keyword);
    unused.End();
    EXPECT_EQ(tangent, Vector4f(7, 7, 7, 7));
    EXPECT_TRUE(keywords.IsEnabled(keyword));

    // Set: the values during the scope, the found ones after it.
    BillboardParamsScope scope;
    scope.Begin(keywords, values);
    Matrix4x4f identity;
    identity.SetIdentity();
    scope.Set(false, identity, Vector3f(1, 2, 3));
    EXPECT_FALSE(keywords.IsEnabled(keyword));
    EXPECT_EQ(tangent, Vector4f(-1, 0, 0, 0));
    EXPECT_EQ(BuiltinVector(values, "vorla_BillboardNormal"), Vector4f(0, 0, 1, 0));
    EXPECT_FLOAT_EQ(params.w, 1.5707964f);
    EXPECT_EQ(params.x + params.y + params.z, 6.0f);
    scope.End();
    EXPECT_TRUE(keywords.IsEnabled(keyword));
    EXPECT_EQ(tangent, Vector4f(7, 7, 7, 7));
}

TEST(BillboardParamsTest, StartUpMadeTheKeywordAndTheLayout)
{
    EXPECT_EQ(GetShaderKeywordIndex("BILLBOARD_FACE_CAMERA_POS"), GetBillboardKeywordIndex());
    VertexFormat* format = GetBillboardVertexFormat();
    ASSERT_NE(nullptr, format);
    EXPECT_EQ(25u, format->GetChannelMask());
    const VertexChannelsInfo& layout = format->GetLayout();
    EXPECT_EQ(3, layout.channels[kShaderChannelVertex].dimension);
    EXPECT_EQ(2, layout.channels[kShaderChannelTexCoord0].dimension);
    EXPECT_EQ(4, layout.channels[kShaderChannelTexCoord1].dimension);
    EXPECT_EQ(20, layout.channels[kShaderChannelTexCoord1].offset);
    EXPECT_EQ(0, layout.channels[kShaderChannelTexCoord1].stream);
    // The manager's own format for that layout.
    EXPECT_EQ(format, GetMeshVertexFormatManager().GetVertexFormat(layout));
}

} // namespace
