/* The grammar of the shader-description language (LALR(1)). Its actions build the parsed
   shader of ShaderParserInternal.h. Render state is inherited through the parser stack:
   "Category", "SubShader" and "Pass" push a copy of the top state at their start and pop it
   at their end; "Material", "Fog" and "Stencil" collect into a pushed copy that is merged
   back at their closing brace. There is no error recovery: the first syntax error ends the
   parse. */

%code top {
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Runtime/foundation/memory/MemoryManager.h"
}

%code requires {
#include "Runtime/shaders/parser/ShaderParserInternal.h"
}

%code {
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderChannelNames.h"
#include "Runtime/shaders/ShaderDescModule.h"
#include "Runtime/shaders/ShaderErrors.h"
#include "Runtime/shaders/parser/ShaderGrammarActions.h"

// The automaton's stacks start at 200 entries and double up to 10000 ("memory exhausted").
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
#define YYSTACK_USE_ALLOCA 0
#define YYMALLOC ShaderDesc::AllocateParserStack
#define YYFREE ShaderDesc::FreeParserStack

using namespace ShaderDesc;
}

%define api.prefix {shaderdesc_}
%define api.token.prefix {TOK_}
%define parse.error simple

%union {
    int32_t intValue;
    float floatValue;
    uint32_t combiner;
    ShaderDesc::ParserTokenString string;
    ShaderDesc::StateValue* stateValue;
    ShaderDesc::ParserColor* color;
    ShaderDesc::ParserVector* vector;
    ShaderDesc::ParserState* state;
    ShaderDesc::ParserStringList* strings;
    ShaderDesc::TagMap* tags;
    ShaderDesc::ChannelBindings* bindings;
    ShaderDesc::ParserBasePass* passItem;
    ShaderDesc::ParserGrabPass* grabPass;
    ShaderDesc::ParserPassItemList* passItems;
    ShaderDesc::ParserSubShader* subShader;
    std::vector<ShaderDesc::ParserProperty>* properties;
    std::vector<ShaderDesc::ParserTextureStage>* stages;
    ShaderDesc::ParserTextureStage* stage;
    ShaderDesc::ParserSubProgramList* subPrograms;
    ShaderDesc::ParserSubProgram* subProgram;
}

%token SHADER PROPERTIES SUBSHADER CATEGORY FALLBACK DEPENDENCY CUSTOMEDITOR TAGS LOD NAME RANGE COLOR
%token VECTOR MATRIX MATRIXHALF BIND BINDCHANNELS ZWRITE ZTEST ALPHATEST ALPHATOMASK CULL BLEND BLENDOP
%token COLORMASK OFFSET FOG STENCIL MATERIAL AMBIENT DIFFUSE SPECULAR EMISSION SHININESS LIGHTING
%token SEPARATESPECULAR COLORMATERIAL PASS GRABPASS USEPASS SETTEXTURE PROGRAM SUBPROGRAM GPUPROGRAMID
%token GPUPROGRAMINDEX KEYWORDS CONSTBUFFER BINDCB SETBUFFER VECTORINT SCALARINT VECTORBOOL SCALARBOOL
%token VECTORHALF SCALARHALF VECTORSHORT SCALARSHORT
%token FLOAT ON OFF MODE DENSITY
%token REF READMASK WRITEMASK COMP PASSOP FAIL ZFAIL COMPFRONT PASSFRONT FAILFRONT ZFAILFRONT COMPBACK
%token PASSBACK FAILBACK ZFAILBACK
%token COMBINE CONSTANTCOLOR ONE DOUBLE QUAD LERP DOT3 DOT3RGBA TEXGEN LIGHTMAPMODE
%token <intValue> CULLMODE BLENDFACTOR BLENDOPNAME CMPFUNC STENCILOPNAME FOGMODE COLORMASKBITS CHANNEL
%token <intValue> COLORMATMODE COMBSOURCE TEXDIM TEXGENMODE
%token <string> IDENT STRING PROPREF
%token <floatValue> NUMBER

