#include "Tools/data-builder/LitStage.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/animation/Animator.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightProbeCell.h"
#include "Runtime/lighting/LightProbes.h"
#include "Runtime/lighting/LightmapSettings.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/MeshFilter.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/PreloadData.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/modules/EmissionModule.h"
#include "Runtime/particles/modules/InitialModule.h"
#include "Runtime/particles/modules/ShapeModule.h"
#include "Runtime/particles/rendering/ParticleSystemRenderer.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/settings/BuildSettings.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/assets/SubProgramBlob.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/shaders/parser/ParserSubProgram.h"
#include "Runtime/text-and-ui/RectTransform.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/text/Font.h"
#include "Tools/data-builder/SampleLevel.h"

namespace {

const int32_t kGLSLES3ProgramType = 4;

// Diffuse lighting: the light's colour times the cosine to the light (w 0: a direction,
// w 1: a point light fading to nothing at its range), the ambient SH's constant and linear
// terms at the normal in the base pass (turned to gamma space), the screen-space shadow on the main light, and linear
// fog by the distance from the eye. The caster pass moves each vertex in along its normal by
// the light's normal bias.
const char kLitBody[] = R"(#ifdef VERTEX
in highp vec3 in_POSITION0;
in highp vec3 in_NORMAL0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 vorla_ObjectToWorld;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 vorla_LightShadowBias;
out highp vec3 v_Normal;
out highp vec3 v_World;
void main()
{
    highp vec3 position = in_POSITION0;
#if VORLA_CASTER
    // Only while a shadow map draws: the camera's depth pass has no light and no bias.
    if (vorla_LightShadowBias.z != 0.0 && dot(_WorldSpaceLightPos0.xyz, _WorldSpaceLightPos0.xyz) > 0.0) {
        highp vec3 toLight = normalize(_WorldSpaceLightPos0.xyz);
        highp vec3 normal = normalize(mat3(vorla_ObjectToWorld) * in_NORMAL0);
        highp float cosine = clamp(dot(normal, toLight), -1.0, 1.0);
        position -= in_NORMAL0 * vorla_LightShadowBias.z * sqrt(1.0 - cosine * cosine);
    }
#endif
    gl_Position = glstate_matrix_mvp * vec4(position, 1.0);
    v_Normal = mat3(vorla_ObjectToWorld) * in_NORMAL0;
    v_World = (vorla_ObjectToWorld * vec4(position, 1.0)).xyz;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _WorldSpaceCameraPos;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform mediump vec4 vorla_SHAr;
uniform mediump vec4 vorla_SHAg;
uniform mediump vec4 vorla_SHAb;
uniform mediump vec4 vorla_FogColor;
uniform highp vec4 vorla_FogParams;
#if VORLA_SHADOWED
uniform highp sampler2D _ShadowMapTexture;
#endif
in highp vec3 v_Normal;
in highp vec3 v_World;
out lowp vec4 color;
void main()
{
#if VORLA_CASTER
    color = vec4(0.0);
#else
    highp vec3 normal = normalize(v_Normal);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - v_World * _WorldSpaceLightPos0.w;
    highp float lambert = max(dot(normal, normalize(toLight)), 0.0);
    if (_WorldSpaceLightPos0.w > 0.5) {
        highp float d = length(toLight) * _LightPositionRange.w;
        lambert *= clamp(1.0 - d * d, 0.0, 1.0);
    }
#if VORLA_SHADOWED
    // Render textures keep their rows top first on this device: a camera drawing into the
    // back buffer (_ProjectionParams.x 1) reads the screen-space shadows turned over.
    highp vec2 screen = gl_FragCoord.xy / _ScreenParams.xy;
    if (_ProjectionParams.x > 0.0)
        screen.y = 1.0 - screen.y;
    lambert *= texture(_ShadowMapTexture, screen).r;
#endif
    mediump vec3 lit = _Color.rgb * _LightColor0.rgb * lambert;
#if VORLA_BASE
    highp vec4 n = vec4(normal, 1.0);
    // The SH is linear; the stage draws in gamma space.
    mediump vec3 ambient = max(vec3(dot(vorla_SHAr, n), dot(vorla_SHAg, n), dot(vorla_SHAb, n)), vec3(0.0));
    lit += _Color.rgb * max(1.055 * pow(ambient, vec3(0.416667)) - 0.055, vec3(0.0));
#endif
#if VORLA_FOG
    highp float fog = clamp(length(v_World - _WorldSpaceCameraPos.xyz) * vorla_FogParams.z + vorla_FogParams.w, 0.0, 1.0);
#if VORLA_BASE
    lit = mix(vorla_FogColor.rgb, lit, fog);
#else
    lit *= fog;
#endif
#endif
    color = vec4(lit, 1.0);
#endif
}
#endif
)";

// The sky on the engine's skybox sphere: the vertex position is the view direction.
const char kSkyProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec3 v_Direction;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); v_Direction = in_POSITION0; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Horizon;
uniform lowp vec4 _Zenith;
uniform lowp vec4 _Below;
in highp vec3 v_Direction;
out lowp vec4 color;
void main()
{
    highp float height = normalize(v_Direction).y;
    color = height < 0.0 ? _Below : vec4(mix(_Horizon.rgb, _Zenith.rgb, sqrt(height)), 1.0);
}
#endif
)";

