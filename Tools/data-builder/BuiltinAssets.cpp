#include "Tools/data-builder/BuiltinAssets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/reflection/TarnicSystemType.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/assets/SubProgramBlob.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/shaders/parser/ParserSubProgram.h"
#include "Runtime/text-and-ui/imgui/GUIStyle.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/textures/Texture2D.h"
#include "Scripting/VorlaEngine/IMGUI/GUISkin.h"
#include "Scripting/VorlaEngine/IMGUI/GUIStyle.h"
#include "Scripting/VorlaEngine/text/Font.h"
#include "Tools/data-builder/DeferredAssets.h"
#include "Tools/data-builder/GUIClipShaders.h"
#include "Tools/data-builder/LensFlareShaders.h"

// The GI debug views' shaders (defined at the end of this file).
void AddGIDebugShaderSources(std::vector<BuiltinShaderSource>& sources);

namespace {
// GLSL ES 3.0, both stages in one source: the cube routines need ES 3 (level sampling).
const int32_t kGLSLES3ProgramType = 4;

// A pass whose vertex program is blob entry `index` (both stages) and whose fragment
// program is the empty entry after it; `platform` labels the sub-programs ("" for any).
std::string ProgramsOf(int index, const char* platform = "")
{
    const std::string label = platform[0] != '\0' ? std::string("\"") + platform + "\" " : "";
    return "    Program \"vp\" { SubProgram " + label + "{ GpuProgramIndex " + std::to_string(index) +
           " } }\n    Program \"fp\" { SubProgram " + label + "{ GpuProgramIndex " + std::to_string(index + 1) +
           " } }\n";
}

// The error and clear shaders must run on every device the player makes, OpenGL ES 2
// contexts too: GLSL ES 1.00 (type 5, accepted by ES 2 and ES 3 contexts).
const int32_t kGLSLES2ProgramType = 5;

const char kErrorProgram[] = R"(#ifdef VERTEX
attribute highp vec3 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }
#endif
)";

// Clip-space positions and the clear colour per vertex.
const char kClearProgram[] = R"(#ifdef VERTEX
attribute highp vec3 in_POSITION0;
attribute lowp vec4 in_COLOR0;
varying lowp vec4 v_Color;
void main() { gl_Position = vec4(in_POSITION0, 1.0); v_Color = in_COLOR0; }
#endif
#ifdef FRAGMENT
varying lowp vec4 v_Color;
void main() { gl_FragColor = v_Color; }
#endif
)";

// The cube programs draw a face quad whose texture coordinate is the cube direction.
#define VORLA_CUBE_VERTEX_STAGE                                                                                        \
    "#ifdef VERTEX\n"                                                                                                  \
    "in highp vec3 in_POSITION0;\n"                                                                                    \
    "in highp vec3 in_TEXCOORD0;\n"                                                                                    \
    "uniform highp mat4 glstate_matrix_mvp;\n"                                                                         \
    "out highp vec3 v_Direction;\n"                                                                                    \
    "void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); v_Direction = in_TEXCOORD0; }\n"        \
    "#endif\n"

const char kCubeBlendProgram[] = "#version 300 es\n" VORLA_CUBE_VERTEX_STAGE "#ifdef FRAGMENT\n"
                                 "uniform highp samplerCube _TexA;\n"
                                 "uniform highp samplerCube _TexB;\n"
                                 "uniform highp float _value;\n"
                                 "uniform highp float _Level;\n"
                                 "in highp vec3 v_Direction;\n"
                                 "out highp vec4 vorla_Color;\n"
                                 "void main() {\n"
                                 "  vorla_Color = mix(textureLod(_TexA, v_Direction, _Level),\n"
                                 "                    textureLod(_TexB, v_Direction, _Level), _value);\n"
                                 "}\n"
                                 "#endif\n";

const char kCubeCopyProgram[] = "#version 300 es\n" VORLA_CUBE_VERTEX_STAGE "#ifdef FRAGMENT\n"
                                "uniform highp samplerCube _MainTex;\n"
                                "uniform highp float _Level;\n"
                                "in highp vec3 v_Direction;\n"
                                "out highp vec4 vorla_Color;\n"
                                "void main() { vorla_Color = textureLod(_MainTex, v_Direction, _Level); }\n"
                                "#endif\n";

// A 7x7 tent of samples in the face's plane around the direction, _Radius texels wide.
const char kCubeBlurProgram[] =
    "#version 300 es\n" VORLA_CUBE_VERTEX_STAGE "#ifdef FRAGMENT\n"
    "uniform highp samplerCube _MainTex;\n"
    "uniform highp float _Texel;\n"
    "uniform highp float _Scale;\n"
    "uniform highp float _Radius;\n"
    "uniform highp float _Level;\n"
    "in highp vec3 v_Direction;\n"
    "out highp vec4 vorla_Color;\n"
    "void main() {\n"
    "  highp vec3 d = v_Direction / max(max(abs(v_Direction.x), abs(v_Direction.y)),\n"
    "                                   abs(v_Direction.z));\n"
    "  highp vec3 up = abs(d.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);\n"
    "  highp vec3 u = normalize(cross(up, d));\n"
    "  highp vec3 v = cross(d, u);\n"
    "  highp float step = 2.0 * _Texel * _Scale * _Radius / 3.0;\n"
    "  highp vec4 sum = vec4(0.0);\n"
    "  highp float weights = 0.0;\n"
    "  for (int i = -3; i <= 3; ++i) {\n"
    "    for (int j = -3; j <= 3; ++j) {\n"
    "      highp float w = (4.0 - abs(float(i))) * (4.0 - abs(float(j)));\n"
    "      sum += w * textureLod(_MainTex, d + (float(i) * u + float(j) * v) * step, _Level);\n"
    "      weights += w;\n"
    "    }\n"
    "  }\n"
    "  vorla_Color = sum / weights;\n"
    "}\n"
    "#endif\n";
