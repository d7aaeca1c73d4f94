#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

#include <algorithm>
#include <cstring>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
const char kNoName[] = "<noninit>";

struct NameIndex
{
    const char* name;
    int32_t index;
};

struct NameArray
{
    const char* name;
    int32_t index;
    uint16_t size;
};

const char* const kInstanceMatrixNames[] = {
    "glstate_matrix_mvp",  "glstate_matrix_modelview0",           "vorla_ObjectToWorld",
    "vorla_WorldToObject", "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0",
};
const NameIndex kInstanceMatrixAliases[] = {{"_Object2World", 2}, {"_World2Object", 3}};
const char* const kVectorNames[] = {
    "vorla_LightColor0",
    "vorla_LightColor1",
    "vorla_LightColor2",
    "vorla_LightColor3",
    "vorla_LightColor4",
    "vorla_LightColor5",
    "vorla_LightColor6",
    "vorla_LightColor7",
    "vorla_LightPosition0",
    "vorla_LightPosition1",
    "vorla_LightPosition2",
    "vorla_LightPosition3",
    "vorla_LightPosition4",
    "vorla_LightPosition5",
    "vorla_LightPosition6",
    "vorla_LightPosition7",
    "vorla_SpotDirection0",
    "vorla_SpotDirection1",
    "vorla_SpotDirection2",
    "vorla_SpotDirection3",
    "vorla_SpotDirection4",
    "vorla_SpotDirection5",
    "vorla_SpotDirection6",
    "vorla_SpotDirection7",
    "vorla_LightAtten0",
    "vorla_LightAtten1",
    "vorla_LightAtten2",
    "vorla_LightAtten3",
    "vorla_LightAtten4",
    "vorla_LightAtten5",
    "vorla_LightAtten6",
    "vorla_LightAtten7",
    "vorla_VertexLightParams",
    "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0",
    "_LightColor0",
    "_WorldSpaceCameraPos",
    "vorla_WorldTransformParams",
    "_ProjectionParams",
    "_ScreenParams",
    "_ZBufferParams",
    "vorla_OrthoParams",
    "_LightPositionRange",
    "vorla_Ambient",
    "vorla_LightmapFade",
    "_ShadowOffsets0",
    "_ShadowOffsets1",
    "_ShadowOffsets2",
    "_ShadowOffsets3",
    "_LightShadowData",
    "vorla_LightShadowBias",
    "_LightSplitsNear",
    "_LightSplitsFar",
    "vorla_ShadowSplitSpheres0",
    "vorla_ShadowSplitSpheres1",
    "vorla_ShadowSplitSpheres2",
    "vorla_ShadowSplitSpheres3",
    "vorla_ShadowSplitSqRadii",
    "vorla_ShadowCascadeScales",
    "vorla_ShadowFadeCenterAndType",
    "vorla_LODFade",
    "vorla_LightmapST",
    "vorla_DynamicLightmapST",
    "vorla_SHAr",
    "vorla_SHAg",
    "vorla_SHAb",
    "vorla_SHBr",
    "vorla_SHBg",
    "vorla_SHBb",
    "vorla_SHC",
    "_Time",
    "_SinTime",
    "_CosTime",
    "_PiTime",
    "vorla_DeltaTime",
    "vorla_4LightPosX0",
    "vorla_4LightPosY0",
    "vorla_4LightPosZ0",
    "vorla_4LightAtten0",
    "vorla_FogStart",
    "vorla_FogEnd",
    "vorla_FogDensity",
    "vorla_FogColor",
    "vorla_FogParams",
    "vorla_ColorSpaceGrey",
    "vorla_ColorSpaceDouble",
    "vorla_ColorSpaceLuminance",
    "vorla_NPOTScale",
    "vorla_CameraWorldClipPlanes0",
    "vorla_CameraWorldClipPlanes1",
    "vorla_CameraWorldClipPlanes2",
    "vorla_CameraWorldClipPlanes3",
    "vorla_CameraWorldClipPlanes4",
    "vorla_CameraWorldClipPlanes5",
    "vorla_AmbientSky",
    "vorla_AmbientEquator",
    "vorla_AmbientGround",
    "vorla_ColorSpaceDielectricSpec",
    "_PlanarReflection0",
    "_PlanarReflection1",
    "_PlanarReflection2",
    "_PlanarReflectionTangent0",
    "_PlanarReflectionTangent1",
    "_PlanarReflectionTangent2",
    "_PlanarReflectionBiTangent0",
    "_PlanarReflectionBiTangent1",
    "_PlanarReflectionBiTangent2",
    "vorla_IndirectSpecColor",
    "vorla_SpecCube0_HDR",
    "vorla_SpecCube0_BoxMax",
    "vorla_SpecCube0_BoxMin",
    "vorla_SpecCube0_ProbePosition",
    "vorla_SpecCube1_HDR",
    "vorla_SpecCube1_BoxMax",
    "vorla_SpecCube1_BoxMin",
    "vorla_SpecCube1_ProbePosition",
    "vorla_BillboardNormal",
    "vorla_BillboardTangent",
    "vorla_BillboardCameraParams",
    "vorla_ProbeVolumeMin",
    "vorla_ProbeVolumeSizeInv",
    "vorla_ProbeVolumeParams",
    "vorla_StereoEyeIndex",
};
const NameIndex kVectorAliases[] = {
    {"glstate_light0_diffuse", 0},        {"glstate_light1_diffuse", 1},        {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3},        {"glstate_light0_position", 8},       {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},      {"glstate_light3_position", 11},      {"glstate_light0_attenuation", 24},
    {"glstate_light1_attenuation", 25},   {"glstate_light2_attenuation", 26},   {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17}, {"glstate_light2_spotDirection", 18},
    {"glstate_light3_spotDirection", 19},
};
const NameArray kVectorArrays[] = {
    {"vorla_LightColor", 0, 8},
    {"vorla_LightPosition", 8, 8},
    {"vorla_SpotDirection", 16, 8},
    {"vorla_LightAtten", 24, 8},
    {"_ShadowOffsets", 45, 4},
    {"vorla_ShadowSplitSpheres", 53, 4},
    {"vorla_CameraWorldClipPlanes", 88, 6},
};
const char* const kMatrixNames[] = {
    "glstate_matrix_projection",
    "vorla_MatrixV",
    "vorla_MatrixInvV",
    "vorla_MatrixVP",
    "vorla_WorldToCamera",
    "vorla_CameraToWorld",
    "vorla_WorldToShadow0",
    "vorla_WorldToShadow1",
    "vorla_WorldToShadow2",
    "vorla_WorldToShadow3",
    "vorla_LightmapMatrix",
    "vorla_Projector",
    "vorla_ProjectorDistance",
    "vorla_ProjectorClip",
    "vorla_GUIClipTextureMatrix",
    "vorla_WorldToLight",
    "vorla_CameraProjection",
    "vorla_CameraInvProjection",
    "vorla_ProbeVolumeWorldToObject",
};
const NameIndex kMatrixAliases[] = {
    {"_World2Shadow", 6},          {"_World2Shadow0", 6},      {"_World2Shadow1", 7},      {"_World2Shadow2", 8},
    {"_World2Shadow3", 9},         {"vorla_World2Shadow", 6},  {"vorla_World2Shadow0", 6}, {"vorla_World2Shadow1", 7},
    {"vorla_World2Shadow2", 8},    {"vorla_World2Shadow3", 9}, {"_WorldToCamera", 4},      {"_CameraToWorld", 5},
    {"_GUIClipTextureMatrix", 14}, {"_LightMatrix0", 15},      {"_Projector", 11},         {"_ProjectorDistance", 12},
    {"_ProjectorClip", 13},
};
const NameArray kMatrixArrays[] = {{"vorla_WorldToShadow", 6, 4}};
const char* const kTexEnvNames[] = {
    "white",
    "black",
    "red",
    "gray",
    "grey",
    "grayscaleRamp",
    "greyscaleRamp",
    "bump",
    "blackCube",
    "lightmap",
    "vorla_Lightmap",
    "vorla_LightmapInd",
    "vorla_DynamicLightmap",
    "vorla_DynamicDirectionality",
    "vorla_DynamicNormal",
    "_DitherMaskLOD",
    "_DitherMaskLOD2D",
    "vorla_RandomRotation16",
    "vorla_NHxRoughness",
    "vorla_SpecCube0",
    "vorla_SpecCube1",
    "_PlanarReflectionTex0",
    "_PlanarReflectionTex1",
    "_PlanarReflectionTex2",
    "vorla_ProbeVolumeSH",
};