// Particles: the vertex colour, unlit and without fog.
const char kParticleProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
in lowp vec4 in_COLOR0;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 v_Colour;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); v_Colour = in_COLOR0; }
#endif
#ifdef FRAGMENT
in lowp vec4 v_Colour;
out lowp vec4 color;
void main() { color = v_Colour; }
#endif
)";

// A shader of one pass drawing both sides without writing depth, at the queue (also its
// render type), with the properties block given (or none).
std::string OnePassShaderText(const char* name, const char* queue, const std::string& properties)
{
    return std::string("Shader \"") + name + "\" {\n" + properties + "  SubShader {\n    Tags { \"Queue\" = \"" +
           queue + "\" \"RenderType\" = \"" + queue +
           "\" }\n"
           "    Pass {\n"
           "      Cull Off ZWrite Off\n"
           "      Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
           "      Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
           "    }\n"
           "  }\n"
           "  Fallback Off\n"
           "}\n";
}

const char kSkyProperties[] = "  Properties {\n"
                              "    _Horizon (\"Horizon\", Color) = (1, 1, 1, 1)\n"
                              "    _Zenith (\"Zenith\", Color) = (0, 0, 1, 1)\n"
                              "    _Below (\"Below\", Color) = (0, 0, 0, 1)\n"
                              "  }\n";

// The lit shader's program list: entries 0..7 are the base pass (vertex, fragment) without
// keywords, with SHADOWS_SCREEN, with FOG_LINEAR and with both; 8..11 the add pass without
// and with fog; 12, 13 the caster.
std::string LitProgramVariant(bool base, bool shadowed, bool fog, bool caster)
{
    return std::string("#version 300 es\n#define VORLA_BASE ") + (base ? "1" : "0") + "\n#define VORLA_SHADOWED " +
           (shadowed ? "1" : "0") + "\n#define VORLA_FOG " + (fog ? "1" : "0") + "\n#define VORLA_CASTER " +
           (caster ? "1" : "0") + "\n" + kLitBody;
}

// One blob entry: the program and the keywords of its variant.
struct StageProgram
{
    std::string code;
    std::vector<EngineString> keywords;
};

std::vector<StageProgram> LitPrograms()
{
    std::vector<StageProgram> programs;
    const auto add = [&](std::string code, std::vector<EngineString> keywords) {
        programs.push_back({std::move(code), keywords});
        programs.push_back({"", keywords});
    };
    for (int variant = 0; variant < 4; ++variant) {
        std::vector<EngineString> keywords;
        if ((variant & 1) != 0)
            keywords.emplace_back("SHADOWS_SCREEN");
        if ((variant & 2) != 0)
            keywords.emplace_back("FOG_LINEAR");
        add(LitProgramVariant(true, (variant & 1) != 0, (variant & 2) != 0, false), keywords);
    }
    add(LitProgramVariant(false, false, false, false), {});
    add(LitProgramVariant(false, false, true, false), {EngineString("FOG_LINEAR")});
    add(LitProgramVariant(false, false, false, true), {});
    return programs;
}

dynamic_array<uint8_t> BuildStageBlob(const std::vector<StageProgram>& programs)
{
    std::vector<dynamic_array<uint8_t>> entries;
    for (const StageProgram& program : programs) {
        ShaderDesc::ParserSubProgram record;
        record.gpuProgramType = kGLSLES3ProgramType;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(program.code.data());
        record.code.AssignRange(bytes, bytes + program.code.size());
        if (!program.keywords.empty())
            record.SetKeywords(program.keywords);
        dynamic_array<uint8_t> entry(kMemLabelTempAlloc);
        ShaderDesc::WriteSubProgramRecord(record, entry);
        entries.push_back(std::move(entry));
    }
    return ShaderDesc::BuildSubProgramBlob(entries);
}