#undef VORLA_CUBE_VERTEX_STAGE

// The copy of the image blits: the source texel under each target texel.
const char kBlitCopyProgram[] = R"(#ifdef VERTEX
attribute highp vec3 in_POSITION0;
attribute highp vec2 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 v_UV;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); v_UV = in_TEXCOORD0; }
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
varying highp vec2 v_UV;
void main() { gl_FragColor = texture2D(_MainTex, v_UV); }
#endif
)";

// The UI canvases' shader: texel plus "_TextureSampleAdd" (white for alpha-only font
// atlases) times the vertex colour and the material's tint; fragments outside "_ClipRect"
// (canvas space, the vertex position) are dropped while "_UseClipRect" is on. The ETC1
// variant takes its alpha from "_AlphaTex".
const char kUIDefaultBody[] = R"(#ifdef VERTEX
in highp vec3 in_POSITION0;
in lowp vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
out lowp vec4 v_Colour;
out highp vec2 v_UV;
out highp vec2 v_Canvas;
void main() {
  gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0);
  v_Colour = in_COLOR0 * _Color;
  v_UV = in_TEXCOORD0;
  v_Canvas = in_POSITION0.xy;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _AlphaTex;
uniform lowp vec4 _TextureSampleAdd;
uniform highp float _UseClipRect;
uniform highp vec4 _ClipRect;
in lowp vec4 v_Colour;
in highp vec2 v_UV;
in highp vec2 v_Canvas;
out lowp vec4 color;
void main() {
  lowp vec4 texel = texture(_MainTex, v_UV) + _TextureSampleAdd;
#if VORLA_ETC1
  texel.a = texture(_AlphaTex, v_UV).r + _TextureSampleAdd.a;
#endif
  color = texel * v_Colour;
#if VORLA_UI_ALPHACLIP
  if (color.a < 0.001)
    discard;
#endif
  if (_UseClipRect > 0.5) {
    highp vec2 inside = step(_ClipRect.xy, v_Canvas) * step(v_Canvas, _ClipRect.zw);
    if (inside.x * inside.y < 0.5)
      discard;
  }
}
#endif
)";

std::string UIShaderText(const char* name, bool etc1)
{
    std::string programs[2];
    const char* const stages[2] = {"vp", "fp"};
    for (int stage = 0; stage < 2; ++stage)
        programs[stage] = std::string("    Program \"") + stages[stage] +
                          "\" { SubProgram \"gles3 \" { GpuProgramIndex " + std::to_string(stage) +
                          " } SubProgram \"gles3 \" { Keywords { \"VORLA_UI_ALPHACLIP\" } GpuProgramIndex " +
                          std::to_string(2 + stage) + " } }\n";
    return std::string("Shader \"") + name +
           "\" {\n  Properties {\n"
           "    _MainTex (\"Sprite Texture\", 2D) = \"white\" {}\n" +
           (etc1 ? "    _AlphaTex (\"Alpha Texture\", 2D) = \"white\" {}\n" : "") +
           "    _Color (\"Tint\", Color) = (1, 1, 1, 1)\n"
           // The stencil test and colour mask that UI masks derive their materials with: by
           // default the stencil passes and keeps, and every channel is written. The masks'
           // materials turn alpha clipping on, so that clear texels write no stencil.
           "    _StencilRef (\"Stencil Reference\", Float) = 0\n"
           "    _StencilOp (\"Stencil Operation\", Float) = 0\n"
           "    _StencilComp (\"Stencil Comparison\", Float) = 8\n"
           "    _StencilReadMask (\"Stencil Read Mask\", Float) = 255\n"
           "    _StencilWriteMask (\"Stencil Write Mask\", Float) = 255\n"
           "    _ColorMask (\"Colour Mask\", Float) = 15\n"
           "    _UseAlphaClip (\"Use Alpha Clip\", Float) = 0\n  }\n  SubShader {\n"
           "    Tags { \"Queue\" = \"Transparent\" \"IgnoreProjector\" = \"True\" \"RenderType\" = \"Transparent\" }\n"
           "    Pass {\n      Stencil { Ref [_StencilRef] Comp [_StencilComp] Pass [_StencilOp] "
           "ReadMask [_StencilReadMask] WriteMask [_StencilWriteMask] }\n"
           "      ColorMask [_ColorMask]\n"
           "      Cull Off ZWrite Off ZTest [vorla_GUIZTestMode] Blend SrcAlpha OneMinusSrcAlpha\n" +
           programs[0] + programs[1] + "    }\n  }\n  Fallback Off\n}\n";
}

