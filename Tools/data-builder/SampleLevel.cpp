#include "Tools/data-builder/SampleLevel.h"

#include <utility>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/managers/PreloadData.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/textures/ImageEncoder.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/sprites/Sprite.h"
#include "Tools/data-builder/BuiltinAssets.h"
#include "Tools/data-builder/SceneryArt.h"

const char kSampleSpriteShaderName[] = "Vorla/Sample Sprite";

namespace {

const int32_t kGLSLES3ProgramType = 4;

// Local ids in "sharedassets0.assets".
const int64_t kPreloadID = 1;
const int64_t kTextureID = 2;
const int64_t kSpriteID = kSampleSpriteLocalID;
const int64_t kShaderID = 4;
const int64_t kMaterialID = kSampleMaterialLocalID;

// The sprite pass: the texture times the tint, blended over what is drawn, both faces. The
// fading sprite's shader is the same pass with its alpha also scaled by 1 - "_VorlaFade":
// the value a property fader sets through its property block is how much of the screen shows
// through its cover (0 covered, 1 uncovered), so its fade-out covers the screen and its fade-in
// reveals it; a sprite that sets no value is drawn whole.
#define VORLA_SPRITE_PROPERTIES "  Properties {\n    _MainTex (\"Sprite\", 2D) = \"white\" {}\n"
#define VORLA_SPRITE_PASS                                                                                              \
    "  }\n"                                                                                                            \
    "  SubShader {\n"                                                                                                  \
    "    Tags { \"Queue\" = \"Transparent\" \"RenderType\" = \"Transparent\" }\n"                                      \
    "    Pass {\n"                                                                                                     \
    "      Cull Off ZWrite Off\n"                                                                                      \
    "      Blend SrcAlpha OneMinusSrcAlpha\n"                                                                          \
    "      Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"                                           \
    "      Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"                                           \
    "    }\n"                                                                                                          \
    "  }\n"                                                                                                            \
    "  Fallback Off\n"                                                                                                 \
    "}\n"
const char kSpriteShaderText[] = "Shader \"Vorla/Sample Sprite\" {\n" VORLA_SPRITE_PROPERTIES VORLA_SPRITE_PASS;
const char kFadeSpriteShaderName[] = "Vorla/Fade Sprite";
const char kFadeSpriteShaderText[] = "Shader \"Vorla/Fade Sprite\" {\n" VORLA_SPRITE_PROPERTIES
                                     "    _VorlaFade (\"Fade\", Float) = 0\n" VORLA_SPRITE_PASS;

// The sprite's tint arrives as its vertex colour (the renderer writes it into each vertex).
#define VORLA_SPRITE_VERTEX_STAGE                                                                                      \
    "#version 300 es\n"                                                                                                \
    "#ifdef VERTEX\n"                                                                                                  \
    "in highp vec3 in_POSITION0;\n"                                                                                    \
    "in lowp vec4 in_COLOR0;\n"                                                                                        \
    "in highp vec2 in_TEXCOORD0;\n"                                                                                    \
    "uniform highp mat4 glstate_matrix_mvp;\n"                                                                         \
    "out lowp vec4 v_Color;\n"                                                                                         \
    "out highp vec2 v_UV;\n"                                                                                           \
    "void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); v_Color = in_COLOR0; v_UV = "           \
    "in_TEXCOORD0; }\n"                                                                                                \
    "#endif\n"                                                                                                         \
    "#ifdef FRAGMENT\n"                                                                                                \
    "uniform lowp sampler2D _MainTex;\n"
#define VORLA_SPRITE_FRAGMENT_INPUTS                                                                                   \
    "in lowp vec4 v_Color;\n"                                                                                          \
    "in highp vec2 v_UV;\n"                                                                                            \
    "out lowp vec4 vorla_Color;\n"
const char kFillSpriteShaderName[] = "Vorla/Fill Sprite";
const char kFillSpriteShaderText[] =
    "Shader \"Vorla/Fill Sprite\" {\n" VORLA_SPRITE_PROPERTIES "    _VorlaFill (\"Fill\", Float) = 1\n"
    "    _Color (\"Tint\", Color) = (1, 1, 1, 1)\n" VORLA_SPRITE_PASS;
const char kFillSpriteProgram[] =
    VORLA_SPRITE_VERTEX_STAGE "uniform lowp float _VorlaFill;\n"
                              "uniform lowp vec4 _Color;\n" VORLA_SPRITE_FRAGMENT_INPUTS
                              "void main() { vorla_Color = texture(_MainTex, v_UV) * v_Color * _Color * vec4(1.0, 1.0, "
                              "1.0, 1.0 - _VorlaFill); }\n"
                              "#endif\n";
const char kFadeSpriteProgram[] = VORLA_SPRITE_VERTEX_STAGE
    "uniform lowp float _VorlaFade;\n" VORLA_SPRITE_FRAGMENT_INPUTS
    "void main() { vorla_Color = texture(_MainTex, v_UV) * v_Color * vec4(1.0, 1.0, 1.0, 1.0 - _VorlaFade); }\n"
    "#endif\n";

// The explosion ring: the quad's vertices scaled to the radius "_VorlaRingParams".y, then a
// band from the inner fraction x of the radius out to its edge, soft on both sides, in
// "_Color"; while z is 0 the band's inner half glows towards white.
const char kRingShaderName[] = "Vorla/Ring";
const char kRingShaderText[] =
    "Shader \"Vorla/Ring\" {\n" VORLA_SPRITE_PROPERTIES "    _VorlaRingParams (\"Ring\", Vector) = (1, 1, 0, 0.5)\n"
    "    _Color (\"Tint\", Color) = (1, 1, 1, 1)\n" VORLA_SPRITE_PASS;
const char kRingProgram[] = "#version 300 es\n"
                            "uniform highp vec4 _VorlaRingParams;\n"
                            "#ifdef VERTEX\n"
                            "in highp vec3 in_POSITION0;\n"
                            "in highp vec2 in_TEXCOORD0;\n"
                            "uniform highp mat4 glstate_matrix_mvp;\n"
                            "out highp vec2 v_UV;\n"
                            "void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xy * "
                            "(2.0 * _VorlaRingParams.y), in_POSITION0.z, 1.0); v_UV = in_TEXCOORD0; }\n"
                            "#endif\n"
                            "#ifdef FRAGMENT\n"
                            "uniform mediump vec4 _Color;\n"
                            "in highp vec2 v_UV;\n"
                            "out lowp vec4 vorla_Color;\n"
                            "void main() {\n"
                            "  highp float r = length(v_UV - vec2(0.5)) * 2.0;\n"
                            "  highp float inner = clamp(_VorlaRingParams.x, 0.0, 1.0);\n"
                            "  highp float band = max(1.0 - inner, 1e-4);\n"
                            "  highp float u = (r - inner) / band;\n"
                            "  if (u < 0.0 || u > 1.0) discard;\n"
                            "  highp float edge = smoothstep(0.0, 0.15, u) * smoothstep(1.0, 0.85, u);\n"
                            "  lowp vec3 hot = mix(vec3(1.0), _Color.rgb, clamp(u * 2.0, 0.0, 1.0));\n"
                            "  lowp vec3 rgb = _VorlaRingParams.z < 0.5 ? hot : _Color.rgb;\n"
                            "  vorla_Color = vec4(rgb, _Color.a * edge);\n"
                            "}\n"
                            "#endif\n";

// The title's entry ring: the sprite quad scaled about its centre by "_VorlaGlow" (0.29 to
// 1 as the ring swells), the texture times the tint, fading out over the last part.
const char kGlowRingShaderName[] = "Vorla/Title Ring";
const char kGlowRingShaderText[] = "Shader \"Vorla/Title Ring\" {\n" VORLA_SPRITE_PROPERTIES
                                   "    _VorlaGlow (\"Glow\", Float) = 1\n" VORLA_SPRITE_PASS;
const char kGlowRingProgram[] =
    "#version 300 es\n"
    "uniform highp float _VorlaGlow;\n"
    "#ifdef VERTEX\n"
    "in highp vec3 in_POSITION0;\n"
    "in lowp vec4 in_COLOR0;\n"
    "in highp vec2 in_TEXCOORD0;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "out lowp vec4 v_Color;\n"
    "out highp vec2 v_UV;\n"
    "void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xy * _VorlaGlow, in_POSITION0.z, 1.0); "
    "v_Color = in_COLOR0; v_UV = in_TEXCOORD0; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform lowp sampler2D _MainTex;\n"
    "in lowp vec4 v_Color;\n"
    "in highp vec2 v_UV;\n"
    "out lowp vec4 vorla_Color;\n"
    "void main() { lowp float fade = clamp((1.0 - _VorlaGlow) * 5.0 + 0.3, 0.0, 1.0); "
    "vorla_Color = texture(_MainTex, v_UV) * v_Color * vec4(1.0, 1.0, 1.0, fade); }\n"
    "#endif\n";

// The game's own sprite shaders, numbered from 1 in this order (SpriteArt::gameShader).
struct GameSpriteShader
{
    const char* key;
    const char* name;
    const char* text;
    const char* program;
};
const GameSpriteShader kGameSpriteShaders[] = {
    {"gauge", "Vorla/Gauge Bar",
     "Shader \"Vorla/Gauge Bar\" {\n" VORLA_SPRITE_PROPERTIES "    _VorlaValue (\"Value\", Float) = 1\n"
     "    _Color (\"Tint\", Color) = (1, 1, 1, 1)\n" VORLA_SPRITE_PASS,
     VORLA_SPRITE_VERTEX_STAGE "uniform highp float _VorlaValue;\n"
                               "uniform lowp vec4 _Color;\n" VORLA_SPRITE_FRAGMENT_INPUTS
                               "void main() { if (v_UV.x > _VorlaValue) discard;\n"
                               "  vorla_Color = texture(_MainTex, v_UV) * v_Color * _Color; }\n"
                               "#endif\n"},
    {"glow", "Vorla/Gauge Glow",
     "Shader \"Vorla/Gauge Glow\" {\n" VORLA_SPRITE_PROPERTIES "    _VorlaScroll (\"Scroll\", Float) = 0\n"
     "    _VorlaGlow (\"Glow\", Float) = 0\n" VORLA_SPRITE_PASS,
     VORLA_SPRITE_VERTEX_STAGE "uniform highp float _VorlaScroll;\n"
                               "uniform lowp float _VorlaGlow;\n" VORLA_SPRITE_FRAGMENT_INPUTS
                               "void main() { lowp vec4 c = texture(_MainTex, vec2(v_UV.x, fract(v_UV.y + "
                               "_VorlaScroll))) * v_Color;\n"
                               "  vorla_Color = vec4(c.rgb, c.a * _VorlaGlow); }\n"
                               "#endif\n"},
    {"meter", "Vorla/Meter",
     "Shader \"Vorla/Meter\" {\n" VORLA_SPRITE_PROPERTIES "    _VorlaFill (\"Fill\", Float) = 0\n"
     "    _VorlaRange (\"Range\", Vector) = (0, 0, 0, 0)\n"
     "    _VorlaTint (\"Tint\", Color) = (1, 1, 1, 1)\n" VORLA_SPRITE_PASS,
     VORLA_SPRITE_VERTEX_STAGE "uniform highp float _VorlaFill;\n"
                               "uniform highp vec4 _VorlaRange;\n"
                               "uniform lowp vec4 _VorlaTint;\n" VORLA_SPRITE_FRAGMENT_INPUTS
                               "void main() { highp float width = _VorlaRange.x + _VorlaRange.y;\n"
                               "  if (width <= 0.0) discard;\n"
                               "  if (v_UV.x < _VorlaRange.x / width || v_UV.x > _VorlaRange.y / width) discard;\n"
                               "  lowp vec4 c = texture(_MainTex, v_UV) * v_Color * _VorlaTint;\n"
                               "  if (v_UV.x > _VorlaFill) c.rgb *= 0.25;\n"
                               "  vorla_Color = c; }\n"
                               "#endif\n"},
    {"title-ring", kGlowRingShaderName, kGlowRingShaderText, kGlowRingProgram},
    // The craft's glow: a soft disc whose brightness swells once per "_VorlaPhase" cycle (0-1),
    // tinted by "_Color" (its alpha fades the glow).
    {"craft-glow", "Vorla/Craft Glow",
     "Shader \"Vorla/Craft Glow\" {\n" VORLA_SPRITE_PROPERTIES "    _VorlaPhase (\"Phase\", Float) = 0\n"
     "    _Color (\"Tint\", Color) = (1, 1, 1, 1)\n" VORLA_SPRITE_PASS,
     VORLA_SPRITE_VERTEX_STAGE "uniform highp float _VorlaPhase;\n"
                               "uniform lowp vec4 _Color;\n" VORLA_SPRITE_FRAGMENT_INPUTS
                               "void main() { highp float d = length(v_UV - vec2(0.5)) * 2.0;\n"
                               "  highp float swell = 0.75 + 0.25 * cos(6.2831853 * _VorlaPhase);\n"
                               "  lowp vec4 c = texture(_MainTex, v_UV) * v_Color * _Color;\n"
                               "  vorla_Color = vec4(c.rgb, c.a * clamp(1.0 - d / swell, 0.0, 1.0)); }\n"
                               "#endif\n"},
    // The screen pulse: the play-field picture "_VorlaScreenTex" at the quad's place on the
    // screen, pushed out from the quad's centre and shown by "_VorlaStrength" (nothing at 0
    // or below).
    {"screen-pulse", "Vorla/Screen Pulse",
     "Shader \"Vorla/Screen Pulse\" {\n" VORLA_SPRITE_PROPERTIES "    _VorlaScreenTex (\"Screen\", 2D) = \"black\" {}\n"
     "    _VorlaStrength (\"Strength\", Float) = 0\n" VORLA_SPRITE_PASS,
     "#version 300 es\n"
     "#ifdef VERTEX\n"
     "in highp vec3 in_POSITION0;\n"
     "in highp vec2 in_TEXCOORD0;\n"
     "uniform highp mat4 glstate_matrix_mvp;\n"
     "out highp vec2 v_UV;\n"
     "out highp vec2 v_Screen;\n"
     "void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0);\n"
     "  v_Screen = gl_Position.xy / gl_Position.w * 0.5 + 0.5; v_UV = in_TEXCOORD0; }\n"
     "#endif\n"
     "#ifdef FRAGMENT\n"
     "uniform lowp sampler2D _VorlaScreenTex;\n"
     "uniform highp float _VorlaStrength;\n"
     "in highp vec2 v_UV;\n"
     "in highp vec2 v_Screen;\n"
     "out lowp vec4 vorla_Color;\n"
     "void main() { highp vec2 off = v_UV - vec2(0.5);\n"
     "  highp float d = length(off) * 2.0;\n"
     "  if (_VorlaStrength <= 0.0 || d > 1.0) discard;\n"
     "  lowp vec3 rgb = texture(_VorlaScreenTex, v_Screen - off * 0.04 * _VorlaStrength).rgb;\n"
     "  vorla_Color = vec4(rgb, clamp(_VorlaStrength, 0.0, 1.0)); }\n"
     "#endif\n"},
    // A panel's animated background: the sprite times "_VorlaPanelColor" (its alpha faded by
    // the owner), a soft shimmer running with the two phases and fixed offsets of
    // "_VorlaPanelScroll" (x, y phases; z, w offsets).
    {"panel", "Vorla/Panel",
     "Shader \"Vorla/Panel\" {\n" VORLA_SPRITE_PROPERTIES "    _VorlaPanelColor (\"Color\", Color) = (1, 1, 1, 1)\n"
     "    _VorlaPanelScroll (\"Scroll\", Vector) = (0, 0, 0, 0)\n" VORLA_SPRITE_PASS,
     VORLA_SPRITE_VERTEX_STAGE
     "uniform lowp vec4 _VorlaPanelColor;\n"
     "uniform highp vec4 _VorlaPanelScroll;\n" VORLA_SPRITE_FRAGMENT_INPUTS
     "void main() { lowp vec4 c = texture(_MainTex, v_UV) * v_Color * _VorlaPanelColor;\n"
     "  highp float s = sin(v_UV.x * 6.2831853 + _VorlaPanelScroll.x + _VorlaPanelScroll.z) *\n"
     "      sin(v_UV.y * 6.2831853 + _VorlaPanelScroll.y + _VorlaPanelScroll.w);\n"
     "  vorla_Color = vec4(c.rgb, c.a * (0.8 + 0.2 * s)); }\n"
     "#endif\n"},
};
constexpr int kGameSpriteShaderCount = static_cast<int>(sizeof(kGameSpriteShaders) / sizeof(kGameSpriteShaders[0]));

const GameSpriteShader* GameSpriteShaderOf(int number)
{
    return number >= 1 && number <= kGameSpriteShaderCount ? &kGameSpriteShaders[number - 1] : nullptr;
}

} // namespace