%type <stateValue> FloatValue BlendFactorValue BlendOpValue ColorMaskValue CompareValue StencilOpValue
%type <stateValue> CullValue SwitchValue
%type <intValue> OnOff TextureOptions CombinerSourceValue CombinerScale CombinerOp VectorWord MatrixWord
%type <color> ColorValue
%type <vector> VectorLiteral
%type <state> StateList MaterialBody FogBody StencilBody
%type <strings> AttributeList KeywordList
%type <tags> TagList
%type <bindings> BindList
%type <passItem> PassItem
%type <grabPass> GrabPassBody
%type <passItems> PassList
%type <subShader> SubShaderBlock
%type <properties> PropertyList
%type <stages> TextureStageList
%type <stage> TextureStage TextureStageBody
%type <combiner> Combiner
%type <subPrograms> SubProgramList
%type <subProgram> SubProgramBody

/* What a failed parse leaves on the stack is freed here; states belong to the parser stack. */
%destructor { FreeTokenString($$); } <string>
%destructor { delete $$; } <stateValue> <color> <vector> <strings> <tags> <bindings> <passItem> <grabPass>
%destructor { delete $$; } <passItems> <subShader> <properties> <stages> <stage> <subPrograms> <subProgram>

%start ShaderDecl

%%

ShaderDecl
    : SHADER STRING { SetShaderName(&$2); } '{' PropertiesOpt ShaderBody '}'
    ;

ShaderBody
    : %empty
    | ShaderBody CategoryBlock
    | ShaderBody SubShaderBlock { CurrentShader().subShaders.emplace_back($2); }
    | ShaderBody FallbackDecl
    | ShaderBody CustomEditorDecl
    ;

CategoryBlock
    : CATEGORY '{' { PushStateCopy(); } StateList ShaderBody '}' { PopState(); }
    ;

SubShaderBlock
    : SUBSHADER '{' { PushStateCopy(); } PassList '}' { $$ = MakeSubShader($4); PopState(); }
    ;

FallbackDecl
    : FALLBACK STRING { CurrentShader().fallbackName = TakeString($2); }
    | FALLBACK STRING ',' NUMBER { CurrentShader().fallbackName = TakeString($2); }
    | FALLBACK OFF { CurrentShader().fallbackOff = true; }
    | DEPENDENCY STRING '=' STRING {
          EngineString dependency = TakeString($2);
          CurrentShader().dependencies.emplace_back(std::move(dependency), TakeString($4));
      }
    ;

CustomEditorDecl
    : CUSTOMEDITOR STRING { CurrentShader().customEditor = TakeString($2); }
    ;

PassList
    : StateList PassItem { $$ = new ParserPassItemList; $$->emplace_back($2); }
    | PassList StateList PassItem { $$ = $1; $$->emplace_back($3); }
    ;

PassItem
    : PASS '{' { PushStateCopy(); ClearProgramSlots(); } StateList TextureStageList '}' {
          $$ = MakePass($5);
          PopState();
      }
    | GRABPASS '{' GrabPassBody '}' { $$ = $3; }
    | USEPASS STRING {
          ParserUsePass* use = new ParserUsePass;
          use->name = TakeString($2);
          $$ = use;
      }
    ;

GrabPassBody
    : %empty { $$ = new ParserGrabPass; }
    | GrabPassBody TAGS '{' TagList '}' { $$ = $1; MergeTags($$->tags, $4); }
    | GrabPassBody NAME STRING { $$ = $1; $$->name = TakeUpperCaseString($3); }
    | GrabPassBody STRING { $$ = $1; $$->textureName = TakeString($2); }
    ;

PropertiesOpt
    : %empty
    | PROPERTIES '{' PropertyList '}' { CurrentShader().properties = std::move(*$3); delete $3; }
    ;

