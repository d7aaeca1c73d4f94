#include "Tools/data-builder/DeferredAssets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Tools/data-builder/BuiltinAssets.h"

namespace {

const int32_t kGLSLES3ProgramType = 4;

// Reconstructs the world position of the pixel from the G-buffer's packed view depth and the
// interpolated view-space ray (a volume's vertex, or a quad corner's camera-space point).
const char kGBufferRead[] = R"(
uniform highp sampler2D _CameraGBufferTexture0;
uniform highp sampler2D _CameraGBufferTexture1;
uniform highp sampler2D _CameraGBufferTexture2;
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _DeferredCameraToWorld;
in highp vec3 v_Ray;
highp vec2 ScreenUV() { return gl_FragCoord.xy / vec2(textureSize(_CameraGBufferTexture0, 0)); }
highp float Depth01(highp vec2 uv)
{
    return dot(texture(_CameraGBufferTexture1, uv).rgb, vec3(1.0, 1.0 / 255.0, 1.0 / 65025.0));
}
highp vec3 ViewPosition(highp vec2 uv)
{
    highp vec3 ray = v_Ray * (_ProjectionParams.z / max(-v_Ray.z, 1e-5));
    return ray * Depth01(uv);
}
highp vec3 WorldPosition(highp vec2 uv) { return (_DeferredCameraToWorld * vec4(ViewPosition(uv), 1.0)).xyz; }
highp vec3 WorldNormal(highp vec2 uv) { return normalize(texture(_CameraGBufferTexture2, uv).rgb * 2.0 - 1.0); }
)";

const char kVolumeVertex[] = R"(#ifdef VERTEX
in highp vec3 in_POSITION0;
in highp vec3 in_NORMAL0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec3 v_Ray;
void main()
{
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0);
    highp vec3 view = (glstate_matrix_modelview0 * vec4(in_POSITION0, 1.0)).xyz;
    // A quad's corners carry their camera-space point (z the distance) as the normal.
    v_Ray = mix(view, vec3(in_NORMAL0.xy, -in_NORMAL0.z), _LightAsQuad);
}
#endif
)";

const char kBlitVertex[] = R"(#ifdef VERTEX
in highp vec3 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); }
#endif
)";

// One light: diffuse at the surface's normal, the attenuation ramp by the squared distance
// over the range, the screen-space shadow of a directional light. HDR (additive blending)
// writes the light, LDR (multiplied into the target) its exp2 encoding.
const char kLightFragment[] = R"(#ifdef FRAGMENT
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform mediump vec4 _LightColor;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _ShadowMapTexture;
uniform highp float _DstBlend;
// 1 for a directional light; 1 when its screen-space shadows are bound.
uniform highp float _DeferredLightKind;
uniform highp float _DeferredShadowed;
// The engine's attenuation ramp over the squared distance by the range.
highp float Attenuation(highp float x)
{
    highp float value = 1.0 / (1.0 + 25.0 * x);
    if (x >= 0.64)
        value *= max(1.0 - (x - 0.64) / 0.36, 0.0);
    return x < 1.0 ? value : 0.0;
}
out mediump vec4 color;
void main()
{
    highp vec2 uv = ScreenUV();
    mediump vec3 albedo = texture(_CameraGBufferTexture0, uv).rgb;
    highp vec3 n = WorldNormal(uv);
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
    if (_DeferredLightKind < 0.5) {
        toLight = _LightPos.xyz - WorldPosition(uv);
        atten = Attenuation(dot(toLight, toLight) * _LightPos.w);
    }
    if (_DeferredShadowed > 0.5)
        atten *= texture(_ShadowMapTexture, uv).r;
    mediump vec3 light = albedo * _LightColor.rgb * max(dot(n, normalize(toLight)), 0.0) * atten;
    color = _DstBlend > 0.5 ? vec4(light, 1.0) : vec4(exp2(-light), 1.0);
}
#endif
)";