const char kSampleSpriteProgram[] = VORLA_SPRITE_VERTEX_STAGE VORLA_SPRITE_FRAGMENT_INPUTS
    "void main() { vorla_Color = texture(_MainTex, v_UV) * v_Color; }\n"
    "#endif\n";
#undef VORLA_SPRITE_PROPERTIES
#undef VORLA_SPRITE_PASS
#undef VORLA_SPRITE_VERTEX_STAGE
#undef VORLA_SPRITE_FRAGMENT_INPUTS

std::vector<uint8_t> DrawSampleSpriteImage()
{
    const int size = kSampleSpriteTexels;
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool frame = x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
            const SampleColor color = frame ? kSampleSpriteFrame : kSampleSpriteFill;
            uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
            p[0] = color.r;
            p[1] = color.g;
            p[2] = color.b;
            p[3] = color.a;
        }
    }
    return pixels;
}

void GetSampleSpritePosition(int index, float position[3])
{
    position[0] = position[1] = position[2] = 0.0f;
    if (index <= 0)
        return;
    const int column = (index - 1) % 40, row = (index - 1) / 40;
    position[0] = -3.12f + 0.16f * static_cast<float>(column);
    position[1] = -6.0f + 0.48f * static_cast<float>(row);
    position[2] = 1.0f;
}