PropertyList
    : %empty { $$ = new std::vector<ParserProperty>; }
    | PropertyList AttributeList IDENT '(' STRING ',' COLOR ')' '=' VectorLiteral {
          $$ = $1;
          SetVector(AddProperty(*$$, $2, $3, $5, kParserPropertyColor), $10);
      }
    | PropertyList AttributeList IDENT '(' STRING ',' FLOAT ')' '=' VectorLiteral {
          $$ = $1;
          SetVector(AddProperty(*$$, $2, $3, $5, kParserPropertyVector), $10);
      }
    | PropertyList AttributeList IDENT '(' STRING ',' VECTOR ')' '=' VectorLiteral {
          $$ = $1;
          SetVector(AddProperty(*$$, $2, $3, $5, kParserPropertyVector), $10);
      }
    | PropertyList AttributeList IDENT '(' STRING ',' FLOAT ')' '=' NUMBER {
          $$ = $1;
          AddProperty(*$$, $2, $3, $5, kParserPropertyFloat).value[0] = $10;
      }
    | PropertyList AttributeList IDENT '(' STRING ',' RANGE '(' NUMBER ',' NUMBER ')' ')' '=' NUMBER {
          $$ = $1;
          ParserProperty& property = AddProperty(*$$, $2, $3, $5, kParserPropertyRange);
          property.value[0] = $15;
          property.value[1] = $9;
          property.value[2] = $11;
      }
    | PropertyList AttributeList IDENT '(' STRING ',' TEXDIM ')' '=' STRING {
          $$ = $1;
          ParserProperty& property = AddProperty(*$$, $2, $3, $5, kParserPropertyTexture);
          property.defaultTexture = TakeString($10);
          property.textureDimension = $7;
      }
    | PropertyList AttributeList IDENT '(' STRING ',' TEXDIM ')' '=' STRING '{' TextureOptions '}' {
          $$ = $1;
          ParserProperty& property = AddProperty(*$$, $2, $3, $5, kParserPropertyTexture);
          property.defaultTexture = TakeString($10);
          property.textureDimension = $7;
      }
    ;

AttributeList
    : %empty { $$ = new ParserStringList; }
    | AttributeList PROPREF { $$ = $1; $$->push_back(TakeString($2)); }
    ;

TextureOptions
    : %empty { $$ = 6; }
    | TextureOptions TEXDIM { $$ = $2; }
    | TextureOptions TEXGEN TEXGENMODE {
          $$ = $1;
          ReportShaderMessage("Fixed function TexGen used; it doesn't do anything now", true);
      }
    | TextureOptions MATRIX PROPREF { $$ = $1; WarnTextureMatrix($3); }
    | TextureOptions LIGHTMAPMODE { $$ = $1; }
    ;

BindList
    : BIND STRING ',' CHANNEL { $$ = new ChannelBindings; BindChannel(*$$, $2, $4, true); }
    | BindList BIND STRING ',' CHANNEL { $$ = $1; BindChannel(*$$, $3, $5, true); }
    ;

TagList
    : %empty { $$ = new TagMap; }
    | TagList IDENT '=' IDENT { $$ = $1; SetTag(*$$, $2, $4); }
    | TagList STRING '=' STRING { $$ = $1; SetTag(*$$, $2, $4); }
    ;