// The final composition of an LDR camera: the decoded light where a surface was drawn (the
// lighting target's alpha is 0 elsewhere: the camera's clear stays).
const char kFinalFragment[] = R"(#ifdef FRAGMENT
uniform highp sampler2D _LightBuffer;
out mediump vec4 color;
void main()
{
    highp vec4 light = texture(_LightBuffer, gl_FragCoord.xy / vec2(textureSize(_LightBuffer, 0)));
    if (light.a <= 0.0)
        discard;
    color = vec4(-log2(max(light.rgb, vec3(1e-4))), 1.0);
}
#endif
)";

const char kReflectionFragment[] = R"(#ifdef FRAGMENT
uniform highp samplerCube vorla_SpecCube0;
uniform mediump vec4 vorla_SpecCube0_HDR;
uniform highp vec4 _WorldSpaceCameraPos;
out mediump vec4 color;
void main()
{
    highp vec2 uv = ScreenUV();
    mediump vec4 surface = texture(_CameraGBufferTexture0, uv);
    highp vec3 world = WorldPosition(uv);
    highp vec3 r = reflect(normalize(world - _WorldSpaceCameraPos.xyz), WorldNormal(uv));
    mediump vec3 probe = texture(vorla_SpecCube0, r).rgb * vorla_SpecCube0_HDR.x;
    color = vec4(probe * surface.a, 1.0);
}
#endif
)";

const char kReflectionComposite[] = R"(#ifdef FRAGMENT
uniform highp sampler2D _CameraReflectionsTexture;
uniform highp float _DstBlend;
out mediump vec4 color;
void main()
{
    mediump vec3 r = texture(_CameraReflectionsTexture,
                             gl_FragCoord.xy / vec2(textureSize(_CameraReflectionsTexture, 0))).rgb;
    color = _DstBlend > 0.5 ? vec4(r, 1.0) : vec4(exp2(-r), 1.0);
}
#endif
)";

// View normal (stereographic, scale 1.7777) in xy and the view depth in zw.
const char kCombineFragment[] = R"(#ifdef FRAGMENT
out mediump vec4 color;
void main()
{
    highp vec2 uv = ScreenUV();
    highp vec3 n = transpose(mat3(_DeferredCameraToWorld)) * WorldNormal(uv);
    highp vec2 normal = n.xy / (1.0 - n.z) / 1.7777 * 0.5 + 0.5;
    highp float depth = Depth01(uv);
    highp vec2 packedDepth = fract(vec2(1.0, 255.0) * depth);
    packedDepth.x -= packedDepth.y / 255.0;
    color = vec4(normal, packedDepth);
}
#endif
)";

const char kCombineVertex[] = R"(#ifdef VERTEX
in highp vec3 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec3 v_Ray;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); v_Ray = vec3(0.0, 0.0, -1.0); }
#endif
)";

// The pre-pass light buffer: the normals-specular target and the camera's depth texture.
const char kPrePassFragment[] = R"(#ifdef FRAGMENT
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _DeferredCameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform mediump vec4 _LightColor;
uniform highp sampler2D _LightTextureB0;
uniform highp float _DeferredLightKind;
highp float Attenuation(highp float x)
{
    highp float value = 1.0 / (1.0 + 25.0 * x);
    if (x >= 0.64)
        value *= max(1.0 - (x - 0.64) / 0.36, 0.0);
    return x < 1.0 ? value : 0.0;
}
in highp vec3 v_Ray;
out mediump vec4 color;
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp vec3 n = normalize(texture(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    highp float z = texture(_CameraDepthTexture, uv).r;
    highp float depth01 = 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
    highp vec3 ray = v_Ray * (_ProjectionParams.z / max(-v_Ray.z, 1e-5));
    highp vec3 world = (_DeferredCameraToWorld * vec4(ray * depth01, 1.0)).xyz;
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
    if (_DeferredLightKind < 0.5) {
        toLight = _LightPos.xyz - world;
        atten = Attenuation(dot(toLight, toLight) * _LightPos.w);
    }
    mediump vec3 light = _LightColor.rgb * max(dot(n, normalize(toLight)), 0.0) * atten;
#if VORLA_HDR
    color = vec4(light, 0.0);
#else
    color = vec4(exp2(-light), 1.0);
#endif
}
#endif
)";