std::string SubPrograms(int first, const std::vector<const char*>& keywords)
{
    std::string vp = "      Program \"vp\" {", fp = "      Program \"fp\" {";
    for (size_t i = 0; i < keywords.size(); ++i) {
        const std::string entry = keywords[i][0] != '\0' ? std::string(" Keywords { ") + keywords[i] + " }" : "";
        vp += " SubProgram \"gles3 \" {" + entry + " GpuProgramIndex " + std::to_string(first + 2 * i) + " }";
        fp += " SubProgram \"gles3 \" {" + entry + " GpuProgramIndex " + std::to_string(first + 2 * i + 1) + " }";
    }
    return vp + " }\n" + fp + " }\n";
}

std::string LitShaderText()
{
    return "Shader \"Vorla/Stage Lit\" {\n"
           "  Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
           "  SubShader { Tags { \"Queue\" = \"Geometry\" \"RenderType\" = \"Opaque\" }\n"
           "    Pass { Tags { \"LightMode\" = \"ForwardBase\" }\n" +
           SubPrograms(0, {"", "\"SHADOWS_SCREEN\"", "\"FOG_LINEAR\"", "\"SHADOWS_SCREEN\" \"FOG_LINEAR\""}) +
           "    }\n"
           "    Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One ZWrite Off\n" +
           SubPrograms(8, {"", "\"FOG_LINEAR\""}) +
           "    }\n"
           "    Pass { Tags { \"LightMode\" = \"ShadowCaster\" }\n" +
           SubPrograms(12, {""}) +
           "    }\n"
           "  }\n"
           "  Fallback Off\n"
           "}\n";
}

// The objects of "sharedassets0.assets" in local id order, alive while both files are
// written; the shaders with their sources.
struct StageAssets
{
    std::vector<Object*> objects;
    std::vector<std::pair<Shader*, std::vector<StageProgram>>> shaders;
    Mesh* cube = nullptr;
    Mesh* ground = nullptr;
    Material* cubeMaterial = nullptr;
    Material* groundMaterial = nullptr;
    Material* skyMaterial = nullptr;
    Material* particleMaterial = nullptr;
    LightProbes* probes = nullptr;
    // Stand-ins for objects of "vorla default resources" (the object, its local id there).
    std::vector<std::pair<Object*, int64_t>> builtins;
    Object* font = nullptr;

    ~StageAssets()
    {
        for (Object* object : objects)
            DestroySingleObject(object);
        for (const auto& builtin : builtins)
            DestroySingleObject(builtin.first);
    }
    // A stand-in of the class for the built-in resource of that name; null when none.
    Object* AddBuiltin(int32_t classID, const char* name)
    {
        const BuiltinResourceEntry* entry = GetBuiltinResourceTable().Find(classID, name);
        Object* standIn =
            entry != nullptr ? CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister) : nullptr;
        if (standIn != nullptr)
            builtins.emplace_back(standIn, entry->localID);
        return standIn;
    }
    // Maps the shared assets as objects of the writer's external file sharedFile (none when
    // -1: the writer writes them itself) and the stand-ins as objects of "vorla default
    // resources", which the writer references.
    void MapReferences(SerializedFileWriter& writer, int32_t sharedFile) const
    {
        if (sharedFile >= 0) {
            for (const Object* object : objects)
                writer.MapInstanceID(object->GetInstanceID(), sharedFile, LocalID(object));
        }
        ExternalFileReference builtin;
        builtin.pathName = kBuiltinResourcesPath;
        const int32_t builtinFile = writer.AddExternalReference(builtin);
        for (const auto& entry : builtins)
            writer.MapInstanceID(entry.first->GetInstanceID(), builtinFile, entry.second);
    }
    int64_t LocalID(const Object* object) const
    {
        return static_cast<int64_t>(std::find(objects.begin(), objects.end(), object) - objects.begin()) + 1;
    }
};

Mesh* MakeMesh(StageAssets& assets, const char* name, const std::vector<Vector3f>& vertices,
               const std::vector<Vector3f>& normals, const std::vector<uint16_t>& indices)
{
    Mesh* mesh = static_cast<Mesh*>(CreateSampleObject(Mesh::kClassID));
    if (mesh == nullptr)
        return nullptr;
    assets.objects.push_back(mesh);
    mesh->SetName(name);
    mesh->SetVertices(vertices.data(), static_cast<uint32_t>(vertices.size()));
    mesh->SetNormals(normals.data(), static_cast<uint32_t>(normals.size()));
    mesh->SetSubMeshCount(1, false);
    if (!mesh->SetTriangles(indices.data(), static_cast<uint32_t>(indices.size()), 0, 0, Mesh::kIndices16Bit))
        return nullptr;
    mesh->RecalculateBounds();
    return mesh;
}