StateList
    : %empty { $$ = TopState(); }
    | StateList LOD NUMBER { $$ = $1; $$->lod = TruncateToInt32($3); }
    | StateList NAME STRING { $$ = $1; $$->name = TakeUpperCaseString($3); }
    | StateList TAGS '{' TagList '}' { $$ = $1; MergeTags($$->tags, $4); }
    | StateList BINDCHANNELS '{' BindList '}' { $$ = $1; $$->channels.Merge(*$4); delete $4; }
    | StateList MATERIAL '{' MaterialBody '}' {
          $$ = $1;
          $$->ambient = $4->ambient;
          $$->diffuse = $4->diffuse;
          $$->specular = $4->specular;
          $$->emission = $4->emission;
          $$->shininess = $4->shininess;
          PopState();
      }
    | StateList FOG '{' FogBody '}' {
          $$ = $1;
          $$->fogColor = $4->fogColor;
          $$->fogMode = $4->fogMode;
          $$->fogStart = $4->fogStart;
          $$->fogEnd = $4->fogEnd;
          $$->fogDensity = $4->fogDensity;
          PopState();
      }
    | StateList STENCIL '{' StencilBody '}' {
          $$ = $1;
          for (int set = 0; set < 3; ++set)
              $$->stencilOps[set] = $4->stencilOps[set];
          $$->stencilReadMask = $4->stencilReadMask;
          $$->stencilWriteMask = $4->stencilWriteMask;
          $$->stencilRef = $4->stencilRef;
          PopState();
      }
    | StateList COLOR ColorValue { $$ = $1; $$->color = TakeColor($3); }
    | StateList LIGHTING OnOff { $$ = $1; $$->lighting = $3 != 0; }
    | StateList SEPARATESPECULAR OnOff { $$ = $1; $$->separateSpecular = $3 != 0; }
    | StateList COLORMATERIAL COLORMATMODE { $$ = $1; $$->colorMaterial = $3; }
    | StateList ALPHATOMASK SwitchValue { $$ = $1; $$->alphaToMask = TakeValue($3); }
    | StateList ZWRITE SwitchValue { $$ = $1; $$->zWrite = TakeValue($3); }
    | StateList ZTEST CompareValue { $$ = $1; $$->zTest = TakeValue($3); }
    | StateList ZTEST ON { $$ = $1; $$->zTest = StateValue::Constant(4); }
    | StateList ZTEST OFF { $$ = $1; $$->zTest = StateValue::Constant(0); }
    | StateList COLORMASK ColorMaskValue { $$ = $1; $$->colorMask = TakeValue($3); }
    | StateList ALPHATEST CompareValue FloatValue {
          $$ = $1;
          const StateValue function = TakeValue($3);
          $$->alphaTestFunc = function.IsConstant() ? TruncateToInt32(function.value) : 0;
          $$->alphaTestRef = TakeValue($4);
      }
    | StateList ALPHATEST ON FloatValue { $$ = $1; $$->alphaTestFunc = 4; $$->alphaTestRef = TakeValue($4); }
    | StateList ALPHATEST OFF { $$ = $1; $$->alphaTestFunc = 0; }
    | StateList CULL CullValue { $$ = $1; $$->cull = TakeValue($3); }
    | StateList CULL OFF { $$ = $1; $$->cull = StateValue::Constant(0); }
    | StateList BLEND BlendFactorValue BlendFactorValue ',' BlendFactorValue BlendFactorValue {
          $$ = $1;
          $$->srcBlend = TakeValue($3);
          $$->dstBlend = TakeValue($4);
          $$->srcBlendAlpha = TakeValue($6);
          $$->dstBlendAlpha = TakeValue($7);
      }
    | StateList BLEND BlendFactorValue BlendFactorValue {
          $$ = $1;
          $$->srcBlend = $$->srcBlendAlpha = TakeValue($3);
          $$->dstBlend = $$->dstBlendAlpha = TakeValue($4);
      }
    | StateList BLEND OFF {
          $$ = $1;
          $$->srcBlend = $$->srcBlendAlpha = StateValue::Constant(1);
          $$->dstBlend = $$->dstBlendAlpha = StateValue::Constant(0);
      }
    | StateList BLENDOP BlendOpValue ',' BlendOpValue {
          $$ = $1;
          $$->blendOp = TakeValue($3);
          $$->blendOpAlpha = TakeValue($5);
      }
    | StateList BLENDOP BlendOpValue { $$ = $1; $$->blendOp = $$->blendOpAlpha = TakeValue($3); }
    | StateList OFFSET FloatValue ',' FloatValue {
          $$ = $1;
          $$->offsetFactor = TakeValue($3);
          $$->offsetUnits = TakeValue($5);
      }
    | StateList GPUPROGRAMID NUMBER { $$ = $1; $$->gpuProgramId = TruncateToInt32($3); }
    | StateList PROGRAM STRING '{' SubProgramList '}' { $$ = $1; StoreProgram($3, $5); }
    ;