const char kStencilFragment[] = R"(#ifdef FRAGMENT
out mediump vec4 color;
void main() { color = vec4(0.0); }
#endif
)";

std::string Program(const std::string& defines, const char* vertex, const char* fragment, bool gbuffer)
{
    return "#version 300 es\n" + defines + vertex + "#ifdef FRAGMENT\n" + (gbuffer ? kGBufferRead : "") + "#endif\n" +
           fragment;
}

std::string SubProgram(int index, const char* keywords)
{
    return std::string("SubProgram \"gles3 \" { ") +
           (keywords[0] != '\0' ? std::string("Keywords { ") + keywords + " } " : "") + "GpuProgramIndex " +
           std::to_string(index) + " }";
}

// The programs of one pass: (keywords, program index) pairs for vp, the fragment blob empty.
std::string PassPrograms(const std::vector<std::pair<const char*, int>>& variants)
{
    std::string vp = "      Program \"vp\" {", fp = "      Program \"fp\" {";
    for (const auto& [keywords, index] : variants) {
        vp += " " + SubProgram(index, keywords);
        fp += " " + SubProgram(index + 1, keywords);
    }
    return vp + " }\n" + fp + " }\n";
}

BuiltinShaderSource DeferredShading()
{
    BuiltinShaderSource source{"Hidden/Internal-DeferredShading", nullptr, 46, "", {}, kGLSLES3ProgramType};
    source.text = "Shader \"Hidden/Internal-DeferredShading\" {\n  Properties {\n"
                  "    _LightTexture0 (\"\", any) = \"\" {}\n    _LightTextureB0 (\"\", 2D) = \"\" {}\n"
                  "    _ShadowMapTexture (\"\", any) = \"\" {}\n  }\n  SubShader {\n"
                  "    Pass {\n      ZWrite Off Blend [_SrcBlend] [_DstBlend]\n" +
                  PassPrograms({{"", 0}}) + "    }\n    Pass {\n      ZWrite Off ZTest Always Cull Off\n" +
                  PassPrograms({{"", 2}}) + "    }\n  }\n  Fallback Off\n}\n";
    source.programs = {Program("", kVolumeVertex, kLightFragment, true), "",
                       Program("", kBlitVertex, kFinalFragment, false), ""};
    return source;
}

BuiltinShaderSource DeferredReflections()
{
    BuiltinShaderSource source{"Hidden/Internal-DeferredReflections", nullptr, 47, "", {}, kGLSLES3ProgramType};
    source.text = "Shader \"Hidden/Internal-DeferredReflections\" {\n  SubShader {\n"
                  "    Pass {\n      ZWrite Off Blend [_SrcBlend] [_DstBlend]\n" +
                  PassPrograms({{"", 0}}) +
                  "    }\n    Pass {\n      ZWrite Off ZTest Always Cull Off Blend [_SrcBlend] [_DstBlend]\n" +
                  PassPrograms({{"", 2}}) + "    }\n  }\n  Fallback Off\n}\n";
    source.programs = {Program("", kVolumeVertex, kReflectionFragment, true), "",
                       Program("", kBlitVertex, kReflectionComposite, false), ""};
    return source;
}

BuiltinShaderSource CombineDepthNormals()
{
    BuiltinShaderSource source{"Hidden/Internal-CombineDepthNormals", nullptr, 48, "", {}, kGLSLES3ProgramType};
    source.text = "Shader \"Hidden/Internal-CombineDepthNormals\" {\n  SubShader {\n"
                  "    Pass {\n      ZWrite Off ZTest Always Cull Off\n" +
                  PassPrograms({{"", 0}}) + "    }\n  }\n  Fallback Off\n}\n";
    source.programs = {Program("", kCombineVertex, kCombineFragment, true), ""};
    return source;
}

