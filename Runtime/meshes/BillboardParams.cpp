#include "Runtime/meshes/BillboardParams.h"

#include <cmath>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"

namespace {

const float kTwoPi = 6.2831855f;

// The built-in vector indices of tangent, normal and camera params (-1 when missing) and
// the keyword index, looked up once.
struct BillboardIndices
{
    int32_t vectors[3];
    int keyword;
};

const BillboardIndices& GetIndices()
{
    static const BillboardIndices indices = [] {
        BillboardIndices result;
        const char* const names[3] = {"vorla_BillboardTangent", "vorla_BillboardNormal", "vorla_BillboardCameraParams"};
        for (int i = 0; i < 3; ++i)
            if (!FindBuiltinVectorParam(names[i], &result.vectors[i]))
                result.vectors[i] = -1;
        result.keyword = GetShaderKeywordIndex("BILLBOARD_FACE_CAMERA_POS");
        return result;
    }();
    return indices;
}

// Position and two texture coordinates, the second with four components, in one stream.
const uint32_t kBillboardChannels =
    1u << kShaderChannelVertex | 1u << kShaderChannelTexCoord0 | 1u << kShaderChannelTexCoord1;
VertexFormat* s_BillboardFormat = nullptr;

// Start-up, after the format manager (order 0): the keyword index and the billboard layout.
void InitializeBillboards(void*)
{
    GetIndices();
    ChannelFormats formats = kDefaultChannelFormats;
    formats.channels[kShaderChannelTexCoord1].dimension = 4;
    VertexChannelsInfo layout;
    BuildChannelLayoutFromMask(kBillboardChannels, formats, layout.channels);
    s_BillboardFormat = GetMeshVertexFormatManager().GetVertexFormat(layout);
}

void CleanupBillboards(void*)
{
    s_BillboardFormat = nullptr;
}

[[maybe_unused]] const int s_BillboardStartup =
    RegisterStartupCallbacks(0, &InitializeBillboards, &CleanupBillboards, 1, nullptr);

Vector4f* Vector(BuiltinShaderParamValues& values, int which)
{
    const int32_t index = GetIndices().vectors[which];
    return index >= 0 ? &values.AccessVectorParam(static_cast<BuiltinShaderVectorParam>(index)) : nullptr;
}

} // namespace

void CalculateBillboardCameraVectors(const Matrix4x4f& m, Vector3f& tangent, Vector3f& normal, float& angle)
{
    const Vector3f forward(m.Get(2, 0), m.Get(2, 1), m.Get(2, 2));
    Vector3f t(-forward.z, 0.0f, forward.x);
    const float lengthSquared = t.x * t.x + t.y * t.y + t.z * t.z;
    if (lengthSquared <= 1e-6f) {
        t = Vector3f(m.Get(0, 0), m.Get(0, 1), m.Get(0, 2));
    } else {
        const float length = std::sqrt(lengthSquared);
        t = Vector3f(t.x / length, t.y / length, t.z / length);
    }
    tangent = t;
    const float normalLength = std::sqrt(t.z * t.z + t.x * t.x);
    normal = normalLength > 0.0f ? Vector3f(t.z / normalLength, 0.0f, -t.x / normalLength) : Vector3f(0, 0, 0);
    angle = std::atan2(-t.x, t.z);
    if (angle < 0.0f)
        angle += kTwoPi;
}

float SetBillboardCameraParams(ShaderKeywordSet& keywords, BuiltinShaderParamValues& values, bool faceCameraPosition,
                               const Matrix4x4f& worldToCamera, const Vector3f& cameraPosition)
{
    const int keyword = GetIndices().keyword;
    if (keyword >= 0 && keyword < kShaderKeywordCount) {
        if (faceCameraPosition)
            keywords.Enable(keyword);
        else
            keywords.Disable(keyword);
    }
    Vector3f tangent;
    Vector3f normal;
    float angle = 0.0f;
    CalculateBillboardCameraVectors(worldToCamera, tangent, normal, angle);
    if (Vector4f* v = Vector(values, 0))
        *v = Vector4f(tangent.x, tangent.y, tangent.z, 0.0f);
    if (Vector4f* v = Vector(values, 1))
        *v = Vector4f(normal.x, normal.y, normal.z, 0.0f);
    if (Vector4f* v = Vector(values, 2))
        *v = Vector4f(cameraPosition.x, cameraPosition.y, cameraPosition.z, angle);
    return angle;
}

void BillboardParamsScope::Begin(ShaderKeywordSet& keywords, BuiltinShaderParamValues& values)
{
    m_Keywords = &keywords;
    m_Values = &values;
    for (int i = 0; i < 3; ++i) {
        const Vector4f* v = Vector(values, i);
        m_Saved[i] = v != nullptr ? *v : Vector4f(0, 0, 0, 0);
    }
    const int keyword = GetIndices().keyword;
    m_KeywordWasSet = keyword >= 0 && keyword < kShaderKeywordCount && keywords.IsEnabled(keyword);
    m_Used = false;
}

void BillboardParamsScope::Set(bool faceCameraPosition, const Matrix4x4f& worldToCamera, const Vector3f& cameraPosition)
{
    if (m_Keywords == nullptr || m_Values == nullptr)
        return;
    SetBillboardCameraParams(*m_Keywords, *m_Values, faceCameraPosition, worldToCamera, cameraPosition);
    m_Used = true;
}

void BillboardParamsScope::End()
{
    if (!m_Used)
        return;
    const int keyword = GetIndices().keyword;
    if (keyword >= 0 && keyword < kShaderKeywordCount) {
        if (m_KeywordWasSet)
            m_Keywords->Enable(keyword);
        else
            m_Keywords->Disable(keyword);
    }
    for (int i = 0; i < 3; ++i)
        if (Vector4f* v = Vector(*m_Values, i))
            *v = m_Saved[i];
    m_Used = false;
}

int GetBillboardKeywordIndex()
{
    return GetIndices().keyword;
}

VertexFormat* GetBillboardVertexFormat()
{
    return s_BillboardFormat;
}