MaterialBody
    : %empty { $$ = PushStateCopy(); }
    | MaterialBody AMBIENT ColorValue { $$ = $1; $$->ambient = TakeColor($3); }
    | MaterialBody DIFFUSE ColorValue { $$ = $1; $$->diffuse = TakeColor($3); }
    | MaterialBody SPECULAR ColorValue { $$ = $1; $$->specular = TakeColor($3); }
    | MaterialBody EMISSION ColorValue { $$ = $1; $$->emission = TakeColor($3); }
    | MaterialBody SHININESS FloatValue { $$ = $1; $$->shininess = TakeValue($3); }
    ;

FogBody
    : %empty { $$ = PushStateCopy(); }
    | FogBody COLOR ColorValue { $$ = $1; $$->fogColor = TakeColor($3); }
    | FogBody MODE FOGMODE { $$ = $1; $$->fogMode = $3; }
    | FogBody DENSITY FloatValue { $$ = $1; $$->fogDensity = TakeValue($3); }
    | FogBody RANGE FloatValue ',' FloatValue {
          $$ = $1;
          $$->fogStart = TakeValue($3);
          $$->fogEnd = TakeValue($5);
      }
    ;

StencilBody
    : %empty { $$ = PushStateCopy(); }
    | StencilBody REF FloatValue { $$ = $1; $$->stencilRef = TakeValue($3); }
    | StencilBody READMASK FloatValue { $$ = $1; $$->stencilReadMask = TakeValue($3); }
    | StencilBody WRITEMASK FloatValue { $$ = $1; $$->stencilWriteMask = TakeValue($3); }
    | StencilBody COMP CompareValue { $$ = $1; $$->stencilOps[kStencilGeneral].comp = TakeValue($3); }
    | StencilBody COMPFRONT CompareValue { $$ = $1; $$->stencilOps[kStencilFront].comp = TakeValue($3); }
    | StencilBody COMPBACK CompareValue { $$ = $1; $$->stencilOps[kStencilBack].comp = TakeValue($3); }
    | StencilBody PASSOP StencilOpValue { $$ = $1; $$->stencilOps[kStencilGeneral].pass = TakeValue($3); }
    | StencilBody FAIL StencilOpValue { $$ = $1; $$->stencilOps[kStencilGeneral].fail = TakeValue($3); }
    | StencilBody ZFAIL StencilOpValue { $$ = $1; $$->stencilOps[kStencilGeneral].zFail = TakeValue($3); }
    | StencilBody PASSFRONT StencilOpValue { $$ = $1; $$->stencilOps[kStencilFront].pass = TakeValue($3); }
    | StencilBody FAILFRONT StencilOpValue { $$ = $1; $$->stencilOps[kStencilFront].fail = TakeValue($3); }
    | StencilBody ZFAILFRONT StencilOpValue { $$ = $1; $$->stencilOps[kStencilFront].zFail = TakeValue($3); }
    | StencilBody PASSBACK StencilOpValue { $$ = $1; $$->stencilOps[kStencilBack].pass = TakeValue($3); }
    | StencilBody FAILBACK StencilOpValue { $$ = $1; $$->stencilOps[kStencilBack].fail = TakeValue($3); }
    | StencilBody ZFAILBACK StencilOpValue { $$ = $1; $$->stencilOps[kStencilBack].zFail = TakeValue($3); }
    ;

TextureStageList
    : %empty { $$ = new std::vector<ParserTextureStage>; }
    | TextureStageList TextureStage { $$ = $1; $$->push_back(*$2); delete $2; }
    ;