const char* const kVertexChannelNames[] = {"VERTEX",    "NORMAL",    "COLOR",     "TEXCOORD",
                                           "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT"};

template <class T, size_t N> constexpr int32_t CountOf(const T (&)[N])
{
    return static_cast<int32_t>(N);
}

static_assert(CountOf(kVectorNames) == 123 && CountOf(kMatrixNames) == 19 && CountOf(kTexEnvNames) == 25);

bool NameLess(const NameIndex& a, const NameIndex& b)
{
    return std::strcmp(a.name, b.name) < 0;
}

// One sorted table with, for the vector and matrix tables, the array size per index.
struct NameTable
{
    dynamic_array<NameIndex> entries{kMemLabelDynamicArray};
    dynamic_array<uint16_t> arraySizes{kMemLabelDynamicArray};

    void SetPrimaryNames(const char* const* names, int32_t count, bool withSizes)
    {
        entries.resize_uninitialized(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            entries[static_cast<size_t>(i)] = NameIndex{names[i], i};
        if (withSizes) {
            arraySizes.resize_uninitialized(static_cast<size_t>(count));
            for (uint16_t& size : arraySizes)
                size = 1;
        }
    }
    void Append(const NameIndex* aliases, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            entries.push_back(aliases[i]);
    }
    void AppendArrays(const NameArray* arrays, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            entries.push_back(NameIndex{arrays[i].name, arrays[i].index});
            arraySizes[static_cast<size_t>(arrays[i].index)] = arrays[i].size;
        }
    }
    void Sort() { std::sort(entries.begin(), entries.end(), NameLess); }