Object* CreateSampleObject(int32_t classID)
{
    Object* object = CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister);
    if (object != nullptr)
        object->Reset();
    return object;
}

SampleSharedAssets::~SampleSharedAssets()
{
    for (const auto& entry : objects)
        DestroySingleObject(entry.second);
}

namespace {

using SharedAssets = SampleSharedAssets;

// The texture takes the drawn image as PNG data, decoded by the texture's own loader.
Texture2D* MakeSpriteTexture(const SpriteArt& art)
{
    Texture2D* texture = static_cast<Texture2D*>(CreateSampleObject(Texture2D::kClassID));
    if (texture == nullptr)
        return nullptr;
    texture->SetName(art.name.c_str());
    const ImageView image(art.texels, art.texels, art.texels * 4, kTexFormatRGBA32,
                          const_cast<uint8_t*>(art.pixels.data()));
    dynamic_array<uint8_t> png(kMemLabelTempAlloc);
    if (!EncodeImageToPNG(image, png) || !texture->LoadImage(png.data(), png.size(), false, false)) {
        DestroySingleObject(texture);
        return nullptr;
    }
    texture->SetIsReadable(true);
    return texture;
}

} // namespace

std::string GameSpriteShaderKeys()
{
    std::string keys;
    for (int i = 0; i < kGameSpriteShaderCount; ++i)
        keys += std::string(i == 0 ? "" : (i + 1 == kGameSpriteShaderCount ? " or " : ", ")) + "\"" +
                kGameSpriteShaders[i].key + "\"";
    return keys;
}

