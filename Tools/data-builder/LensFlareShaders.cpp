#include "Tools/data-builder/LensFlareShaders.h"

#include <string>

#include "Tools/data-builder/BuiltinAssets.h"

const char kSpriteVertexStage[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
in lowp vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 v_Colour;
out highp vec2 v_UV;
void main()
{
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0);
    v_Colour = in_COLOR0;
    v_UV = in_TEXCOORD0;
}
#endif
)";

namespace {

const int32_t kGLSLES3ProgramType = 4;

const char kFlareFragment[] = R"(#ifdef FRAGMENT
uniform lowp sampler2D _FlareTexture;
in lowp vec4 v_Colour;
in highp vec2 v_UV;
out lowp vec4 color;
void main()
{
    color = vec4(texture(_FlareTexture, v_UV).rgb * v_Colour.rgb, 1.0);
}
#endif
)";

} // namespace

void AddLensFlareShaderSources(std::vector<BuiltinShaderSource>& sources)
{
    sources.push_back({"Hidden/Internal-Flare",
                       nullptr,
                       50,
                       "Shader \"Hidden/Internal-Flare\" {\n  SubShader {\n    Tags { \"Queue\" = \"Transparent\" }\n"
                       "    Pass {\n      ZTest Always ZWrite Off Cull Off Blend One One\n"
                       "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                       "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                       "    }\n  }\n  Fallback Off\n}\n",
                       {std::string(kSpriteVertexStage) + kFlareFragment, ""},
                       kGLSLES3ProgramType});
}
