#include "Runtime/shaders/TerrainShaderProperties.h"

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/foundation/math/Vector4.h"

namespace {
// In TerrainShaderProperty order.
FastPropertyName s_Properties[kTerrainShaderPropertyCount] = {
    FastPropertyName("_MainTex"),
    FastPropertyName("_Cutoff"),
    FastPropertyName("_maxDistanceSqr"),
    FastPropertyName("_CameraPosition"),
    FastPropertyName("_WaveAndDistance"),
    FastPropertyName("_WavingTint"),
    FastPropertyName("_CameraRight"),
    FastPropertyName("_CameraUp"),
    FastPropertyName("_Control"),
    FastPropertyName("_SpecColor"),
    FastPropertyName("_Shininess"),
    FastPropertyName("_Smoothness"),
    FastPropertyName("_SpecularTex"),
    FastPropertyName("_MetallicTex"),
    FastPropertyName("_Splat0"),
    FastPropertyName("_Splat1"),
    FastPropertyName("_Splat2"),
    FastPropertyName("_Splat3"),
    FastPropertyName("_Normal0"),
    FastPropertyName("_Normal1"),
    FastPropertyName("_Normal2"),
    FastPropertyName("_Normal3"),
    FastPropertyName("_Specular0"),
    FastPropertyName("_Specular1"),
    FastPropertyName("_Specular2"),
    FastPropertyName("_Specular3"),
    FastPropertyName("_Metallic0"),
    FastPropertyName("_Metallic1"),
    FastPropertyName("_Metallic2"),
    FastPropertyName("_Metallic3"),
    FastPropertyName("_Smoothness0"),
    FastPropertyName("_Smoothness1"),
    FastPropertyName("_Smoothness2"),
    FastPropertyName("_Smoothness3"),
    FastPropertyName("_Wind"),
    FastPropertyName("_WindQuality"),
    FastPropertyName("_WindEnabled"),
    FastPropertyName("_TerrainTreeLightDirections"),
    FastPropertyName("_TerrainTreeLightColors"),
    FastPropertyName("_TreeBillboardCameraRight"),
    FastPropertyName("_TreeBillboardCameraUp"),
    FastPropertyName("_TreeBillboardCameraFront"),
    FastPropertyName("_TreeBillboardCameraPos"),
    FastPropertyName("_TreeBillboardDistances"),
};

// The eight corners of the cube around the tree, every component 1 or -1 and w 0, so that
// each octant has one light direction.
const Vector4f s_TreeLightDirections[kTreeLightDirectionCount] = {
    Vector4f(1, 1, 1, 0),  Vector4f(-1, 1, 1, 0),  Vector4f(1, -1, 1, 0),  Vector4f(-1, -1, 1, 0),
    Vector4f(1, 1, -1, 0), Vector4f(-1, 1, -1, 0), Vector4f(1, -1, -1, 0), Vector4f(-1, -1, -1, 0),
};
} // namespace

const FastPropertyName& GetTerrainShaderProperty(TerrainShaderProperty property)
{
    return s_Properties[property];
}

const Vector4f* GetTreeLightDirections()
{
    return s_TreeLightDirections;
}