int FindGameSpriteShader(const std::string& name)
{
    for (int i = 0; i < kGameSpriteShaderCount; ++i) {
        if (name == kGameSpriteShaders[i].key)
            return i + 1;
    }
    return 0;
}

bool MakeSampleSharedAssets(SampleSharedAssets& assets, std::string* error)
{
    SpriteArt art;
    art.pixels = DrawSampleSpriteImage();
    art.texels = kSampleSpriteTexels;
    art.pixelsPerUnit = kSampleSpritePixelsPerUnit;
    art.name = "SampleSprite";
    return MakeSpriteArtAssets(assets, art, error);
}

bool MakeSpriteArtAssets(SampleSharedAssets& assets, const SpriteArt& art, std::string* error)
{
    if (art.texels < 1 || art.pixels.size() != static_cast<size_t>(art.texels) * static_cast<size_t>(art.texels) * 4 ||
        !(art.pixelsPerUnit > 0.0f)) {
        *error = "a sprite needs a square image of at least one texel and a positive pixels-per-unit";
        return false;
    }
    assets.fade = art.fade;
    assets.fill = art.fill;
    assets.gameShader = art.gameShader;
    Object* preload = CreateSampleObject(PreloadData::kClassID);
    Texture2D* texture = MakeSpriteTexture(art);
    Object* sprite = CreateSampleObject(Sprite::kClassID);
    Object* shader = CreateSampleObject(Shader::kClassID);
    // Not reset: a material's reset looks for the built-in error shader, which the builder
    // writes but does not load.
    Object* material = CreateObjectByClassID(Material::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    for (const auto& entry : {std::pair<int64_t, Object*>{kPreloadID, preload},
                              {kTextureID, texture},
                              {kSpriteID, sprite},
                              {kShaderID, shader},
                              {kMaterialID, material}}) {
        if (entry.second != nullptr)
            assets.objects.push_back(entry);
    }
    if (assets.objects.size() != 5) {
        *error = "the sample's shared assets can not be created";
        return false;
    }
    assets.sprite = static_cast<Sprite*>(sprite);
    assets.sprite->SetName(art.name.c_str());
    const float size = static_cast<float>(art.texels);
    assets.sprite->Create(texture, Rectf(0.0f, 0.0f, size, size), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect,
                          Vector4f(art.border[0], art.border[1], art.border[2], art.border[3]), false,
                          art.pixelsPerUnit, -1.0f);
    assets.shader = static_cast<Shader*>(shader);
    assets.ring = art.ring;
    const GameSpriteShader* game = GameSpriteShaderOf(art.gameShader);
    assets.shader->SetName(game       ? game->name
                           : art.ring ? kRingShaderName
                           : art.fill ? kFillSpriteShaderName
                           : art.fade ? kFadeSpriteShaderName
                                      : kSampleSpriteShaderName);
    // The text is stored as it is: the player parses it on its device.
    assets.shader->TextAsset::SetScript(EngineString(game       ? game->text
                                                     : art.ring ? kRingShaderText
                                                     : art.fill ? kFillSpriteShaderText
                                                     : art.fade ? kFadeSpriteShaderText
                                                                : kSpriteShaderText),
                                        false);
    assets.material = static_cast<Material*>(material);
    assets.material->SetName(art.name.c_str());
    assets.material->SetShader(assets.shader);
    VorlaPropertySheet& saved = assets.material->GetSavedProperties();
    saved.m_TexEnvs[FastPropertyName("_MainTex").GetIndex()].m_Texture = PPtr<Texture>(texture->GetInstanceID());
    return true;
}

bool AddSampleSharedAsset(SerializedFileWriter& writer, int64_t localID, Object& object,
                          const SampleSharedAssets& assets)
{
    if (&object != assets.shader)
        return writer.AddObject(localID, object);
    if (const GameSpriteShader* game = GameSpriteShaderOf(assets.gameShader))
        return AddShaderWithBlob(
            writer, localID, *assets.shader,
            BuildBuiltinShaderBlob(BuiltinShaderSource{
                game->name, nullptr, localID, game->text, {game->program, ""}, kGLSLES3ProgramType}));
    if (assets.ring)
        return AddShaderWithBlob(
            writer, localID, *assets.shader,
            BuildBuiltinShaderBlob(BuiltinShaderSource{
                kRingShaderName, nullptr, localID, kRingShaderText, {kRingProgram, ""}, kGLSLES3ProgramType}));
    if (assets.fill)
        return AddShaderWithBlob(writer, localID, *assets.shader,
                                 BuildBuiltinShaderBlob(BuiltinShaderSource{kFillSpriteShaderName,
                                                                            nullptr,
                                                                            localID,
                                                                            kFillSpriteShaderText,
                                                                            {kFillSpriteProgram, ""},
                                                                            kGLSLES3ProgramType}));
    if (assets.flatMesh)
        return AddFlatMeshShader(writer, localID, *assets.shader, assets.ringMesh);
    if (assets.sky)
        return AddSkyShader(writer, localID, *assets.shader);
    BuiltinShaderSource source =
        assets.fade ? BuiltinShaderSource{kFadeSpriteShaderName,
                                          nullptr,
                                          localID,
                                          kFadeSpriteShaderText,
                                          {kFadeSpriteProgram, ""},
                                          kGLSLES3ProgramType}
                    : BuiltinShaderSource{
                          kSampleSpriteShaderName, nullptr, localID, kSpriteShaderText, {kSampleSpriteProgram, ""},
                          kGLSLES3ProgramType};
    return AddShaderWithBlob(writer, localID, *assets.shader, BuildBuiltinShaderBlob(source));
}