TextureStage
    : SETTEXTURE PROPREF { $$ = new ParserTextureStage; $$->textureProperty = TakePropertyId($2); }
    | SETTEXTURE PROPREF '{' TextureStageBody '}' { $$ = $4; $$->textureProperty = TakePropertyId($2); }
    ;

TextureStageBody
    : %empty { $$ = new ParserTextureStage; }
    | TextureStageBody CONSTANTCOLOR ColorValue {
          $$ = $1;
          const ParserColor color = TakeColor($3);
          for (int i = 0; i < 4; ++i)
              $$->constantColor[i] = color.components[i];
          $$->constantColorRef = color.colorPropertyId;
          $$->hasConstantColor = true;
      }
    | TextureStageBody COMBINE Combiner { $$ = $1; $$->colorCombiner = $$->alphaCombiner = $3; }
    | TextureStageBody COMBINE Combiner ',' Combiner {
          $$ = $1;
          $$->colorCombiner = $3;
          $$->alphaCombiner = $5 | 0x00040004u;
      }
    | TextureStageBody MATRIX PROPREF {
          $$ = $1;
          if (std::strcmp($3.text, "vorla_LightmapMatrix") == 0) {
              $$->usesLightmapMatrix = true;
              FreeTokenString($3);
          } else {
              WarnTextureMatrix($3);
          }
      }
    ;

Combiner
    : CombinerSourceValue CombinerScale { $$ = MakeCombiner($2, $1, 0, 0); }
    | CombinerSourceValue CombinerOp CombinerSourceValue CombinerScale { $$ = MakeCombiner($4, $1, $2, $3); }
    | CombinerSourceValue '*' CombinerSourceValue CombinerScale { $$ = MakeCombiner($4, $1, 1, $3); }
    | CombinerSourceValue '*' CombinerSourceValue '+' CombinerSourceValue CombinerScale {
          $$ = MakeCombiner($6, $1, 0xA0 | $3, $5);
      }
    | CombinerSourceValue '*' CombinerSourceValue '+' '-' CombinerSourceValue CombinerScale {
          ReportShaderMessage("Support for SetTexture combiner *+- has been removed", true);
          $$ = MakeCombiner($7, $1, 0xA0 | $3, $6);
      }
    | CombinerSourceValue '*' CombinerSourceValue '-' CombinerSourceValue CombinerScale {
          ReportShaderMessage("Support for SetTexture combiner *- has been removed", true);
          $$ = MakeCombiner($6, $1, 0xA0 | $3, $5);
      }
    ;

CombinerSourceValue
    : COMBSOURCE { $$ = $1; }
    | ONE '-' COMBSOURCE { $$ = $3 | 8; }
    ;

CombinerScale
    : %empty { $$ = 1; }
    | DOUBLE { $$ = 2; }
    | QUAD { $$ = 4; }
    ;

CombinerOp
    : '+' { $$ = 2; }
    | '+' '-' { ReportShaderMessage("Support for SetTexture combiner +- has been removed", true); $$ = 2; }
    | '-' { $$ = 4; }
    | DOT3 { ReportShaderMessage("Support for SetTexture combiner dot3 has been removed", true); $$ = 2; }
    | DOT3RGBA { ReportShaderMessage("Support for SetTexture combiner dot3rgba has been removed", true); $$ = 2; }
    | LERP '(' COMBSOURCE ')' { $$ = 0x80 | $3; }
    ;

SubProgramList
    : %empty { $$ = new ParserSubProgramList; }
    | SubProgramList SUBPROGRAM STRING '{' { BeginSubProgram(&$3); } SubProgramBody '}' {
          $$ = $1;
          EndSubProgram(*$$, $6);
      }
    | SubProgramList SUBPROGRAM '{' { BeginSubProgram(nullptr); } SubProgramBody '}' {
          $$ = $1;
          EndSubProgram(*$$, $5);
      }
    ;

