#include "Tools/data-builder/SceneryArt.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/managers/PreloadData.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/Material.h"
#include "Tools/data-builder/BuiltinAssets.h"

const char kFlatMeshShaderName[] = "Vorla/Flat Scenery";
const char kSkyShaderName[] = "Vorla/Stage Skybox";

namespace {

const int32_t kGLSLES3ProgramType = 4;

const char kFlatMeshShaderText[] = "Shader \"Vorla/Flat Scenery\" {\n"
                                   "  Properties {\n"
                                   "    _Color (\"Colour\", Color) = (1,1,1,1)\n"
                                   "    _VorlaOffset (\"Offset\", Vector) = (0,0,0,0)\n"
                                   "  }\n"
                                   "  SubShader {\n"
                                   "    Tags { \"Queue\" = \"Geometry\" \"RenderType\" = \"Opaque\" }\n"
                                   "    Pass {\n"
                                   "      Cull Off\n"
                                   "      Blend SrcAlpha OneMinusSrcAlpha\n"
                                   "      Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                                   "      Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                                   "    }\n"
                                   "  }\n"
                                   "  Fallback Off\n"
                                   "}\n";

// Faces lit by a fixed sky direction in object space; stripes along the texture's v, moved
// by the offset.
const char kFlatMeshProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
in highp vec3 in_NORMAL0;
in highp vec2 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec3 v_Normal;
out highp vec2 v_UV;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); v_Normal = in_NORMAL0; v_UV = in_TEXCOORD0; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform highp vec4 _VorlaOffset;
in highp vec3 v_Normal;
in highp vec2 v_UV;
out lowp vec4 vorla_Color;
void main()
{
    highp float light = 0.65 + 0.35 * abs(dot(normalize(v_Normal), normalize(vec3(0.3, 0.9, -0.3))));
    highp float stripe = step(0.5, fract((v_UV.y + _VorlaOffset.y) * 4.0 + (v_UV.x + _VorlaOffset.x) * 4.0));
    vorla_Color = vec4(_Color.rgb * light * (0.9 + 0.1 * stripe), _Color.a);
}
#endif
)";

const char kRingShaderName[] = "Vorla/Vertex Ring";
const char kRingShaderText[] = "Shader \"Vorla/Vertex Ring\" {\n"
                               "  Properties {\n"
                               "    _Color (\"Colour\", Color) = (1,1,1,1)\n"
                               "    _VorlaAmount (\"Amount\", Float) = 0\n"
                               "  }\n"
                               "  SubShader {\n"
                               "    Tags { \"Queue\" = \"Transparent\" \"RenderType\" = \"Transparent\" }\n"
                               "    Pass {\n"
                               "      Cull Off ZWrite Off\n"
                               "      Blend SrcAlpha OneMinusSrcAlpha\n"
                               "      Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                               "      Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                               "    }\n"
                               "  }\n"
                               "  Fallback Off\n"
                               "}\n";

// The vertex colour; the turn up to the amount (from the start, or up to 1 + a for a
// negative amount a) in the tint.
const char kRingProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
in lowp vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 v_Color;
out highp vec2 v_UV;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); v_Color = in_COLOR0; v_UV = in_TEXCOORD0; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform highp float _VorlaAmount;
in lowp vec4 v_Color;
in highp vec2 v_UV;
out lowp vec4 vorla_Color;
void main()
{
    bool lit = _VorlaAmount > 0.0 ? v_UV.x <= _VorlaAmount : (_VorlaAmount < 0.0 ? v_UV.x <= 1.0 + _VorlaAmount : false);
    vorla_Color = lit ? vec4(_Color.rgb, 1.0) : v_Color;
}
#endif
)";

const char kSkyShaderText[] = "Shader \"Vorla/Stage Skybox\" {\n"
                              "  Properties {\n"
                              "    _VorlaSkyTint (\"Tint\", Color) = (0.5,0.5,0.5,1)\n"
                              "    _VorlaSkyValue (\"Turn\", Float) = 0\n"
                              "    _Horizon (\"Horizon\", Color) = (1,1,1,1)\n"
                              "    _Zenith (\"Zenith\", Color) = (0,0,1,1)\n"
                              "    _Nadir (\"Nadir\", Color) = (0,0,0,1)\n"
                              "  }\n"
                              "  SubShader {\n"
                              "    Tags { \"Queue\" = \"Background\" \"RenderType\" = \"Background\" }\n"
                              "    Pass {\n"
                              "      Cull Off ZWrite Off\n"
                              "      Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                              "      Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                              "    }\n"
                              "  }\n"
                              "  Fallback Off\n"
                              "}\n";

