#include "Tools/data-builder/EffectShaders.h"

#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/shaders/assets/Shader.h"

const char kEffectShadersFile[] = "effects.assets";

namespace {

const int32_t kGLSLES3ProgramType = 4;

// The blit's quad: position and texture coordinate; each pass adds its fragment stage.
const char kQuadVertex[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
in highp vec2 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 v_UV;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); v_UV = in_TEXCOORD0; }
#endif
#ifdef FRAGMENT
uniform mediump sampler2D _MainTex;
in highp vec2 v_UV;
out mediump vec4 vorla_Color;
highp vec2 texel() { return 1.0 / vec2(textureSize(_MainTex, 0)); }
// The average of four taps a texel away diagonally.
mediump vec4 box4(highp vec2 uv, highp float scale)
{
    highp vec2 d = texel() * scale;
    return (texture(_MainTex, uv + vec2(-d.x, -d.y)) + texture(_MainTex, uv + vec2(d.x, -d.y)) +
            texture(_MainTex, uv + vec2(-d.x, d.y)) + texture(_MainTex, uv + vec2(d.x, d.y))) * 0.25;
}
)";

std::string Program(const char* fragment)
{
    return std::string(kQuadVertex) + fragment + "\n#endif\n";
}

// Bloom: prefilter by threshold and knee, down, up, and the composite over the source.
const char kBloomPrefilter[] = R"(uniform highp float _VorlaThreshold;
uniform highp vec4 _VorlaCurve;
void main()
{
    mediump vec4 c = box4(v_UV, 1.0);
    highp float br = max(c.r, max(c.g, c.b));
    highp float rq = clamp(br - _VorlaCurve.x, 0.0, _VorlaCurve.y);
    rq = _VorlaCurve.z * rq * rq;
    c.rgb *= max(rq, br - _VorlaThreshold) / max(br, 1e-5);
    vorla_Color = vec4(c.rgb, 1.0);
})";
const char kBloomDown[] = R"(void main() { vorla_Color = box4(v_UV, 1.0); })";
const char kBloomUp[] = R"(uniform mediump sampler2D _VorlaBaseTex;
uniform highp float _VorlaSampleScale;
void main()
{
    vorla_Color = vec4(texture(_VorlaBaseTex, v_UV).rgb + box4(v_UV, _VorlaSampleScale).rgb, 1.0);
})";
const char kBloomFinal[] = R"(uniform mediump sampler2D _VorlaBaseTex;
uniform highp float _VorlaSampleScale;
uniform highp float _VorlaIntensity;
void main()
{
    mediump vec3 bloom = box4(v_UV, _VorlaSampleScale).rgb;
    mediump vec4 base = texture(_VorlaBaseTex, v_UV);
    vorla_Color = vec4(base.rgb + bloom * _VorlaIntensity, base.a);
})";

// Blur: a downsampling copy, then a horizontal and a vertical five-tap pass.
const char kBlurDown[] = R"(void main() { vorla_Color = box4(v_UV, 0.5); })";
const char kBlurGauss[] = R"(uniform highp float _VorlaBlurSize;
void main()
{
    highp vec2 d = VORLA_AXIS * texel() * _VorlaBlurSize;
    vorla_Color = texture(_MainTex, v_UV) * 0.375 +
                  (texture(_MainTex, v_UV + d) + texture(_MainTex, v_UV - d)) * 0.25 +
                  (texture(_MainTex, v_UV + 2.0 * d) + texture(_MainTex, v_UV - 2.0 * d)) * 0.0625;
})";
const char kBlurComposite[] = R"(uniform highp vec4 _VorlaVector;
uniform mediump vec4 _VorlaTint;
void main()
{
    mediump vec4 c = texture(_MainTex, v_UV);
    vorla_Color = vec4(c.rgb * _VorlaVector.xyz + _VorlaTint.rgb, c.a);
})";
const char kBlit[] = R"(uniform mediump vec4 _Color;
void main() { vorla_Color = texture(_MainTex, v_UV) * _Color; })";