// The UI shader's blob: without and with alpha clipping, each both stages and an empty entry.
std::vector<std::string> UIPrograms(bool etc1)
{
    const std::string head = std::string("#version 300 es\n#define VORLA_ETC1 ") + (etc1 ? "1" : "0") + "\n";
    return {head + "#define VORLA_UI_ALPHACLIP 0\n" + kUIDefaultBody, "",
            head + "#define VORLA_UI_ALPHACLIP 1\n" + kUIDefaultBody, ""};
}

// Screen-space cascaded shadows: each pixel's camera-space position from the camera depth
// texture (read at the same texel: both textures are drawn the same way up) along the quad's
// far-plane ray, its cascade from the view depth, and the shadow
// map's comparison there (one tap, or 5 x 5 taps with VORLA_PCF). Outside every cascade the
// pixel is lit; _LightShadowData.x is the shadow's floor (1 - strength). The device's clip
// depth runs 0..1, which GL's depth range keeps in the upper half of the depth buffer: depths
// read are mapped back, and compared depths mapped there.
const char kScreenSpaceShadowsBody[] = R"(#ifdef VERTEX
in highp vec3 in_POSITION0;
in highp vec3 in_NORMAL0;
in highp vec3 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 v_UV;
out highp vec3 v_Ray;
void main() {
  gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0);
  v_UV = in_TEXCOORD0.xy;
  v_Ray = in_NORMAL0;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 _LightShadowData;
uniform highp mat4 vorla_CameraToWorld;
uniform highp mat4 vorla_WorldToShadow0;
uniform highp mat4 vorla_WorldToShadow1;
uniform highp mat4 vorla_WorldToShadow2;
uniform highp mat4 vorla_WorldToShadow3;
in highp vec2 v_UV;
in highp vec3 v_Ray;
out highp vec4 vorla_Color;
void main() {
  highp float depth = texelFetch(_CameraDepthTexture, ivec2(gl_FragCoord.xy), 0).r * 2.0 - 1.0;
  highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
  highp vec3 view = v_Ray * linear01;
  highp vec4 world = vorla_CameraToWorld * vec4(view, 1.0);
  highp vec4 weights = vec4(greaterThanEqual(vec4(view.z), _LightSplitsNear)) *
                       vec4(lessThan(vec4(view.z), _LightSplitsFar));
  if (dot(weights, vec4(1.0)) < 0.5) {
    vorla_Color = vec4(1.0);
    return;
  }
  highp vec3 coord = (vorla_WorldToShadow0 * world).xyz * weights.x + (vorla_WorldToShadow1 * world).xyz * weights.y +
                     (vorla_WorldToShadow2 * world).xyz * weights.z + (vorla_WorldToShadow3 * world).xyz * weights.w;
  coord.z = coord.z * 0.5 + 0.5;
#if VORLA_PCF
  highp vec2 texel = 1.0 / vec2(textureSize(_ShadowMapTexture, 0));
  highp float shadow = 0.0;
  for (int i = -2; i <= 2; ++i)
    for (int j = -2; j <= 2; ++j)
      shadow += texture(_ShadowMapTexture, vec3(coord.xy + vec2(float(i), float(j)) * texel, coord.z));
  shadow /= 25.0;
#else
  highp float shadow = texture(_ShadowMapTexture, coord);
#endif
  vorla_Color = vec4(max(shadow, _LightShadowData.x));
}
#endif
)";

// The face passes draw every texel of the target once, whatever the depth buffer holds.
const char kFacePassState[] = "    ZTest Always ZWrite Off Cull Off\n";

// Light halos: camera-facing fans in world space with the halo's colour per vertex; the
// glow falls off from the centre (uv 0.5, 0.5) to nothing at the rim, added to the scene.
const char kLightHaloFragment[] = R"(#ifdef FRAGMENT
in lowp vec4 v_Colour;
in highp vec2 v_UV;
out lowp vec4 color;
void main()
{
    highp float falloff = clamp(1.0 - 2.0 * length(v_UV - vec2(0.5)), 0.0, 1.0);
    color = vec4(v_Colour.rgb * falloff * falloff, 1.0);
}
#endif
)";

std::string ErrorShaderText()
{
    return "Shader \"Hidden/InternalErrorShader\" {\n  SubShader {\n    Pass {\n" + ProgramsOf(0) +
           "    }\n  }\n  Fallback Off\n}\n";
}

// Pass n writes colour when bit 0 of n is set, depth with bit 1, stencil with bit 2.
std::string ClearShaderText()
{
    std::string text = "Shader \"Hidden/Internal-Clear\" {\n  SubShader {\n";
    for (int pass = 0; pass < 8; ++pass) {
        text += "  Pass {\n    ZTest Always Cull Off\n";
        text += (pass & 1) != 0 ? "    ColorMask RGBA\n" : "    ColorMask 0\n";
        text += (pass & 2) != 0 ? "    ZWrite On\n" : "    ZWrite Off\n";
        if ((pass & 4) != 0)
            text += "    Stencil { Ref [_Stencil] Comp Always Pass Replace }\n";
        text += ProgramsOf(0) + "  }\n";
    }
    return text + "  }\n  Fallback Off\n}\n";
}

