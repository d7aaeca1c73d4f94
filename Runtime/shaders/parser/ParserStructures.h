// The parsed form of one shader text: properties, subshaders, passes with their inherited
// render state, fixed-function texture stages and compiled sub-program records. The
// conversion turns it into the runtime shader model.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/shaders/ShaderTags.h"
#include "Runtime/shaders/StateValue.h"
#include "Runtime/shaders/parser/ChannelBindings.h"
#include "Runtime/shaders/parser/ParserSubProgram.h"

class ShaderErrors;

namespace ShaderDesc {
// A colour state: the components in RGBA order, then the id of a property holding the whole
// colour (-1 none).
struct ParserColor
{
    StateValue components[4];
    int32_t colorPropertyId = -1;
};

// Operations and comparison of one stencil face set.
struct ParserStencilOps
{
    StateValue pass;
    StateValue fail;
    StateValue zFail;
    StateValue comp;
};

enum ParserStencilSet
{
    kStencilGeneral = 0,
    kStencilFront = 1,
    kStencilBack = 2
};

// The render state a pass records (everything of a parser state but its name, tags and LOD).
struct ParserRenderState
{
    StateValue zTest;
    StateValue zWrite;
    int32_t alphaTestFunc = 0;
    StateValue alphaTestRef;
    StateValue shininess;
    StateValue cull;
    StateValue offsetFactor;
    StateValue offsetUnits;
    bool lighting = false;
    StateValue alphaToMask;
    StateValue srcBlend;
    StateValue dstBlend;
    StateValue srcBlendAlpha;
    StateValue dstBlendAlpha;
    StateValue blendOp;
    StateValue blendOpAlpha;
    StateValue colorMask;
    ParserColor color;
    ParserColor diffuse;
    ParserColor ambient;
    ParserColor specular;
    ParserColor emission;
    bool separateSpecular = false;
    ParserStencilOps stencilOps[3]; // general, front, back
    StateValue stencilReadMask;
    StateValue stencilWriteMask;
    StateValue stencilRef;
    StateValue fogStart;
    StateValue fogEnd;
    StateValue fogDensity;
    ParserColor fogColor;
    int32_t fogMode = 0;
    int32_t gpuProgramId = 0;
    int32_t colorMaterial = 0;
    ChannelBindings channels;
};

// One record of render state per open block ("Category", "SubShader", "Pass"); the bottom
// record of a parse holds the root defaults.
struct ParserState : ParserRenderState
{
    // The bottom record: z test 4, z write on, cull back, blend one/zero, colour mask 15,
    // colour alpha 1.1, material colours alpha 1, stencil always/keep with masks 255, fog
    // bound to the built-in fog properties, fog mode global, no GPU program id.
    static ParserState MakeRoot();

    EngineString name;
    TagMap tags;
    int32_t lod = 0;
};

// "SetTexture": a fixed-function texture stage. Combiner words hold the scale in bits 24-31,
// the first source in 16-23, the operation in 8-15 and the second source in 0-7.
struct ParserTextureStage
{
    int32_t textureProperty = -1;
    uint32_t colorCombiner = 0x01010000u; // the texture, scale 1
    uint32_t alphaCombiner = 0x01050004u; // the texture's alpha, scale 1
    StateValue constantColor[4];
    int32_t constantColorRef = -1;
    bool hasConstantColor = false;
    bool usesLightmapMatrix = false;
};

enum ParserPassKind
{
    kParserPassNormal = 0,
    kParserPassUse = 1,
    kParserPassGrab = 2
};

struct ParserBasePass
{
    ParserBasePass(int32_t passKind) : kind(passKind) {}
    virtual ~ParserBasePass() = default;
    ParserBasePass(const ParserBasePass&) = delete;
    ParserBasePass& operator=(const ParserBasePass&) = delete;

    int32_t kind;
    EngineString name;
};

// Program stages: 0 unused, 1 vertex, 2 fragment, 3 geometry, 4 hull, 5 domain.
const int kParserProgramSlotCount = 6;
typedef std::vector<std::unique_ptr<ParserSubProgram>> ParserSubProgramList;

struct ParserPass : ParserBasePass, ParserRenderState
{
    ParserPass() : ParserBasePass(kParserPassNormal) {}

    TagMap tags;
    int32_t lod = 0;
    std::vector<ParserTextureStage> textureStages;
    std::unique_ptr<ParserSubProgramList> programs[kParserProgramSlotCount]; // null when not given
};

// "UsePass": its name is the "shader/pass" reference as written.
struct ParserUsePass : ParserBasePass
{
    ParserUsePass() : ParserBasePass(kParserPassUse) {}
};

struct ParserGrabPass : ParserBasePass
{
    ParserGrabPass() : ParserBasePass(kParserPassGrab) {}

    EngineString textureName;
    TagMap tags;
};

struct ParserSubShader
{
    std::vector<std::unique_ptr<ParserBasePass>> passes;
    TagMap tags;
    int32_t lod = 0;
};

enum ParserPropertyType
{
    kParserPropertyColor = 0,
    kParserPropertyVector = 1,
    kParserPropertyFloat = 2,
    kParserPropertyRange = 3,
    kParserPropertyTexture = 4
};

enum ParserPropertyFlags
{
    kPropertyHideInInspector = 1 << 0,
    kPropertyPerRendererData = 1 << 1,
    kPropertyNoScaleOffset = 1 << 2,
    kPropertyNormal = 1 << 3,
    kPropertyHDR = 1 << 4,
    kPropertyGamma = 1 << 5
};

struct ParserProperty
{
    EngineString name;
    EngineString description;
    std::vector<EngineString> attributes; // those not turned into flags, in text order
    int32_t type = kParserPropertyColor;
    int32_t flags = 0;
    // Colour and vector components; float default in [0]; range default, minimum, maximum.
    float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    EngineString defaultTexture;
    int32_t textureDimension = 6; // 2 2D, 3 3D, 4 cube, 5 2D array, 6 any

    // Sets the flags of the recognised attributes (ASCII case ignored) and keeps the rest.
    void SetAttributes(std::vector<EngineString>&& written);
};

struct ParserShader
{
    std::vector<ParserProperty> properties;
    std::vector<std::unique_ptr<ParserSubShader>> subShaders;
    EngineString name;
    EngineString customEditor;
    EngineString fallbackName;
    std::vector<std::pair<EngineString, EngineString>> dependencies; // (dependency name, shader name)
    bool fallbackOff = false;
};

// Scans and parses a shader text (a leading UTF-8 byte-order mark is skipped). Problems go
// to `errors`; a syntax error, the parser's stack limit or a scanner failure give null. Any
// bytes are accepted as input. Parses run one at a time (process-wide scanner), on the main
// thread; the shader module must be initialised.
ParserShader* ParseShaderText(const char* text, size_t length, int32_t rendererCode, ShaderErrors& errors);
// Frees a parsed shader made by ParseShaderText (label 20).
void DestroyParsedShader(ParserShader* shader);
} // namespace ShaderDesc