// A cube of side 2 kLitStageCubeHalf around its origin, one normal per face.
Mesh* MakeCube(StageAssets& assets)
{
    std::vector<Vector3f> vertices, normals;
    std::vector<uint16_t> indices;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            Vector3f n(0, 0, 0), u(0, 0, 0), v(0, 0, 0);
            n[axis] = sign;
            u[(axis + 1) % 3] = sign;
            v[(axis + 2) % 3] = 1.0f;
            const uint16_t base = static_cast<uint16_t>(vertices.size());
            for (const auto& [a, b] :
                 {std::pair{-1.0f, -1.0f}, std::pair{1.0f, -1.0f}, std::pair{1.0f, 1.0f}, std::pair{-1.0f, 1.0f}}) {
                vertices.push_back((n + u * a + v * b) * kLitStageCubeHalf);
                normals.push_back(n);
            }
            // Both windings: every face draws whichever way the device culls.
            for (uint16_t i : {0, 2, 1, 0, 3, 2, 0, 1, 2, 0, 2, 3})
                indices.push_back(static_cast<uint16_t>(base + i));
        }
    }
    return MakeMesh(assets, "Stage Cube", vertices, normals, indices);
}

// The ground as a grid of 8 x 8 quads facing up.
Mesh* MakeGround(StageAssets& assets)
{
    const int cells = 8;
    std::vector<Vector3f> vertices, normals;
    std::vector<uint16_t> indices;
    for (int z = 0; z <= cells; ++z) {
        for (int x = 0; x <= cells; ++x) {
            const float step = 2.0f * kLitStageGroundHalf / cells;
            vertices.emplace_back(-kLitStageGroundHalf + step * x, 0.0f, -kLitStageGroundHalf + step * z);
            normals.emplace_back(0.0f, 1.0f, 0.0f);
        }
    }
    for (int z = 0; z < cells; ++z) {
        for (int x = 0; x < cells; ++x) {
            const uint16_t a = static_cast<uint16_t>(z * (cells + 1) + x), b = static_cast<uint16_t>(a + 1),
                           c = static_cast<uint16_t>(a + cells + 1), d = static_cast<uint16_t>(c + 1);
            for (uint16_t i : {a, c, d, a, d, b, a, d, c, a, b, d})
                indices.push_back(i);
        }
    }
    return MakeMesh(assets, "Stage Ground", vertices, normals, indices);
}

Shader* MakeShader(StageAssets& assets, const char* name, const std::string& text, std::vector<StageProgram> programs)
{
    Shader* shader = static_cast<Shader*>(CreateSampleObject(Shader::kClassID));
    if (shader == nullptr)
        return nullptr;
    assets.objects.push_back(shader);
    shader->SetName(name);
    // The text is stored as it is: the player parses it on its device.
    shader->TextAsset::SetScript(EngineString(text.c_str()), false);
    assets.shaders.emplace_back(shader, std::move(programs));
    return shader;
}