std::string CubeShaderText(const char* name, const char* properties)
{
    return std::string("Shader \"") + name + "\" {\n  Properties {\n" + properties +
           "  }\n  SubShader {\n    Pass {\n" + kFacePassState + ProgramsOf(0, "gles3 ") +
           "    }\n  }\n  Fallback Off\n}\n";
}

std::vector<BuiltinShaderSource> MakeShaderSources()
{
    const char* level = "    _Level (\"Level\", Float) = 0\n";
    std::vector<BuiltinShaderSource> sources;
    sources.push_back({"Hidden/InternalErrorShader",
                       "Internal-ErrorShader.shader",
                       1,
                       ErrorShaderText(),
                       {kErrorProgram, ""},
                       kGLSLES2ProgramType});
    sources.push_back({"Hidden/Internal-Clear",
                       "Internal-Clear.shader",
                       2,
                       ClearShaderText(),
                       {kClearProgram, ""},
                       kGLSLES2ProgramType});
    sources.push_back({"Hidden/CubeBlend",
                       nullptr,
                       40,
                       CubeShaderText("Hidden/CubeBlend", (std::string("    _TexA (\"Cubemap A\", Cube) = \"grey\" {}\n"
                                                                       "    _TexB (\"Cubemap B\", Cube) = \"grey\" {}\n"
                                                                       "    _value (\"Weight\", Float) = 0.5\n") +
                                                           level)
                                                              .c_str()),
                       {kCubeBlendProgram, ""},
                       kGLSLES3ProgramType});
    sources.push_back(
        {"Hidden/CubeCopy",
         nullptr,
         41,
         CubeShaderText("Hidden/CubeCopy",
                        (std::string("    _MainTex (\"Cubemap\", Cube) = \"grey\" {}\n") + level).c_str()),
         {kCubeCopyProgram, ""},
         kGLSLES3ProgramType});
    sources.push_back({"Hidden/CubeBlur",
                       nullptr,
                       42,
                       CubeShaderText("Hidden/CubeBlur", (std::string("    _MainTex (\"Cubemap\", Cube) = \"grey\" {}\n"
                                                                      "    _Texel (\"Texel\", Float) = 0.0078125\n"
                                                                      "    _Scale (\"Scale\", Float) = 1\n"
                                                                      "    _Radius (\"Radius\", Float) = 3\n") +
                                                          level)
                                                             .c_str()),
                       {kCubeBlurProgram, ""},
                       kGLSLES3ProgramType});
    sources.push_back({"Hidden/BlitCopy",
                       nullptr,
                       43,
                       std::string("Shader \"Hidden/BlitCopy\" {\n  Properties {\n"
                                   "    _MainTex (\"Texture\", 2D) = \"white\" {}\n  }\n  SubShader {\n    Pass {\n") +
                           kFacePassState + ProgramsOf(0) + "    }\n  }\n  Fallback Off\n}\n",
                       {kBlitCopyProgram, ""},
                       kGLSLES2ProgramType});
    sources.push_back({"Hidden/Internal-ScreenSpaceShadows",
                       nullptr,
                       44,
                       std::string("Shader \"Hidden/Internal-ScreenSpaceShadows\" {\n  Properties {\n"
                                   "    _ShadowMapTexture (\"Shadow map\", 2D) = \"white\" {}\n  }\n  SubShader {\n"
                                   "    Pass {\n") +
                           kFacePassState + ProgramsOf(0, "gles3 ") +
                           "    }\n    Pass {\n      Tags { \"ShadowmapFilter\" = \"PCF_5x5\" }\n" + kFacePassState +
                           ProgramsOf(2, "gles3 ") + "    }\n  }\n  Fallback Off\n}\n",
                       {std::string("#version 300 es\n#define VORLA_PCF 0\n") + kScreenSpaceShadowsBody, "",
                        std::string("#version 300 es\n#define VORLA_PCF 1\n") + kScreenSpaceShadowsBody, ""},
                       kGLSLES3ProgramType});
    AddGUIClipShaderSources(sources);
    AddLensFlareShaderSources(sources);
    AddDeferredShaderSources(sources);
    sources.push_back({"Hidden/Internal-Halo",
                       nullptr,
                       45,
                       std::string("Shader \"Hidden/Internal-Halo\" {\n  SubShader {\n    Tags { \"Queue\" = "
                                   "\"Transparent\" }\n    Pass {\n      ZWrite Off Cull Off Blend One One\n") +
                           ProgramsOf(0, "gles3 ") + "    }\n  }\n  Fallback Off\n}\n",
                       {std::string(kSpriteVertexStage) + kLightHaloFragment, ""},
                       kGLSLES3ProgramType});
    sources.push_back(
        {"UI/Default", nullptr, 62, UIShaderText("UI/Default", false), UIPrograms(false), kGLSLES3ProgramType});
    sources.push_back(
        {"UI/DefaultETC1", nullptr, 63, UIShaderText("UI/DefaultETC1", true), UIPrograms(true), kGLSLES3ProgramType});
    AddGIDebugShaderSources(sources);
    return sources;
}