// On the skybox sphere the vertex position is the view direction. The direction is turned about
// the vertical by the value (degrees); streaks follow the turned azimuth and stars sit in cells of
// the turned direction, so a turn moves them across the view.
const char kSkyProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec3 v_Direction;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); v_Direction = in_POSITION0; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _VorlaSkyTint;
uniform highp float _VorlaSkyValue;
uniform lowp vec4 _Horizon;
uniform lowp vec4 _Zenith;
uniform lowp vec4 _Nadir;
in highp vec3 v_Direction;
out lowp vec4 vorla_Color;
void main()
{
    highp vec3 d = normalize(v_Direction);
    highp float turn = radians(_VorlaSkyValue);
    highp float c = cos(turn), s = sin(turn);
    d = vec3(c * d.x + s * d.z, d.y, c * d.z - s * d.x);
    highp float h = d.y;
    highp vec3 sky = h >= 0.0 ? mix(_Horizon.rgb, _Zenith.rgb, sqrt(h)) : mix(_Horizon.rgb, _Nadir.rgb, sqrt(-h));
    highp float azimuth = atan(d.z, d.x);
    highp float streak = 0.5 + 0.5 * sin(azimuth * 7.0 + h * 9.0);
    sky *= 0.8 + 0.35 * streak * streak;
    highp vec3 cell = floor(d * 60.0);
    highp float star = fract(sin(dot(cell, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
    sky += step(0.985, star) * vec3(0.35);
    vorla_Color = vec4(sky * 2.0 * _VorlaSkyTint.rgb, 1.0);
}
#endif
)";

const int64_t kMeshID = 1;
const int64_t kShaderID = 2;
const int64_t kMaterialID = 3;

void AddQuad(std::vector<Vector3f>& vertices, std::vector<Vector3f>& normals, std::vector<float>& uvs,
             std::vector<uint16_t>& indices, const Vector3f& centre, const Vector3f& u, const Vector3f& v,
             const Vector3f& n)
{
    const uint16_t base = static_cast<uint16_t>(vertices.size());
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
        vertices.push_back(centre + u * c[0] + v * c[1]);
        normals.push_back(n);
        uvs.push_back(0.5f + 0.5f * c[0]);
        uvs.push_back(0.5f + 0.5f * c[1]);
    }
    // Both windings: every face draws whichever way the device culls.
    for (uint16_t i : {0, 2, 1, 0, 3, 2, 0, 1, 2, 0, 2, 3})
        indices.push_back(static_cast<uint16_t>(base + i));
}

} // namespace