Material* MakeMaterial(StageAssets& assets, const char* name, Shader& shader,
                       const std::vector<std::pair<const char*, ColorRGBA>>& colors)
{
    // Not reset: a material's reset looks for the built-in error shader, which the builder
    // writes but does not load.
    Material* material =
        static_cast<Material*>(CreateObjectByClassID(Material::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    if (material == nullptr)
        return nullptr;
    assets.objects.push_back(material);
    material->SetName(name);
    material->SetShader(&shader);
    for (const auto& entry : colors)
        material->GetSavedProperties().m_Colors[FastPropertyName(entry.first).GetIndex()] = entry.second;
    return material;
}

bool MakeStageAssets(StageAssets& assets, std::string* error)
{
    Object* preload = CreateSampleObject(PreloadData::kClassID);
    if (preload != nullptr)
        assets.objects.push_back(preload);
    assets.cube = MakeCube(assets);
    assets.ground = MakeGround(assets);
    // The UI text's font: its script field is read with the level, so the scene's preload
    // list brings the font in first.
    assets.font = assets.AddBuiltin(TextRenderingPrivate::Font::kClassID, "Arial.ttf");
    if (preload != nullptr && assets.font != nullptr)
        static_cast<PreloadData*>(preload)->m_Assets.push_back(PPtr<Object>(assets.font->GetInstanceID()));
    Shader* lit = MakeShader(assets, "Vorla/Stage Lit", LitShaderText(), LitPrograms());
    Shader* sky =
        MakeShader(assets, "Vorla/Stage Sky", OnePassShaderText("Vorla/Stage Sky", "Background", kSkyProperties),
                   {{kSkyProgram, {}}, {"", {}}});
    Shader* particle =
        MakeShader(assets, "Vorla/Stage Particle", OnePassShaderText("Vorla/Stage Particle", "Transparent", ""),
                   {{kParticleProgram, {}}, {"", {}}});
    if (preload == nullptr || assets.cube == nullptr || assets.ground == nullptr || assets.font == nullptr ||
        lit == nullptr || sky == nullptr || particle == nullptr) {
        *error = "the lit stage's shared assets can not be created";
        return false;
    }
    // The probe group: one cell around the stage, grey with warm light from above.
    assets.probes = static_cast<LightProbes*>(CreateSampleObject(LightProbes::kClassID));
    if (assets.probes == nullptr) {
        *error = "the lit stage's light probes can not be created";
        return false;
    }
    assets.objects.push_back(assets.probes);
    assets.probes->SetName("Stage Probes");
    SphericalHarmonicsL2 sh;
    for (int channel = 0; channel < 3; ++channel)
        sh.GetCoefficient(channel, 0) = kLitStageProbeGrey;
    sh.GetCoefficient(0, 1) = kLitStageProbeWarmFromAbove;
    const Vector3f corners[4] = {Vector3f(-20, -5, -10), Vector3f(20, -5, -10), Vector3f(0, 20, -10),
                                 Vector3f(0, 0, 20)};
    MakeOneCellProbes(*assets.probes, corners, sh);
    assets.cubeMaterial = MakeMaterial(assets, "Stage Cube", *lit, {{"_Color", kLitStageCubeColor}});
    assets.groundMaterial = MakeMaterial(assets, "Stage Ground", *lit, {{"_Color", kLitStageGroundColor}});
    assets.skyMaterial = MakeMaterial(
        assets, "Stage Sky", *sky,
        {{"_Horizon", kLitStageSkyHorizon}, {"_Zenith", kLitStageSkyZenith}, {"_Below", kLitStageSkyBelow}});
    assets.particleMaterial = MakeMaterial(assets, "Stage Particle", *particle, {});
    if (assets.cubeMaterial == nullptr || assets.groundMaterial == nullptr || assets.skyMaterial == nullptr ||
        assets.particleMaterial == nullptr) {
        *error = "the lit stage's materials can not be created";
        return false;
    }
    return true;
}

bool WriteStageAssets(const std::string& path, const StageAssets& assets)
{
    SerializedFileWriter writer(false, false);
    assets.MapReferences(writer, -1);
    for (const Object* object : assets.objects)
        writer.MapInstanceID(object->GetInstanceID(), 0, assets.LocalID(object));
    for (Object* object : assets.objects) {
        const auto shader = std::find_if(assets.shaders.begin(), assets.shaders.end(),
                                         [&](const auto& entry) { return entry.first == object; });
        const int64_t id = assets.LocalID(object);
        const bool added = shader != assets.shaders.end()
                               ? AddShaderWithBlob(writer, id, *shader->first, BuildStageBlob(shader->second))
                               : writer.AddObject(id, *object);
        if (!added)
            return false;
    }
    return writer.WriteToFile(path.c_str());
}

// The level's objects in local id order with the script each behaviour names (its local id,
// 0 for none); the roots and loose objects destroyed when done.
struct StageLevel
{
    std::vector<Object*> objects;
    std::vector<int64_t> scriptOf;
    std::vector<GameObject*> roots;
    std::vector<Object*> loose;

    ~StageLevel()
    {
        for (GameObject* root : roots)
            DestroyObjectImmediate(root);
        for (Object* object : loose)
            DestroySingleObject(object);
    }
    void Push(Object* object, int64_t script = 0)
    {
        objects.push_back(object);
        scriptOf.push_back(script);
    }
    void AddLoose(Object* object)
    {
        loose.push_back(object);
        Push(object);
    }
    GameObject& Add(const char* name)
    {
        GameObject& gameObject = *CreateGameObjectWithTransform(name);
        roots.push_back(&gameObject);
        Push(&gameObject);
        Push(gameObject.GetTransform());
        return gameObject;
    }
    // A game object with a rect transform, under the parent's when given.
    GameObject& AddUI(const char* name, GameObject* parent)
    {
        GameObject& gameObject = *CreateGameObject(name, "RectTransform", nullptr);
        if (parent != nullptr)
            gameObject.GetTransform()->SetParent(parent->GetTransform(), false);
        else
            roots.push_back(&gameObject);
        Push(&gameObject);
        Push(gameObject.GetTransform());
        return gameObject;
    }
    template <class T> T* AddComponentTo(GameObject& gameObject)
    {
        EngineString failure;
        T* component = static_cast<T*>(AddComponent(gameObject, T::kClassID, nullptr, &failure));
        if (component != nullptr)
            Push(component);
        return component;
    }
    // A script component of the managed class, its script stored in the level; its managed
    // instance (null when it failed).
    TarnicObject* AddScript(GameObject& gameObject, ScriptingClassPtr klass)
    {
        ScriptAsset* script = CreateScriptAssetForClass(klass);
        if (script == nullptr)
            return nullptr;
        AddLoose(script);
        const int64_t scriptLocalID = static_cast<int64_t>(objects.size());
        EngineString failure;
        ::ScriptBehaviour* behaviour = static_cast<::ScriptBehaviour*>(
            AddComponentUnchecked(gameObject, ::ScriptBehaviour::kClassID, nullptr, &failure));
        if (behaviour == nullptr)
            return nullptr;
        behaviour->SetScript(script->GetInstanceID());
        Push(behaviour, scriptLocalID);
        return static_cast<TarnicObject*>(behaviour->GetInstance());
    }
};

Quaternionf LookAlong(const Vector3f& direction)
{
    Quaternionf rotation;
    if (!Quaternionf::LookRotation(Normalize(direction), Vector3f(0.0f, 1.0f, 0.0f), rotation))
        rotation = Quaternionf::FromToRotation(Vector3f(0.0f, 0.0f, 1.0f), Normalize(direction));
    return rotation;
}

GameObject* AddMesh(StageLevel& level, const char* name, Mesh& mesh, Material& material, const Vector3f& position,
                    bool castShadows, bool probes)
{
    GameObject& gameObject = level.Add(name);
    gameObject.GetTransform()->SetLocalPosition(position);
    MeshFilter* filter = level.AddComponentTo<MeshFilter>(gameObject);
    MeshRenderer* renderer = level.AddComponentTo<MeshRenderer>(gameObject);
    if (filter == nullptr || renderer == nullptr)
        return nullptr;
    filter->SetSharedMesh(mesh.GetInstanceID());
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(0, material.GetInstanceID());
    renderer->SetCastShadows(castShadows ? 1u : 0u);
    renderer->SetReceiveShadows(true);
    renderer->SetLightProbeUsage(probes ? 1u : 0u);
    return &gameObject;
}

Light* AddLight(StageLevel& level, const char* name, int32_t type, const Vector3f& position, const Vector3f& direction,
                const ColorRGBA& color)
{
    GameObject& gameObject = level.Add(name);
    gameObject.GetTransform()->SetLocalPosition(position);
    gameObject.GetTransform()->SetLocalRotation(LookAlong(direction));
    Light* light = level.AddComponentTo<Light>(gameObject);
    if (light == nullptr)
        return nullptr;
    light->SetType(type);
    light->SetColor(color);
    light->SetIntensity(1.0f);
    return light;
}

// The emitter: a looping system playing on awake, its billboards drawn by the particle material.
bool AddParticles(StageLevel& level, Material& material)
{
    GameObject& gameObject = level.Add("Sparks");
    gameObject.GetTransform()->SetLocalPosition(kLitStageEmitter);
    // The renderer first: the system requires one and would add it unlisted.
    ParticleSystemRenderer* renderer = level.AddComponentTo<ParticleSystemRenderer>(gameObject);
    ParticleSystem* system = level.AddComponentTo<ParticleSystem>(gameObject);
    if (renderer == nullptr || system == nullptr)
        return false;
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(0, material.GetInstanceID());
    renderer->SetCastShadows(0u);
    renderer->SetReceiveShadows(false);
    ParticleMainSettings& settings = system->GetSettings();
    settings.looping = true;
    settings.playOnAwake = true;
    // A fixed seed: every run draws the same particles.
    settings.autoRandomSeed = false;
    settings.randomSeed = 182u;
    InitialModule& initial = system->GetInitialModule();
    initial.startLifetime.SetConstant(kLitStageParticleLifetime);
    initial.startSpeed.SetConstant(kLitStageParticleSpeed);
    initial.startSize.SetConstant(kLitStageParticleSize);
    initial.gravityModifier = 0.0f;
    const auto byte = [](float value) { return static_cast<uint8_t>(std::lround(value * 255.0f)); };
    initial.startColor.maxColor = ColorRGBA32(byte(kLitStageParticleColor.r), byte(kLitStageParticleColor.g),
                                              byte(kLitStageParticleColor.b), 255);
    initial.startColor.minColor = initial.startColor.maxColor;
    EmissionModule& emission = system->GetEmissionModule();
    emission.enabled = true;
    emission.rate.SetConstant(kLitStageParticleRate);
    ShapeModule& shape = system->GetShapeModule();
    shape.enabled = true;
    shape.type = kShapeSphereVolume;
    shape.radius = kLitStageEmitterRadius;
    return true;
}

// The overlay canvas and its UI text (a script component of the UI framework's Text with a
// canvas renderer) showing the score in the built-in font, drawn with the font's material.
bool AddScoreText(StageLevel& level, Object& font)
{
    GameObject& canvasObject = level.AddUI("Canvas", nullptr);
    UI::Canvas* canvas = level.AddComponentTo<UI::Canvas>(canvasObject);
    GameObject& textObject = level.AddUI("Score", &canvasObject);
    UI::CanvasRenderer* renderer = level.AddComponentTo<UI::CanvasRenderer>(textObject);
    if (canvas == nullptr || renderer == nullptr)
        return false;
    canvas->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    ConfigureLitStageTextRect(static_cast<UI::RectTransform&>(*textObject.GetTransform()));
    Ref<VorlaEngine::UI::Text> text(
        TarnicIsInst<VorlaEngine::UI::Text>(level.AddScript(textObject, VorlaEngine::UI::Text::StaticClass())));
    if (!text)
        return false;
    // The fields as the text stores them (its setters would queue a rebuild in this process).
    text->m_FontSettings->m_Font = TarnicIsInst<VorlaEngine::Font>(
        static_cast<TarnicObject*>(GetManagedWrapperForInstanceID(font.GetInstanceID())));
    text->m_FontSettings->m_FontSize = kLitStageTextFontSize;
    text->m_FontSettings->m_TextAnchor = VorlaEngine::TextAnchor::MiddleCenter;
    // The score never wraps or is cut at its box.
    text->m_FontSettings->m_HorizontalOverflow = 1;
    text->m_FontSettings->m_VerticalOverflow = 1;
    text->m_Text = tarnic_string_new(kLitStageText);
    text->m_Color =
        VorlaEngine::Color(kLitStageTextColor.r, kLitStageTextColor.g, kLitStageTextColor.b, kLitStageTextColor.a);
    return static_cast<bool>(text->m_FontSettings->m_Font);
}

bool MakeStageLevel(StageLevel& level, const StageAssets& assets, const LitStageOptions& options)
{
    RenderSettings* settings = static_cast<RenderSettings*>(CreateSampleObject(RenderSettings::kClassID));
    if (settings == nullptr)
        return false;
    level.AddLoose(settings);
    settings->SetSkybox(assets.skyMaterial);
    settings->SetFog(true);
    settings->SetFogMode(RenderSettings::kFogLinear);
    settings->SetFogColor(kLitStageFogColor);
    settings->SetFogStartDistance(kLitStageFogStart);
    settings->SetFogEndDistance(kLitStageFogEnd);
    settings->SetAmbientMode(RenderSettings::kAmbientFlat);
    settings->SetAmbientColors(kLitStageAmbient, kLitStageAmbient, kLitStageAmbient);

    LightmapSettings* lightmaps = static_cast<LightmapSettings*>(CreateSampleObject(LightmapSettings::kClassID));
    if (lightmaps == nullptr)
        return false;
    level.AddLoose(lightmaps);
    lightmaps->SetLightProbesID(assets.probes->GetInstanceID());

    GameObject& eye = level.Add("Main Camera");
    eye.SetTag(kMainCameraTag);
    Camera* camera = level.AddComponentTo<Camera>(eye);
    if (camera == nullptr)
        return false;
    ConfigureLitStageCamera(*camera);

    GameObject* ground =
        AddMesh(level, "Ground", *assets.ground, *assets.groundMaterial, Vector3f(0.0f, 0.0f, 0.0f), false, false);
    GameObject* cube = ground != nullptr
                           ? AddMesh(level, "Cube", *assets.cube, *assets.cubeMaterial, kLitStageCubeCentre, true, true)
                           : nullptr;
    // An Animator without a controller: the stored controller and clip classes are not part
    // of this program, so it builds its empty avatar and plays nothing.
    if (cube == nullptr || level.AddComponentTo<Animator>(*cube) == nullptr ||
        !AddParticles(level, *assets.particleMaterial) || !AddScoreText(level, *assets.font))
        return false;
    if (!options.lights)
        return true;
    Light* sun =
        AddLight(level, "Sun", kLightDirectional, Vector3f(0.0f, 10.0f, 0.0f), -kLitStageToSun, kLitStageSunColor);
    Light* point = AddLight(level, "Point Light", kLightPoint, kLitStagePointLight, Vector3f(0.0f, -1.0f, 0.0f),
                            kLitStagePointColor);
    if (sun == nullptr || point == nullptr)
        return false;
    sun->SetShadows(2);
    point->SetRange(kLitStagePointRange);
    return true;
}

bool WriteStageLevel(const std::string& path, const std::string& sharedFileName, const StageLevel& level,
                     const StageAssets& assets)
{
    SerializedFileWriter writer(false, false);
    ExternalFileReference shared;
    shared.pathName = sharedFileName.c_str();
    const int32_t sharedFile = writer.AddExternalReference(shared);
    assets.MapReferences(writer, sharedFile);
    for (size_t i = 0; i < level.objects.size(); ++i)
        writer.MapInstanceID(level.objects[i]->GetInstanceID(), 0, static_cast<int64_t>(i + 1));
    for (size_t i = 0; i < level.objects.size(); ++i) {
        const LocalSerializedObjectIdentifier script{level.scriptOf[i] != 0 ? 0 : -1, level.scriptOf[i]};
        if (!writer.AddObject(static_cast<int64_t>(i + 1), *level.objects[i], script))
            return false;
    }
    return writer.WriteToFile(path.c_str());
}

} // namespace

ColorRGBA LitStageSkyColor(const Vector3f& direction)
{
    const float height = Normalize(direction).y;
    if (height < 0.0f)
        return kLitStageSkyBelow;
    const float t = std::sqrt(height);
    return ColorRGBA(kLitStageSkyHorizon.r + (kLitStageSkyZenith.r - kLitStageSkyHorizon.r) * t,
                     kLitStageSkyHorizon.g + (kLitStageSkyZenith.g - kLitStageSkyHorizon.g) * t,
                     kLitStageSkyHorizon.b + (kLitStageSkyZenith.b - kLitStageSkyHorizon.b) * t, 1.0f);
}

void ConfigureLitStageTextRect(UI::RectTransform& rect)
{
    static_assert(kLitStageTextWidth == VorlaEngine::UI::Text::kDefaultWidth &&
                      kLitStageTextHeight == VorlaEngine::UI::Text::kDefaultHeight,
                  "the text's rectangle is the UI text's layout box");
    rect.SetAnchorMin(Vector2f(0.5f, 1.0f));
    rect.SetAnchorMax(Vector2f(0.5f, 1.0f));
    rect.SetPivot(Vector2f(0.5f, 0.5f));
    rect.SetSizeDelta(Vector2f(kLitStageTextWidth, kLitStageTextHeight));
    rect.SetAnchoredPosition(Vector2f(0.0f, -kLitStageTextBelowTop));
}

void ConfigureLitStageCamera(Camera& camera)
{
    Transform& transform = *camera.GetGameObject().GetTransform();
    transform.SetLocalPosition(kLitStageEye);
    transform.SetLocalRotation(LookAlong(kLitStageLookAt - kLitStageEye));
    camera.SetOrthographic(false);
    camera.SetFieldOfView(kLitStageFieldOfView);
    camera.SetNear(kLitStageNear);
    camera.SetFar(kLitStageFar);
    camera.SetClearFlags(Camera::kClearSkybox);
    camera.SetBackgroundColor(ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f));
}