dynamic_array<uint8_t> ProgramEntry(const std::string& code, int32_t type)
{
    ShaderDesc::ParserSubProgram record;
    record.gpuProgramType = type;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(code.data());
    record.code.AssignRange(bytes, bytes + code.size());
    dynamic_array<uint8_t> entry(kMemLabelTempAlloc);
    ShaderDesc::WriteSubProgramRecord(record, entry);
    return entry;
}

Object* CreateBuiltinObject(int32_t classID)
{
    Object* object = CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister);
    if (object != nullptr)
        object->Reset();
    return object;
}

struct Rgba
{
    uint8_t r, g, b, a;
};

void Put(std::vector<uint8_t>& pixels, int width, int x, int y, Rgba color)
{
    uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

// A cube seen corner-on: three rhombus faces in three shades inside a hexagon, on clear.
void DrawCubeLogo(std::vector<uint8_t>& pixels, int width, int height)
{
    const float cx = width * 0.5f, cy = height * 0.5f, radius = std::fmin(width, height) * 0.42f;
    const float half = radius * 0.8660254f; // cos 30 degrees
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float dx = (x + 0.5f - cx) / half, dy = (y + 0.5f - cy) / radius;
            // Inside the hexagon with vertical corners: |dx| <= 1 and |dy| + |dx| / 2 <= 1.
            if (std::fabs(dx) > 1.0f || std::fabs(dy) + std::fabs(dx) * 0.5f > 1.0f)
                continue;
            Rgba color;
            if (dy > std::fabs(dx) * 0.5f)
                color = Rgba{236, 240, 245, 255}; // top face
            else if (dx < 0.0f)
                color = Rgba{120, 144, 170, 255}; // left face
            else
                color = Rgba{72, 92, 118, 255}; // right face
            Put(pixels, width, x, y, color);
        }
    }
}

// A translucent dark bar with a light diagonal stripe every eight texels.
void DrawWatermark(std::vector<uint8_t>& pixels, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool edge = y == 0 || x == 0 || y == height - 1 || x == width - 1;
            const bool stripe = ((x + y) % 8) < 2;
            Put(pixels, width, x, y,
                edge     ? Rgba{255, 255, 255, 200}
                : stripe ? Rgba{255, 255, 255, 120}
                         : Rgba{24, 24, 28, 140});
        }
    }
}

// The default skin's button: grey-blue (0.3, 0.3, 0.35) with a lighter one-pixel edge.
void DrawButtonBackground(std::vector<uint8_t>& pixels, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            Put(pixels, width, x, y, edge ? Rgba{115, 115, 128, 255} : Rgba{77, 77, 89, 255});
        }
    }
}

bool AddImage(SerializedFileWriter& writer, const BuiltinImageSource& source, std::vector<Object*>& made)
{
    Texture2D* texture = static_cast<Texture2D*>(CreateBuiltinObject(Texture2D::kClassID));
    if (texture == nullptr)
        return false;
    made.push_back(texture);
    texture->SetName(source.resourceName);
    const std::vector<uint8_t> pixels = DrawBuiltinImage(source);
    if (!texture->InitTexture(source.width, source.height, kTexFormatRGBA32, 0, 1, 1, 0) ||
        !texture->LoadRawTextureData(pixels.data(), pixels.size()))
        return false;
    texture->SetIsReadable(true);
    writer.MapInstanceID(texture->GetInstanceID(), 0, source.localID);
    return writer.AddObject(source.localID, *texture);
}
} // namespace

const std::vector<BuiltinShaderSource>& GetBuiltinShaderSources()
{
    static const std::vector<BuiltinShaderSource> sources = MakeShaderSources();
    return sources;
}

const BuiltinShaderSource* FindShaderSource(const std::vector<BuiltinShaderSource>& sources, const char* name)
{
    for (const BuiltinShaderSource& source : sources) {
        if (std::strcmp(source.name, name) == 0)
            return &source;
    }
    return nullptr;
}

const BuiltinShaderSource* FindBuiltinShaderSource(const char* name)
{
    return FindShaderSource(GetBuiltinShaderSources(), name);
}

dynamic_array<uint8_t> BuildBuiltinShaderBlob(const BuiltinShaderSource& source)
{
    std::vector<dynamic_array<uint8_t>> entries;
    for (const std::string& program : source.programs)
        entries.push_back(ProgramEntry(program, source.programType));
    return ShaderDesc::BuildSubProgramBlob(entries);
}

const std::vector<BuiltinImageSource>& GetBuiltinImageSources()
{
    static const std::vector<BuiltinImageSource> sources = {{"VorlaSplash-cube.png", 20, 128, 128},
                                                            {"VorlaWaterMark-dev.png", 21, 128, 32},
                                                            {"DefaultSkin/button.png", 71, 16, 16}};
    return sources;
}