BuiltinShaderSource PrePassLighting()
{
    BuiltinShaderSource source{"Hidden/Internal-PrePassLighting", nullptr, 49, "", {}, kGLSLES3ProgramType};
    source.text = "Shader \"Hidden/Internal-PrePassLighting\" {\n  Properties {\n"
                  "    _LightTexture0 (\"\", any) = \"\" {}\n    _LightTextureB0 (\"\", 2D) = \"\" {}\n"
                  "    _ShadowMapTexture (\"\", any) = \"\" {}\n  }\n  SubShader {\n"
                  "    Pass {\n      ZWrite Off Blend DstColor Zero\n" +
                  PassPrograms({{"", 0}}) + "    }\n    Pass {\n      ZWrite Off Blend One One\n" +
                  PassPrograms({{"", 2}}) + "    }\n  }\n  Fallback Off\n}\n";
    source.programs = {Program("#define VORLA_HDR 0\n", kVolumeVertex, kPrePassFragment, false), "",
                       Program("#define VORLA_HDR 1\n", kVolumeVertex, kPrePassFragment, false), ""};
    return source;
}

BuiltinShaderSource StencilWrite()
{
    BuiltinShaderSource source{"Hidden/Internal-StencilWrite", nullptr, 51, "", {}, kGLSLES3ProgramType};
    source.text = "Shader \"Hidden/Internal-StencilWrite\" {\n  SubShader {\n"
                  "    Pass {\n      ZWrite Off ColorMask 0 Cull Off\n" +
                  PassPrograms({{"", 0}}) + "    }\n  }\n  Fallback Off\n}\n";
    source.programs = {Program("", kBlitVertex, kStencilFragment, false), ""};
    return source;
}

// ---- meshes ----------------------------------------------------------------------------

struct MeshData
{
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices;
};

// Every triangle wound so that it faces away from the inside point (front faces are the
// clockwise ones on screen: their cross product points outwards).
void FaceOutwards(MeshData& mesh, const Vector3f& inside)
{
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vector3f& a = mesh.vertices[mesh.indices[t]];
        const Vector3f& b = mesh.vertices[mesh.indices[t + 1]];
        const Vector3f& c = mesh.vertices[mesh.indices[t + 2]];
        const Vector3f centre = (a + b + c) * (1.0f / 3.0f);
        if (Dot(Cross(b - a, c - a), centre - inside) < 0.0f)
            std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
    }
}

// Scales a convex mesh around the origin so that the unit sphere lies inside it.
void Circumscribe(MeshData& mesh)
{
    float nearest = 1e30f;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vector3f& a = mesh.vertices[mesh.indices[t]];
        const Vector3f n = Cross(mesh.vertices[mesh.indices[t + 1]] - a, mesh.vertices[mesh.indices[t + 2]] - a);
        const float length = std::sqrt(Dot(n, n));
        if (length > 0.0f)
            nearest = std::min(nearest, std::fabs(Dot(n, a)) / length);
    }
    const float scale = nearest > 0.0f && nearest < 1e30f ? 1.0f / nearest : 1.0f;
    for (Vector3f& v : mesh.vertices)
        v = v * scale;
}

MeshData Icosahedron()
{
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    MeshData mesh;
    const float points[12][3] = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                 {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (const auto& p : points) {
        const Vector3f v(p[0], p[1], p[2]);
        mesh.vertices.push_back(v * (1.0f / std::sqrt(Dot(v, v))));
    }
    mesh.indices = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4,  11, 10, 2,  10, 7, 6, 7, 1, 8,
                    3, 9,  4, 3, 4, 2, 3, 2, 6, 3, 6, 8,  3, 8,  9,  4, 9, 5, 2, 4,  11, 6,  2,  10, 8,  6, 7, 9, 8, 1};
    return mesh;
}

