#include "Tools/data-builder/GUIClipShaders.h"

#include <string>

#include "Tools/data-builder/BuiltinAssets.h"

namespace {

const int32_t kGLSLES3ProgramType = 4;

// Positions are GUI pixels in eye space (the text draw moves them with the view matrix), so
// the clip coordinates come from the model-view position.
#define VORLA_GUI_CLIP_VERTEX_STAGE                                                                                    \
    "#version 300 es\n"                                                                                                \
    "#ifdef VERTEX\n"                                                                                                  \
    "in highp vec3 in_POSITION0;\n"                                                                                    \
    "in lowp vec4 in_COLOR0;\n"                                                                                        \
    "in highp vec2 in_TEXCOORD0;\n"                                                                                    \
    "uniform highp mat4 glstate_matrix_mvp;\n"                                                                         \
    "uniform highp mat4 glstate_matrix_modelview0;\n"                                                                  \
    "uniform highp mat4 vorla_GUIClipTextureMatrix;\n"                                                                 \
    "uniform highp vec4 _MainTex_ST;\n"                                                                                \
    "out lowp vec4 v_Color;\n"                                                                                         \
    "out highp vec2 v_UV;\n"                                                                                           \
    "out highp vec2 v_ClipUV;\n"                                                                                       \
    "void main() {\n"                                                                                                  \
    "  gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0);\n"                                                  \
    "  highp vec4 eye = glstate_matrix_modelview0 * vec4(in_POSITION0, 1.0);\n"                                        \
    "  v_ClipUV = (vorla_GUIClipTextureMatrix * vec4(eye.xy, 0.0, 1.0)).xy;\n"                                         \
    "  v_UV = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;\n"                                                       \
    "  v_Color = in_COLOR0;\n"                                                                                         \
    "}\n"                                                                                                              \
    "#endif\n"

const char kClipProgram[] = VORLA_GUI_CLIP_VERTEX_STAGE "#ifdef FRAGMENT\n"
                                                        "uniform lowp sampler2D _MainTex;\n"
                                                        "uniform lowp sampler2D _GUIClipTexture;\n"
                                                        "in lowp vec4 v_Color;\n"
                                                        "in highp vec2 v_UV;\n"
                                                        "in highp vec2 v_ClipUV;\n"
                                                        "out lowp vec4 vorla_Color;\n"
                                                        "void main() {\n"
                                                        "  lowp vec4 c = texture(_MainTex, v_UV) * v_Color;\n"
                                                        "  c.a *= texture(_GUIClipTexture, v_ClipUV).a;\n"
                                                        "  vorla_Color = c;\n"
                                                        "}\n"
                                                        "#endif\n";

const char kClipTextProgram[] =
    VORLA_GUI_CLIP_VERTEX_STAGE "#ifdef FRAGMENT\n"
                                "uniform lowp sampler2D _MainTex;\n"
                                "uniform lowp sampler2D _GUIClipTexture;\n"
                                "uniform lowp vec4 _Color;\n"
                                "in lowp vec4 v_Color;\n"
                                "in highp vec2 v_UV;\n"
                                "in highp vec2 v_ClipUV;\n"
                                "out lowp vec4 vorla_Color;\n"
                                "void main() {\n"
                                "  lowp vec4 c = v_Color * _Color;\n"
                                "  c.a *= texture(_MainTex, v_UV).a * texture(_GUIClipTexture, v_ClipUV).a;\n"
                                "  vorla_Color = c;\n"
                                "}\n"
                                "#endif\n";
#undef VORLA_GUI_CLIP_VERTEX_STAGE

std::string ShaderText(const char* name, const char* properties)
{
    return std::string("Shader \"") + name + "\" {\n  Properties {\n" + properties +
           "  }\n  SubShader {\n    Pass {\n"
           "    Cull Off ZWrite Off ZTest Always\n    Blend SrcAlpha OneMinusSrcAlpha\n"
           "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
           "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
           "    }\n  }\n  Fallback Off\n}\n";
}

} // namespace

void AddGUIClipShaderSources(std::vector<BuiltinShaderSource>& sources)
{
    sources.push_back({"Hidden/Internal-GUITextureClip",
                       nullptr,
                       60,
                       ShaderText("Hidden/Internal-GUITextureClip", "    _MainTex (\"Texture\", 2D) = \"white\" {}\n"),
                       {kClipProgram, ""},
                       kGLSLES3ProgramType});
    sources.push_back({"Hidden/Internal-GUITextureClipText",
                       nullptr,
                       61,
                       ShaderText("Hidden/Internal-GUITextureClipText", "    _MainTex (\"Font\", 2D) = \"white\" {}\n"
                                                                        "    _Color (\"Colour\", Color) = (1,1,1,1)\n"),
                       {kClipTextProgram, ""},
                       kGLSLES3ProgramType});
}