std::vector<uint8_t> DrawBuiltinImage(const BuiltinImageSource& source)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(source.width) * static_cast<size_t>(source.height) * 4, 0);
    if (source.localID == 20)
        DrawCubeLogo(pixels, source.width, source.height);
    else if (source.localID == 71)
        DrawButtonBackground(pixels, source.width, source.height);
    else
        DrawWatermark(pixels, source.width, source.height);
    return pixels;
}

namespace {

// The local ids of the built-in font's glyph texture and material (not named resources).
const int64_t kBuiltinFontTextureLocalID = 31;
const int64_t kBuiltinFontMaterialLocalID = 32;

// "Arial.ttf": a dynamic font of size 16 named "Arial" whose data is DejaVu Sans, found
// through fontconfig, with the texture its glyphs are rendered into and its material (the
// UI shader given over that texture), which UI texts draw with. Damaged: the data's first bytes
// (the font file's header and table directory) are overwritten, so no font reader opens it.
bool AddBuiltinFont(SerializedFileWriter& writer, std::vector<Object*>& made, Shader* shader, bool damaged,
                    std::string* error)
{
    const BuiltinResourceEntry* entry = GetBuiltinResourceTable().Find(128, "Arial.ttf");
    const std::string fontPath = FindSystemFont("DejaVu Sans", false, false).filePath;
    std::ifstream in(fontPath, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (entry == nullptr || data.empty()) {
        *error = "the built-in font Arial.ttf can not be written: DejaVu Sans was not found (fonts-dejavu-core)";
        return false;
    }
    if (damaged)
        std::fill(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(data.size(), 512)), 0x5A);
    Texture2D* texture = static_cast<Texture2D*>(CreateBuiltinObject(Texture2D::kClassID));
    TextRenderingPrivate::Font* font =
        static_cast<TextRenderingPrivate::Font*>(CreateBuiltinObject(TextRenderingPrivate::Font::kClassID));
    // Not reset: a material's reset looks for the built-in error shader, which is not loaded here.
    Material* material =
        static_cast<Material*>(CreateObjectByClassID(Material::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    for (Object* object : {static_cast<Object*>(texture), static_cast<Object*>(font), static_cast<Object*>(material)})
        if (object != nullptr)
            made.push_back(object);
    if (shader == nullptr || texture == nullptr || font == nullptr || material == nullptr ||
        !texture->InitTexture(1, 1, kTexFormatAlpha8, 0, 1, 1, 0)) {
        *error = "the built-in font Arial.ttf can not be written";
        return false;
    }
    texture->SetName("Font Texture");
    material->SetName("Font Material");
    material->SetShader(shader);
    material->GetSavedProperties().m_TexEnvs[FastPropertyName("_MainTex").GetIndex()].m_Texture =
        PPtr<Texture>(texture->GetInstanceID());
    font->SetName("Arial");
    font->SetConvertCase(TextRenderingPrivate::Font::kDynamicFont);
    font->SetFontSize(16);
    font->GetFontData().AssignRange(data.data(), data.data() + data.size());
    font->GetFontNames().push_back(EngineString("Arial"));
    font->SetTexture(PPtr<Texture>(texture->GetInstanceID()));
    font->SetMaterial(PPtr<Material>(material->GetInstanceID()));
    writer.MapInstanceID(font->GetInstanceID(), 0, entry->localID);
    writer.MapInstanceID(texture->GetInstanceID(), 0, kBuiltinFontTextureLocalID);
    writer.MapInstanceID(material->GetInstanceID(), 0, kBuiltinFontMaterialLocalID);
    if (!writer.AddObject(entry->localID, *font) || !writer.AddObject(kBuiltinFontTextureLocalID, *texture) ||
        !writer.AddObject(kBuiltinFontMaterialLocalID, *material)) {
        *error = "the built-in font Arial.ttf can not be written";
        return false;
    }
    return true;
}

void SetSameState(::GUIStyle& record, int32_t backgroundID, const ColorRGBA& textColor)
{
    for (int i = 0; i < 4; ++i) {
        record.GetStyleState(i).m_Background = PPtr<Texture2D>(backgroundID);
        record.GetStyleState(i).m_TextColor = textColor;
    }
}

void SetOffset(::RectOffset& offset, int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    offset.m_Left = left;
    offset.m_Right = right;
    offset.m_Top = top;
    offset.m_Bottom = bottom;
}

// "DefaultSkin/DefaultSkin.guiskin": a GUISkin script object with the built-in font, a button
// style over the generated background and a plain label style. Its fields come from a
// managed instance, so without a managed domain the skin is left out (the player then
// reports the missing resource on each GUI pass).
// The skin it made goes to `written` (held from the caller's stack), so that its styles'
// records can be freed once the file is written.
bool AddBuiltinSkin(SerializedFileWriter& writer, std::vector<Object*>& made, Ref<VorlaEngine::GUISkin>& written,
                    std::string* error)
{
    if (GetScriptingManager() == nullptr)
        return true;
    const BuiltinResourceEntry* entry =
        GetBuiltinResourceTable().Find(ScriptBehaviour::kClassID, "DefaultSkin/DefaultSkin.guiskin");
    const BuiltinResourceEntry* font = GetBuiltinResourceTable().Find(128, "Arial.ttf");
    const BuiltinResourceEntry* button = GetBuiltinResourceTable().Find(Texture2D::kClassID, "DefaultSkin/button.png");
    const BuiltinResourceEntry* scriptEntry =
        GetBuiltinResourceTable().Find(ScriptAsset::kClassID, "DefaultSkin/GUISkin.script");
    ScriptAsset* script = CreateScriptAssetForClass(VorlaEngine::GUISkin::StaticClass());
    if (script != nullptr)
        made.push_back(script);
    ScriptingObjectPtr wrapper =
        CreateManagedAssetFromType(tarnic_type_get_object(VorlaEngine::GUISkin::StaticClass()), false);
    ScriptBehaviour* skinObject =
        wrapper != nullptr ? static_cast<ScriptBehaviour*>(ManagedObjectGetNativePtr(wrapper)) : nullptr;
    if (skinObject != nullptr)
        made.push_back(skinObject);
    if (entry == nullptr || font == nullptr || button == nullptr || scriptEntry == nullptr || script == nullptr ||
        skinObject == nullptr) {
        *error = "the built-in skin DefaultSkin/DefaultSkin.guiskin can not be written";
        return false;
    }
    skinObject->SetName("GameSkin");
    skinObject->SetScript(script->GetInstanceID(), wrapper);
    // The font and the background were made for this file already.
    int32_t fontID = 0;
    int32_t backgroundID = 0;
    for (Object* object : made) {
        if (object->GetClassIDVirtual() == TextRenderingPrivate::Font::kClassID)
            fontID = object->GetInstanceID();
        else if (object->GetClassIDVirtual() == Texture2D::kClassID &&
                 std::strcmp(object->GetName(), button->name) == 0)
            backgroundID = object->GetInstanceID();
    }
    Ref<VorlaEngine::GUISkin> skin(
        TarnicIsInst<VorlaEngine::GUISkin>(static_cast<TarnicObject*>(skinObject->GetInstance())));
    if (!skin) {
        *error = "the built-in skin DefaultSkin/DefaultSkin.guiskin can not be written";
        return false;
    }
    written = skin;
    skin->m_Font = TarnicIsInst<VorlaEngine::Font>(static_cast<TarnicObject*>(GetManagedWrapperForInstanceID(fontID)));

    const ColorRGBA white(1, 1, 1, 1);
    Ref<VorlaEngine::GUIStyle> buttonStyle = TarnicNew<VorlaEngine::GUIStyle>();
    ::GUIStyle& buttonRecord = *static_cast<::GUIStyle*>(buttonStyle->m_Ptr);
    SetSameState(buttonRecord, backgroundID, white);
    SetOffset(buttonRecord.m_Border, 4, 4, 4, 4);
    SetOffset(buttonRecord.m_Padding, 8, 8, 4, 4);
    SetOffset(buttonRecord.m_Margin, 4, 4, 4, 4);
    buttonRecord.m_Alignment = 4; // middle centre
    Ref<VorlaEngine::GUIStyle> labelStyle = TarnicNew<VorlaEngine::GUIStyle>();
    ::GUIStyle& labelRecord = *static_cast<::GUIStyle*>(labelStyle->m_Ptr);
    SetSameState(labelRecord, 0, white);
    SetOffset(labelRecord.m_Padding, 2, 2, 2, 2);
    labelRecord.m_WordWrap = true;
    skin->m_Button = buttonStyle;
    skin->m_Label = labelStyle;
    skin->BuildStyleCache();

    writer.MapInstanceID(script->GetInstanceID(), 0, scriptEntry->localID);
    writer.MapInstanceID(skinObject->GetInstanceID(), 0, entry->localID);
    if (!writer.AddObject(scriptEntry->localID, *script) ||
        !writer.AddObject(entry->localID, *skinObject, LocalSerializedObjectIdentifier{0, scriptEntry->localID})) {
        *error = "the built-in skin DefaultSkin/DefaultSkin.guiskin can not be written";
        return false;
    }
    return true;
}

// Frees the native records of the skin's styles now: the builder drops the skin long
// before the collector would find its styles unreachable and run their finalizers (which
// then free nothing).
void ReleaseSkinStyleRecords(const Ref<VorlaEngine::GUISkin>& skin)
{
    if (!skin)
        return;
    for (int32_t slot = 1; slot <= VorlaEngine::GUISkin::kSlotCount; ++slot) {
        if (Ref<VorlaEngine::GUIStyle> style = skin->GetSlot(slot))
            style->Cleanup();
    }
}

} // namespace

bool AddShaderSource(SerializedFileWriter& writer, const BuiltinShaderSource& source, std::vector<Object*>& made)
{
    Shader* shader = static_cast<Shader*>(CreateBuiltinObject(Shader::kClassID));
    if (shader == nullptr)
        return false;
    made.push_back(shader);
    shader->SetName(source.name);
    // The text is stored as it is: the player parses it on its device.
    shader->TextAsset::SetScript(EngineString(source.text.c_str()), false);
    writer.MapInstanceID(shader->GetInstanceID(), 0, source.localID);
    return AddShaderWithBlob(writer, source.localID, *shader, BuildBuiltinShaderBlob(source));
}

bool WriteBuiltinResourcesFile(const std::string& path, std::string* error, bool damagedFont)
{
    SerializedFileWriter writer(false, false);
    std::vector<Object*> made;
    Ref<VorlaEngine::GUISkin> skin;
    Shader* uiShader = nullptr;
    bool ok = true;
    for (const BuiltinShaderSource& source : GetBuiltinShaderSources()) {
        // The fixed table and the builder agree on the ids of the named resources.
        const BuiltinResourceEntry* entry = source.resourceName != nullptr
                                                ? GetBuiltinResourceTable().Find(Shader::kClassID, source.resourceName)
                                                : nullptr;
        ok = (source.resourceName == nullptr || (entry != nullptr && entry->localID == source.localID)) &&
             AddShaderSource(writer, source, made);
        if (ok && std::strcmp(source.name, "UI/Default") == 0)
            uiShader = static_cast<Shader*>(made.back());
        if (!ok) {
            *error = std::string("the built-in shader ") + source.name + " can not be written";
            break;
        }
    }
    for (size_t i = 0; ok && i < GetBuiltinImageSources().size(); ++i) {
        const BuiltinImageSource& source = GetBuiltinImageSources()[i];
        const BuiltinResourceEntry* entry = GetBuiltinResourceTable().Find(Texture2D::kClassID, source.resourceName);
        ok = entry != nullptr && entry->localID == source.localID && AddImage(writer, source, made);
        if (!ok)
            *error = std::string("the built-in image ") + source.resourceName + " can not be written";
    }
    ok = ok && AddBuiltinMeshes(writer, made, error) && AddBuiltinFont(writer, made, uiShader, damagedFont, error) &&
         AddBuiltinSkin(writer, made, skin, error);
    if (ok && !writer.WriteToFile(path.c_str())) {
        *error = "could not write " + path;
        ok = false;
    }
    ReleaseSkinStyleRecords(skin);
    for (Object* object : made)
        DestroySingleObject(object);
    return ok;
}

// The GI debug views: "Hidden/GIDebug/TextureUV" shows a GI texture (decoded as HDR when
// "_Decode_HDR".x is positive, as x * a^y * rgb, optionally brought to gamma), and
// "Hidden/GIDebug/UV1sAsPositions" draws a mesh at its realtime lightmap UVs in "_Color".
namespace {

const char kGIDebugTextureUVProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
in highp vec2 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 v_UV;
void main()
{
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0);
    v_UV = in_TEXCOORD0;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp vec4 _Decode_HDR;
uniform highp float _ConvertToLinearSpace;
in highp vec2 v_UV;
out lowp vec4 color;
void main()
{
    highp vec4 texel = texture(_MainTex, v_UV);
    highp vec3 rgb = _Decode_HDR.x > 0.0 ? texel.rgb * _Decode_HDR.x * pow(texel.a, _Decode_HDR.y) : texel.rgb;
    if (_ConvertToLinearSpace > 0.5)
        rgb = pow(max(rgb, vec3(0.0)), vec3(1.0 / 2.2));
    color = vec4(rgb, 1.0);
}
#endif
)";

const char kGIDebugUV1sProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
in highp vec2 in_TEXCOORD1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 vorla_DynamicLightmapST;
void main()
{
    highp vec2 uv = in_TEXCOORD1 * vorla_DynamicLightmapST.xy + vorla_DynamicLightmapST.zw;
    gl_Position = glstate_matrix_mvp * vec4(uv, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 color;
void main()
{
    color = _Color;
}
#endif
)";

} // namespace

void AddGIDebugShaderSources(std::vector<BuiltinShaderSource>& sources)
{
    const std::string programs = "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                                 "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n";
    sources.push_back({"Hidden/GIDebug/TextureUV",
                       nullptr,
                       80,
                       "Shader \"Hidden/GIDebug/TextureUV\" {\n  Properties {\n"
                       "    _MainTex (\"Texture\", 2D) = \"white\" {}\n    _StaticUV1 (\"Static UV1\", Float) = 0\n"
                       "    _Decode_HDR (\"Decode HDR\", Color) = (-1, 1, 0, 0)\n"
                       "    _ConvertToLinearSpace (\"To linear\", Float) = 0\n  }\n  SubShader {\n    Pass {\n"
                       "      ZTest Always ZWrite Off Cull Off\n" +
                           programs + "    }\n  }\n  Fallback Off\n}\n",
                       {kGIDebugTextureUVProgram, ""},
                       kGLSLES3ProgramType});
    sources.push_back({"Hidden/GIDebug/UV1sAsPositions",
                       nullptr,
                       81,
                       "Shader \"Hidden/GIDebug/UV1sAsPositions\" {\n  Properties {\n"
                       "    _Color (\"Color\", Color) = (1, 1, 1, 1)\n    _StaticUV1 (\"Static UV1\", Float) = 0\n"
                       "  }\n  SubShader {\n    Pass {\n      ZTest Always ZWrite Off Cull Off Blend SrcAlpha "
                       "OneMinusSrcAlpha\n" +
                           programs + "    }\n  }\n  Fallback Off\n}\n",
                       {kGIDebugUV1sProgram, ""},
                       kGLSLES3ProgramType});
}