// The icosahedron with every edge split once, the new points on the sphere.
MeshData Icosphere()
{
    MeshData base = Icosahedron();
    MeshData mesh;
    mesh.vertices = base.vertices;
    std::map<std::pair<uint16_t, uint16_t>, uint16_t> middles;
    const auto middle = [&](uint16_t a, uint16_t b) {
        const std::pair<uint16_t, uint16_t> key(std::min(a, b), std::max(a, b));
        const auto found = middles.find(key);
        if (found != middles.end())
            return found->second;
        Vector3f v = (mesh.vertices[a] + mesh.vertices[b]) * 0.5f;
        v = v * (1.0f / std::sqrt(Dot(v, v)));
        mesh.vertices.push_back(v);
        const uint16_t index = static_cast<uint16_t>(mesh.vertices.size() - 1);
        middles.emplace(key, index);
        return index;
    };
    for (size_t t = 0; t + 2 < base.indices.size(); t += 3) {
        const uint16_t a = base.indices[t], b = base.indices[t + 1], c = base.indices[t + 2];
        const uint16_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
        for (uint16_t i : {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca})
            mesh.indices.push_back(i);
    }
    return mesh;
}

// Apex at the origin, the square base of half-size 1 at z = 1.
MeshData Pyramid()
{
    MeshData mesh;
    mesh.vertices = {Vector3f(0, 0, 0), Vector3f(-1, -1, 1), Vector3f(1, -1, 1), Vector3f(1, 1, 1), Vector3f(-1, 1, 1)};
    mesh.indices = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 3, 2, 1, 4, 3};
    return mesh;
}

// The unit cube around the origin.
MeshData Cube()
{
    MeshData mesh;
    for (int i = 0; i < 8; ++i)
        mesh.vertices.push_back(Vector3f((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
    mesh.indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                    2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    return mesh;
}

bool AddMesh(SerializedFileWriter& writer, std::vector<Object*>& made, const char* name, MeshData data,
             const Vector3f& inside)
{
    const BuiltinResourceEntry* entry = GetBuiltinResourceTable().Find(Mesh::kClassID, name);
    if (entry == nullptr)
        return false;
    FaceOutwards(data, inside);
    Mesh* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    if (mesh == nullptr)
        return false;
    made.push_back(mesh);
    mesh->SetName(name);
    mesh->SetVertices(data.vertices.data(), static_cast<uint32_t>(data.vertices.size()));
    // The volumes' normals point away from the centre.
    std::vector<Vector3f> normals;
    for (const Vector3f& v : data.vertices) {
        const Vector3f d = v - inside;
        const float length = std::sqrt(Dot(d, d));
        normals.push_back(length > 0.0f ? d * (1.0f / length) : Vector3f(0, 0, 1));
    }
    mesh->SetNormals(normals.data(), static_cast<uint32_t>(normals.size()));
    mesh->SetSubMeshCount(1, false);
    if (!mesh->SetTriangles(data.indices.data(), static_cast<uint32_t>(data.indices.size()), 0, 0, Mesh::kIndices16Bit))
        return false;
    mesh->RecalculateBounds();
    writer.MapInstanceID(mesh->GetInstanceID(), 0, entry->localID);
    return writer.AddObject(entry->localID, *mesh);
}

} // namespace

void AddDeferredShaderSources(std::vector<BuiltinShaderSource>& sources)
{
    sources.push_back(DeferredShading());
    sources.push_back(DeferredReflections());
    sources.push_back(CombineDepthNormals());
    sources.push_back(PrePassLighting());
    sources.push_back(StencilWrite());
}

bool AddBuiltinMeshes(SerializedFileWriter& writer, std::vector<Object*>& made, std::string* error)
{
    MeshData icosahedron = Icosahedron();
    Circumscribe(icosahedron);
    MeshData icosphere = Icosphere();
    FaceOutwards(icosphere, Vector3f(0, 0, 0));
    Circumscribe(icosphere);
    struct Entry
    {
        const char* name;
        MeshData data;
        Vector3f inside;
    };
    const Entry entries[] = {{"Cube.fbx", Cube(), Vector3f(0, 0, 0)},
                             {"icosahedron.fbx", icosahedron, Vector3f(0, 0, 0)},
                             {"icosphere.fbx", icosphere, Vector3f(0, 0, 0)},
                             {"pyramid.fbx", Pyramid(), Vector3f(0, 0, 0.75f)}};
    for (const Entry& entry : entries) {
        if (!AddMesh(writer, made, entry.name, entry.data, entry.inside)) {
            *error = std::string("the built-in mesh ") + entry.name + " can not be written";
            return false;
        }
    }
    return true;
}