SubProgramBody
    : %empty { $$ = GetShaderParseContext().skipSubProgram ? nullptr : new ParserSubProgram; }
    | SubProgramBody STRING { $$ = $1; SetCode($$, $2); }
    | SubProgramBody GPUPROGRAMINDEX NUMBER { $$ = $1; if ($$) $$->blobIndex = TruncateToBlobIndex($3); }
    | SubProgramBody BIND STRING CHANNEL {
          $$ = $1;
          if ($$)
              BindChannel($$->channels, $3, $4, false);
          else
              FreeTokenString($3);
      }
    | SubProgramBody FLOAT NUMBER PROPREF { $$ = $1; AddValue($$, $4, $3, 0, 0, 1); }
    | SubProgramBody SCALARINT NUMBER PROPREF { $$ = $1; AddValue($$, $4, $3, 0, 1, 1); }
    | SubProgramBody SCALARBOOL NUMBER PROPREF { $$ = $1; AddValue($$, $4, $3, 0, 2, 1); }
    | SubProgramBody SCALARHALF NUMBER PROPREF { $$ = $1; AddValue($$, $4, $3, 0, 3, 1); }
    | SubProgramBody SCALARSHORT NUMBER PROPREF { $$ = $1; AddValue($$, $4, $3, 0, 4, 1); }
    | SubProgramBody VECTOR NUMBER PROPREF { $$ = $1; AddValue($$, $4, $3, 0, 0, 4); }
    | SubProgramBody VECTOR NUMBER PROPREF NUMBER { $$ = $1; AddValue($$, $4, $3, 0, 0, TruncateToInt32($5)); }
    | SubProgramBody VECTOR NUMBER PROPREF NUMBER NUMBER {
          $$ = $1;
          AddValue($$, $4, $3, TruncateToInt32($6), 0, TruncateToInt32($5));
      }
    | SubProgramBody VectorWord NUMBER PROPREF NUMBER { $$ = $1; AddValue($$, $4, $3, 0, $2, TruncateToInt32($5)); }
    | SubProgramBody VectorWord NUMBER PROPREF NUMBER NUMBER {
          $$ = $1;
          AddValue($$, $4, $3, TruncateToInt32($6), $2, TruncateToInt32($5));
      }
    | SubProgramBody MatrixWord NUMBER PROPREF { $$ = $1; AddMatrix($$, $4, $3, 0, $2, 4); }
    | SubProgramBody MatrixWord NUMBER PROPREF NUMBER {
          $$ = $1;
          AddMatrix($$, $4, $3, 0, $2, TruncateToInt32($5));
      }
    | SubProgramBody MatrixWord NUMBER PROPREF NUMBER NUMBER {
          $$ = $1;
          AddMatrix($$, $4, $3, TruncateToInt32($6), $2, TruncateToInt32($5));
      }
    | SubProgramBody SETTEXTURE NUMBER PROPREF TEXDIM NUMBER {
          $$ = $1;
          AddTexture($$, $4, TruncateToInt32($3), TruncateToInt32($6), $5);
      }
    | SubProgramBody SETTEXTURE NUMBER PROPREF TEXDIM {
          $$ = $1;
          AddTexture($$, $4, TruncateToInt32($3), TruncateToInt32($3), $5);
      }
    | SubProgramBody SETTEXTURE PROPREF TEXDIM {
          $$ = $1;
          const int32_t index = $$ ? static_cast<int32_t>($$->textureParams.size()) : 0;
          AddTexture($$, $3, index, index, $4);
      }
    | SubProgramBody KEYWORDS '{' KeywordList '}' {
          $$ = $1;
          if ($$)
              $$->SetKeywords(*$4);
          delete $4;
      }
    | SubProgramBody CONSTBUFFER STRING NUMBER {
          $$ = $1;
          if ($$)
              $$->AddConstantBuffer($3.text, TruncateToInt32($4));
          FreeTokenString($3);
      }
    | SubProgramBody BINDCB STRING NUMBER {
          $$ = $1;
          if ($$)
              $$->AddConstantBufferBinding($3.text, TruncateToInt32($4));
          FreeTokenString($3);
      }
    | SubProgramBody SETBUFFER NUMBER PROPREF {
          $$ = $1;
          if ($$)
              $$->AddBufferParameter($4.text, TruncateToInt32($3));
          FreeTokenString($4);
      }
    ;