// A: a brightening that fades with the strength.
const char kPostA[] = R"(uniform highp float _VorlaStrength;
void main()
{
    mediump vec4 c = texture(_MainTex, v_UV);
    vorla_Color = vec4(c.rgb + vec3(_VorlaStrength), c.a);
})";
// B: a disc around the centre grows with the in value and is hollowed by the out value;
// inside it the colours are inverted.
const char kPostB[] = R"(uniform highp float _VorlaAspect;
uniform highp float _VorlaInValue;
uniform highp float _VorlaOutValue;
uniform highp float _VorlaEndValue;
uniform highp vec4 _VorlaCenter;
void main()
{
    mediump vec4 c = texture(_MainTex, v_UV);
    highp vec2 p = (v_UV - _VorlaCenter.xy) * vec2(1.0, _VorlaAspect);
    highp float d = length(p) * 1.5;
    highp float inside = step(d, _VorlaInValue) * step(_VorlaOutValue, d) * (1.0 - _VorlaEndValue);
    vorla_Color = vec4(mix(c.rgb, vec3(1.0) - c.rgb, inside), c.a);
})";
// C: a white flash by the value, held back by the level.
const char kPostC[] = R"(uniform highp float _VorlaEffectValue;
uniform highp float _VorlaLevel;
void main()
{
    mediump vec4 c = texture(_MainTex, v_UV);
    vorla_Color = vec4(mix(c.rgb, vec3(1.0), _VorlaEffectValue * (1.0 - _VorlaLevel)), c.a);
})";
// D: a ripple: the image pushed along the direction from the centre by a wave.
const char kPostD[] = R"(uniform highp vec4 _VorlaRippleCenter;
uniform highp vec4 _VorlaRippleStrength;
void main()
{
    highp vec2 p = v_UV - _VorlaRippleCenter.xy;
    highp float d = length(p);
    highp vec2 dir = d > 1e-4 ? p / d : vec2(0.0);
    highp vec2 uv = v_UV + dir * sin(d * 40.0) * _VorlaRippleStrength.xy;
    vorla_Color = texture(_MainTex, uv);
})";
// E: the colour added over the image by its alpha and the value, as the blurred copy adds
// its tint: the default black leaves the image as it is.
const char kPostE[] = R"(uniform mediump vec4 _VorlaTint;
uniform highp float _VorlaOverlayValue;
void main()
{
    mediump vec4 c = texture(_MainTex, v_UV);
    vorla_Color = vec4(min(c.rgb + _VorlaTint.rgb * (_VorlaTint.a * _VorlaOverlayValue), vec3(1.0)), c.a);
})";
// The flash: the image turned toward the colour by its alpha.
const char kFlash[] = R"(uniform mediump vec4 _Color;
void main()
{
    mediump vec4 c = texture(_MainTex, v_UV);
    vorla_Color = vec4(mix(c.rgb, _Color.rgb, _Color.a), c.a);
})";
// F: a ring at the progress radius around the centre; its profile texture bends the image
// across the ring's width.
const char kPostF[] = R"(uniform mediump sampler2D _VorlaProfileTex;
uniform highp vec4 _VorlaCenter;
uniform highp vec4 _VorlaShapeA;
uniform highp vec4 _VorlaShapeB;
void main()
{
    highp vec2 p = vec2(v_UV.x * _VorlaShapeA.x, v_UV.y) - _VorlaCenter.xy;
    highp float d = length(p);
    highp float across = (d - _VorlaCenter.z) * _VorlaShapeA.z * 8.0 + 0.5;
    highp float profile = across > 0.0 && across < 1.0 ? texture(_VorlaProfileTex, vec2(across, 0.5)).a : 0.5;
    highp vec2 dir = d > 1e-4 ? p / d : vec2(0.0);
    highp vec2 uv = v_UV + dir * vec2(_VorlaShapeB.y, 1.0) * (profile - 0.5) * 0.05 * _VorlaShapeB.z;
    mediump vec4 c = texture(_MainTex, uv);
    vorla_Color = vec4(c.rgb * mix(1.0, _VorlaShapeB.w + profile, step(0.0, across) * step(across, 1.0)), c.a);
})";