    bool Find(const char* name, int32_t* index) const
    {
        if (name == nullptr)
            return false;
        const NameIndex key{name, 0};
        const NameIndex* found = std::lower_bound(entries.begin(), entries.end(), key, NameLess);
        if (found == entries.end() || std::strcmp(found->name, name) != 0)
            return false;
        if (index != nullptr)
            *index = found->index;
        return true;
    }
};

struct BuiltinNameTables
{
    NameTable instanceMatrices;
    NameTable vectors;
    NameTable matrices;
    NameTable texEnvs;
};

BuiltinNameTables* s_Tables = nullptr;

const BuiltinNameTables& Tables()
{
    InitBuiltinShaderParamNames();
    return *s_Tables;
}

const char* NameAt(const char* const* names, int32_t count, int32_t index)
{
    return index >= 0 && index < count ? names[index] : kNoName;
}
} // namespace

void InitBuiltinShaderParamNames()
{
    if (s_Tables != nullptr)
        return;
    BuiltinNameTables* tables = VorlaNew<BuiltinNameTables>(kMemLabelDynamicArray);

    tables->instanceMatrices.SetPrimaryNames(kInstanceMatrixNames, CountOf(kInstanceMatrixNames), false);
    tables->instanceMatrices.Append(kInstanceMatrixAliases, CountOf(kInstanceMatrixAliases));
    tables->instanceMatrices.Sort();

    tables->vectors.SetPrimaryNames(kVectorNames, CountOf(kVectorNames), true);
    tables->vectors.Append(kVectorAliases, CountOf(kVectorAliases));
    tables->vectors.AppendArrays(kVectorArrays, CountOf(kVectorArrays));
    tables->vectors.Sort();

    tables->matrices.SetPrimaryNames(kMatrixNames, CountOf(kMatrixNames), true);
    tables->matrices.Append(kMatrixAliases, CountOf(kMatrixAliases));
    tables->matrices.AppendArrays(kMatrixArrays, CountOf(kMatrixArrays));
    tables->matrices.Sort();

    tables->texEnvs.SetPrimaryNames(kTexEnvNames, CountOf(kTexEnvNames), false);
    tables->texEnvs.Sort();
    s_Tables = tables;
}

void CleanupBuiltinShaderParamNames()
{
    if (s_Tables == nullptr)
        return;
    VorlaDelete(s_Tables, kMemLabelDynamicArray);
    s_Tables = nullptr;
}

bool FindBuiltinInstanceMatrixParam(const char* name, int32_t* index)
{
    return Tables().instanceMatrices.Find(name, index);
}

bool FindBuiltinVectorParam(const char* name, int32_t* index)
{
    return Tables().vectors.Find(name, index);
}

bool FindBuiltinMatrixParam(const char* name, int32_t* index)
{
    return Tables().matrices.Find(name, index);
}

bool FindBuiltinTexEnvParam(const char* name, int32_t* index)
{
    return Tables().texEnvs.Find(name, index);
}

const char* GetBuiltinInstanceMatrixParamName(int32_t index)
{
    return NameAt(kInstanceMatrixNames, CountOf(kInstanceMatrixNames), index);
}

const char* GetBuiltinVectorParamName(int32_t index)
{
    return NameAt(kVectorNames, CountOf(kVectorNames), index);
}

const char* GetBuiltinMatrixParamName(int32_t index)
{
    return NameAt(kMatrixNames, CountOf(kMatrixNames), index);
}

const char* GetBuiltinTexEnvName(int32_t index)
{
    return NameAt(kTexEnvNames, CountOf(kTexEnvNames), index);
}

int GetBuiltinVectorParamArraySize(int32_t index)
{
    const NameTable& table = Tables().vectors;
    return index >= 0 && static_cast<size_t>(index) < table.arraySizes.size()
               ? table.arraySizes[static_cast<size_t>(index)]
               : 1;
}

int GetBuiltinMatrixParamArraySize(int32_t index)
{
    const NameTable& table = Tables().matrices;
    return index >= 0 && static_cast<size_t>(index) < table.arraySizes.size()
               ? table.arraySizes[static_cast<size_t>(index)]
               : 1;
}

int GetVertexChannelIndex(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int i = 0; i < CountOf(kVertexChannelNames); ++i) {
        if (std::strcmp(kVertexChannelNames[i], name) == 0)
            return i;
    }
    return -1;
}