bool MakeMeshArtAssets(SampleSharedAssets& assets, const MeshArt& art, std::string* error)
{
    for (float s : art.size) {
        if (!(s > 0.0f)) {
            *error = "a mesh's size is three positive numbers";
            return false;
        }
    }
    Mesh* mesh = static_cast<Mesh*>(CreateSampleObject(Mesh::kClassID));
    Object* shader = CreateSampleObject(Shader::kClassID);
    // Not reset: a material's reset looks for the built-in error shader, which the builder
    // writes but does not load.
    Object* material = CreateObjectByClassID(Material::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    // Entry 0 is the preload data's place, which the content build does not take from art.
    Object* preload = CreateSampleObject(PreloadData::kClassID);
    if (preload != nullptr)
        assets.objects.push_back({0, preload});
    for (const auto& entry :
         {std::pair<int64_t, Object*>{kMeshID, mesh}, {kShaderID, shader}, {kMaterialID, material}}) {
        if (entry.second != nullptr)
            assets.objects.push_back(entry);
    }
    if (assets.objects.size() != 4) {
        *error = "the mesh art's assets can not be created";
        return false;
    }
    const Vector3f half(art.size[0] * 0.5f, art.size[1] * 0.5f, art.size[2] * 0.5f);
    std::vector<Vector3f> vertices, normals;
    std::vector<float> uvs;
    std::vector<uint16_t> indices;
    std::vector<ColorRGBA> colors;
    if (art.ring) {
        const int steps = 30;
        for (int i = 0; i < steps; ++i) {
            const float turn = static_cast<float>(i) / static_cast<float>(steps - 1);
            const float angle = turn * 6.2831853f;
            for (int outer = 0; outer < 2; ++outer) {
                const float r = outer != 0 ? art.size[0] : art.size[1];
                vertices.push_back(Vector3f(r * std::sin(angle), r * std::cos(angle), 0));
                normals.push_back(Vector3f(0, 0, -1));
                uvs.push_back(turn);
                uvs.push_back(static_cast<float>(outer));
                colors.push_back(ColorRGBA(1, 1, 1, 1));
            }
            if (i + 1 < steps) {
                const uint16_t u = static_cast<uint16_t>(2 * i);
                for (uint16_t k : {0, 1, 2, 1, 3, 2})
                    indices.push_back(static_cast<uint16_t>(u + k));
            }
        }
    } else if (art.plane) {
        AddQuad(vertices, normals, uvs, indices, Vector3f(0, 0, 0), Vector3f(half.x, 0, 0), Vector3f(0, 0, half.z),
                Vector3f(0, 1, 0));
    } else {
        for (int axis = 0; axis < 3; ++axis) {
            for (float sign : {1.0f, -1.0f}) {
                Vector3f n(0, 0, 0), u(0, 0, 0), v(0, 0, 0);
                n[axis] = sign;
                u[(axis + 1) % 3] = half[(axis + 1) % 3];
                v[(axis + 2) % 3] = half[(axis + 2) % 3];
                Vector3f centre(0, 0, 0);
                centre[axis] = sign * half[axis];
                AddQuad(vertices, normals, uvs, indices, centre, u, v, n);
            }
        }
    }
    mesh->SetName(art.name.c_str());
    mesh->SetVertices(vertices.data(), static_cast<uint32_t>(vertices.size()));
    mesh->SetNormals(normals.data(), static_cast<uint32_t>(normals.size()));
    mesh->SetUVs(0, uvs.data(), 2, static_cast<uint32_t>(vertices.size()));
    if (!colors.empty())
        mesh->SetColors(colors.data(), static_cast<uint32_t>(colors.size()));
    mesh->SetSubMeshCount(1, false);
    if (!mesh->SetTriangles(indices.data(), static_cast<uint32_t>(indices.size()), 0, 0, Mesh::kIndices16Bit)) {
        *error = "the mesh art's triangles were refused";
        return false;
    }
    mesh->RecalculateBounds();
    assets.flatMesh = true;
    assets.ringMesh = art.ring;
    assets.shader = static_cast<Shader*>(shader);
    assets.shader->SetName(art.ring ? kRingShaderName : kFlatMeshShaderName);
    assets.shader->TextAsset::SetScript(EngineString(art.ring ? kRingShaderText : kFlatMeshShaderText), false);
    assets.material = static_cast<Material*>(material);
    assets.material->SetName(art.name.c_str());
    assets.material->SetShader(assets.shader);
    VorlaPropertySheet& saved = assets.material->GetSavedProperties();
    saved.m_Colors[FastPropertyName("_Color").GetIndex()] =
        ColorRGBA(art.color[0], art.color[1], art.color[2], art.color[3]);
    return true;
}

bool AddFlatMeshShader(SerializedFileWriter& writer, int64_t localID, Shader& shader, bool ring)
{
    const BuiltinShaderSource source =
        ring ? BuiltinShaderSource{kRingShaderName,    nullptr, localID, kRingShaderText, {kRingProgram, ""},
                                   kGLSLES3ProgramType}
             : BuiltinShaderSource{kFlatMeshShaderName, nullptr, localID, kFlatMeshShaderText, {kFlatMeshProgram, ""},
                                   kGLSLES3ProgramType};
    return AddShaderWithBlob(writer, localID, shader, BuildBuiltinShaderBlob(source));
}

bool MakeSkyArtAssets(SampleSharedAssets& assets, const SkyArt& art, std::string* error)
{
    Object* shader = CreateSampleObject(Shader::kClassID);
    // Not reset: a material's reset looks for the built-in error shader, which the builder
    // writes but does not load.
    Object* material = CreateObjectByClassID(Material::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    // Entry 0 is the preload data's place, which the content build does not take from art.
    Object* preload = CreateSampleObject(PreloadData::kClassID);
    if (preload != nullptr)
        assets.objects.push_back({0, preload});
    // The shader at local id 1 and the material at 2: the art's references "#1" and "#2".
    for (const auto& entry : {std::pair<int64_t, Object*>{1, shader}, {2, material}}) {
        if (entry.second != nullptr)
            assets.objects.push_back(entry);
    }
    if (assets.objects.size() != 3) {
        *error = "the sky art's assets can not be created";
        return false;
    }
    assets.sky = true;
    assets.shader = static_cast<Shader*>(shader);
    assets.shader->SetName(kSkyShaderName);
    assets.shader->TextAsset::SetScript(EngineString(kSkyShaderText), false);
    assets.material = static_cast<Material*>(material);
    assets.material->SetName(art.name.c_str());
    assets.material->SetShader(assets.shader);
    VorlaPropertySheet& saved = assets.material->GetSavedProperties();
    const auto colour = [](const float* c) { return ColorRGBA(c[0], c[1], c[2], c[3]); };
    saved.m_Colors[FastPropertyName("_VorlaSkyTint").GetIndex()] = colour(art.tint);
    saved.m_Colors[FastPropertyName("_Horizon").GetIndex()] = colour(art.horizon);
    saved.m_Colors[FastPropertyName("_Zenith").GetIndex()] = colour(art.zenith);
    saved.m_Colors[FastPropertyName("_Nadir").GetIndex()] = colour(art.nadir);
    saved.m_Floats[FastPropertyName("_VorlaSkyValue").GetIndex()] = art.value;
    return true;
}

bool AddSkyShader(SerializedFileWriter& writer, int64_t localID, Shader& shader)
{
    return AddShaderWithBlob(
        writer, localID, shader,
        BuildBuiltinShaderBlob(BuiltinShaderSource{
            kSkyShaderName, nullptr, localID, kSkyShaderText, {kSkyProgram, ""}, kGLSLES3ProgramType}));
}