const char kPassState[] = "      Cull Off ZWrite Off ZTest Always\n";

std::string ProgramsOf(int index)
{
    return "      Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex " + std::to_string(index) +
           " } }\n      Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex " + std::to_string(index + 1) +
           " } }\n";
}

// A shader of one pass per fragment body; `properties` lines go into its Properties block.
BuiltinShaderSource MakeSource(const char* name, int64_t localID, const char* properties,
                               const std::vector<std::string>& fragments)
{
    BuiltinShaderSource source{name, nullptr, localID, "", {}, kGLSLES3ProgramType};
    source.text = std::string("Shader \"") + name + "\" {\n  Properties {\n" +
                  "    _MainTex (\"Source\", 2D) = \"black\" {}\n" + properties + "  }\n  SubShader {\n";
    for (size_t i = 0; i < fragments.size(); ++i) {
        source.text += "    Pass {\n" + std::string(kPassState) + ProgramsOf(static_cast<int>(i * 2)) + "    }\n";
        source.programs.push_back(Program(fragments[i].c_str()));
        source.programs.push_back("");
    }
    source.text += "  }\n  Fallback Off\n}\n";
    return source;
}

std::vector<BuiltinShaderSource> MakeSources()
{
    const std::string blurX = std::string("#define VORLA_AXIS vec2(1.0, 0.0)\n") + kBlurGauss;
    const std::string blurY = std::string("#define VORLA_AXIS vec2(0.0, 1.0)\n") + kBlurGauss;
    return {
        MakeSource("Vorla/Effects/Bloom", 1, "    _VorlaBaseTex (\"Base\", 2D) = \"black\" {}\n",
                   {kBloomPrefilter, kBloomDown, kBloomUp, kBloomFinal}),
        MakeSource("Vorla/Effects/Blur", 2, "", {kBlurDown, blurX, blurY}),
        MakeSource("Vorla/Effects/BlurComposite", 3,
                   "    _VorlaVector (\"Vector\", Vector) = (1, 1, 1, 0)\n"
                   "    _VorlaTint (\"Tint\", Color) = (0, 0, 0, 1)\n",
                   {kBlurComposite}),
        MakeSource("Vorla/Effects/Blit", 4, "    _Color (\"Color\", Color) = (1, 1, 1, 1)\n", {kBlit}),
        MakeSource("Vorla/Effects/PostEffectA", 5, "", {kPostA}),
        MakeSource("Vorla/Effects/PostEffectB", 6, "", {kPostB}),
        MakeSource("Vorla/Effects/PostEffectC", 7, "", {kPostC}),
        MakeSource("Vorla/Effects/PostEffectD", 8, "", {kPostD}),
        MakeSource("Vorla/Effects/PostEffectE", 9, "    _VorlaTint (\"Tint\", Color) = (0, 0, 0, 1)\n", {kPostE}),
        MakeSource("Vorla/Effects/PostEffectF", 10, "    _VorlaProfileTex (\"Profile\", 2D) = \"gray\" {}\n", {kPostF}),
        MakeSource("Vorla/Effects/Flash", 11, "    _Color (\"Color\", Color) = (1, 1, 1, 0)\n", {kFlash}),
    };
}

} // namespace

const std::vector<BuiltinShaderSource>& GetEffectShaderSources()
{
    static const std::vector<BuiltinShaderSource> sources = MakeSources();
    return sources;
}

const BuiltinShaderSource* FindEffectShaderSource(const char* name)
{
    return FindShaderSource(GetEffectShaderSources(), name);
}

bool WriteEffectShadersFile(const std::string& path, std::string* error)
{
    SerializedFileWriter writer(false, false);
    std::vector<Object*> made;
    bool ok = true;
    for (const BuiltinShaderSource& source : GetEffectShaderSources()) {
        ok = AddShaderSource(writer, source, made);
        if (!ok) {
            *error = std::string("the effect shader ") + source.name + " can not be written";
            break;
        }
    }
    if (ok && !writer.WriteToFile(path.c_str())) {
        *error = "could not write " + path;
        ok = false;
    }
    for (Object* object : made)
        DestroySingleObject(object);
    return ok;
}