void ConfigureLitStageManager(Object& manager, int32_t shaderStandIn)
{
    if (manager.GetClassID() == GraphicsSettings::kClassID) {
        GraphicsSettings& graphics = static_cast<GraphicsSettings&>(manager);
        graphics.GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).m_Shader = PPtr<Shader>(shaderStandIn);
        for (int tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
            graphics.GetTierSettings(tier).useCascadedShadowMaps = true;
    } else if (manager.GetClassID() == QualitySettings::kClassID) {
        QualitySettings& quality = static_cast<QualitySettings&>(manager);
        quality.SetShadowDistance(30.0f);
        quality.SetShadowResolution(2);
    } else if (manager.GetClassID() == BuildSettings::kClassID) {
        BuildSettings& build = static_cast<BuildSettings&>(manager);
        build.hasShadows = true;
        build.hasSoftShadows = true;
    }
}

bool WriteLitStage(const std::string& dataFolder, const LitStageOptions& options, std::string* error)
{
    StageAssets assets;
    if (!MakeStageAssets(assets, error))
        return false;
    StageLevel level;
    if (!MakeStageLevel(level, assets, options)) {
        *error = "the lit stage's objects can not be created";
        return false;
    }
    const std::string sharedFile = "sharedassets0.assets";
    if (!WriteStageAssets(dataFolder + "/" + sharedFile, assets)) {
        *error = "could not write " + dataFolder + "/" + sharedFile;
        return false;
    }
    if (!WriteStageLevel(dataFolder + "/level0", sharedFile, level, assets)) {
        *error = "could not write " + dataFolder + "/level0";
        return false;
    }
    return true;
}