/* The parameter type of the typed vector words and of the matrix words. */
VectorWord
    : VECTORINT { $$ = 1; }
    | VECTORBOOL { $$ = 2; }
    | VECTORHALF { $$ = 3; }
    | VECTORSHORT { $$ = 4; }
    ;

MatrixWord
    : MATRIX { $$ = 0; }
    | MATRIXHALF { $$ = 3; }
    ;

KeywordList
    : %empty { $$ = new ParserStringList; }
    | KeywordList STRING { $$ = $1; $$->push_back(TakeString($2)); }
    ;

FloatValue
    : NUMBER { $$ = new StateValue(StateValue::Constant($1)); }
    | PROPREF { $$ = new StateValue(StateValue::Property(TakePropertyId($1))); }
    ;

BlendFactorValue
    : PROPREF { $$ = new StateValue(StateValue::Property(TakePropertyId($1))); }
    | BLENDFACTOR { $$ = new StateValue(StateValue::Constant($1)); }
    ;

BlendOpValue
    : PROPREF { $$ = new StateValue(StateValue::Property(TakePropertyId($1))); }
    | BLENDOPNAME { $$ = new StateValue(StateValue::Constant($1)); }
    ;

ColorMaskValue
    : PROPREF { $$ = new StateValue(StateValue::Property(TakePropertyId($1))); }
    | COLORMASKBITS { $$ = new StateValue(StateValue::Constant($1)); }
    | OFF { $$ = new StateValue(StateValue::Constant(0)); }
    ;

CompareValue
    : PROPREF { $$ = new StateValue(StateValue::Property(TakePropertyId($1))); }
    | CMPFUNC { $$ = new StateValue(StateValue::Constant($1)); }
    ;

StencilOpValue
    : PROPREF { $$ = new StateValue(StateValue::Property(TakePropertyId($1))); }
    | STENCILOPNAME { $$ = new StateValue(StateValue::Constant($1)); }
    ;

CullValue
    : PROPREF { $$ = new StateValue(StateValue::Property(TakePropertyId($1))); }
    | CULLMODE { $$ = new StateValue(StateValue::Constant($1)); }
    ;

SwitchValue
    : PROPREF { $$ = new StateValue(StateValue::Property(TakePropertyId($1))); }
    | ON { $$ = new StateValue(StateValue::Constant(1)); }
    | OFF { $$ = new StateValue(StateValue::Constant(0)); }
    ;

OnOff
    : ON { $$ = 1; }
    | OFF { $$ = 0; }
    ;

ColorValue
    : '(' FloatValue ',' FloatValue ',' FloatValue ',' FloatValue ')' { $$ = MakeColor($2, $4, $6, $8); }
    | '(' FloatValue ',' FloatValue ',' FloatValue ')' {
          $$ = MakeColor($2, $4, $6, new StateValue(StateValue::Constant(1)));
      }
    | PROPREF { $$ = new ParserColor; $$->colorPropertyId = TakePropertyId($1); }
    ;

VectorLiteral
    : '(' NUMBER ',' NUMBER ',' NUMBER ',' NUMBER ')' { $$ = new ParserVector{{$2, $4, $6, $8}}; }
    | '(' NUMBER ',' NUMBER ',' NUMBER ')' { $$ = new ParserVector{{$2, $4, $6, 1.0f}}; }
    ;

%%

void shaderdesc_error(const char* message)
{
    ShaderDesc::ReportShaderParseError(message);
}
