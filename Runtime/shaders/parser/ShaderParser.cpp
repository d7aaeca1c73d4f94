#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderChannelNames.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/memory/StackAllocator.h"
#include "Runtime/shaders/ShaderAscii.h"
#include "Runtime/shaders/ShaderDescModule.h"
#include "Runtime/shaders/ShaderErrors.h"
#include "Runtime/shaders/parser/ShaderGrammarActions.h"
#include "Runtime/shaders/parser/ShaderParserInternal.h"

namespace ShaderDesc {
namespace {
ShaderParseContext s_Context;
// Stands in for the module's parser stack when a parse runs before the shader module started.
ParserStack s_FallbackStack;
// The text of a string token whose allocation failed.
char s_EmptyToken[1] = {'\0'};

ParserStack& States()
{
    ParserStack* stack = GetParserStack();
    return stack != nullptr ? *stack : s_FallbackStack;
}

EngineString Format(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return EngineString(buffer);
}

bool EqualsIgnoringAsciiCase(const EngineString& text, const char* other)
{
    const size_t length = std::strlen(other);
    if (text.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (UpperAscii(text[i]) != UpperAscii(other[i]))
            return false;
    }
    return true;
}

int32_t PropertyIdOf(const char* name)
{
    FastPropertyName property;
    property.InitTransient(name);
    return property.GetIndex();
}
} // namespace

ShaderParseContext& GetShaderParseContext()
{
    return s_Context;
}

ParserTokenString AllocateTokenString(const char* text, size_t length)
{
    // Aligned as the allocator's block headers are: it puts one right before the string.
    char* copy = s_Context.strings != nullptr ? static_cast<char*>(s_Context.strings->Allocate(length + 1, 16))
                                              : static_cast<char*>(VORLA_MALLOC(kMemLabelTempOverflow, length + 1));
    if (copy == nullptr)
        return ParserTokenString{s_EmptyToken, 0};
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return ParserTokenString{copy, length};
}

void FreeTokenString(ParserTokenString& string)
{
    if (string.text != nullptr && string.text != s_EmptyToken) {
        if (s_Context.strings != nullptr)
            s_Context.strings->Deallocate(string.text);
        else
            VORLA_FREE(kMemLabelTempOverflow, string.text);
    }
    string.text = nullptr;
    string.length = 0;
}

void ReportShaderParseError(const char* message)
{
    ReportShaderMessage(Format("Parse error: %s", message).c_str(), false);
}

void ReportShaderMessage(const char* message, bool warning)
{
    if (s_Context.errors != nullptr)
        s_Context.errors->AddError(message, GetShaderScannerLine(), warning, false);
}

ParserState ParserState::MakeRoot()
{
    ParserState root;
    root.zTest = StateValue::Constant(4);
    root.zWrite = StateValue::Constant(1);
    root.cull = StateValue::Constant(2);
    root.srcBlend = root.srcBlendAlpha = StateValue::Constant(1);
    root.dstBlend = root.dstBlendAlpha = StateValue::Constant(0);
    root.colorMask = StateValue::Constant(15);
    // The colour's alpha is 1.1, not 1: a pass that sets no colour can be told apart.
    root.color.components[3] = StateValue::Constant(1.1f);
    for (ParserColor* color : {&root.diffuse, &root.ambient, &root.specular, &root.emission})
        color->components[3] = StateValue::Constant(1);
    for (ParserStencilOps& ops : root.stencilOps)
        ops.comp = StateValue::Constant(8);
    root.stencilReadMask = root.stencilWriteMask = StateValue::Constant(255);
    root.fogStart = StateValue::Property(PropertyIdOf("vorla_FogStart"));
    root.fogEnd = StateValue::Property(PropertyIdOf("vorla_FogEnd"));
    root.fogDensity = StateValue::Property(PropertyIdOf("vorla_FogDensity"));
    root.fogColor.colorPropertyId = PropertyIdOf("vorla_FogColor");
    root.fogMode = -1;
    root.gpuProgramId = -1;
    return root;
}

void ParserProperty::SetAttributes(std::vector<EngineString>&& written)
{
    static const struct
    {
        const char* name;
        int32_t flag;
    } kFlags[] = {{"HideInInspector", kPropertyHideInInspector},
                  {"PerRendererData", kPropertyPerRendererData},
                  {"NoScaleOffset", kPropertyNoScaleOffset},
                  {"Normal", kPropertyNormal},
                  {"HDR", kPropertyHDR},
                  {"Gamma", kPropertyGamma},
                  {"sRGB", kPropertyGamma}};
    for (EngineString& attribute : written) {
        bool recognised = false;
        for (const auto& entry : kFlags) {
            if (EqualsIgnoringAsciiCase(attribute, entry.name)) {
                flags |= entry.flag;
                recognised = true;
                break;
            }
        }
        if (!recognised)
            attributes.push_back(std::move(attribute));
    }
}

ParserShader* ParseShaderText(const char* text, size_t length, int32_t rendererCode, ShaderErrors& errors)
{
    if (text == nullptr)
        length = 0;
    if (length > 2 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF) {
        text += 3;
        length -= 3;
    }
    s_Context.rendererCode = rendererCode;
    s_Context.skipSubProgram = false;
    s_Context.abandoned = false;

    ParserStack& states = States();
    GetCurrentShaderName().clear();
    ParserState* root = new ParserState(ParserState::MakeRoot());
    const size_t rootDepth = states.Size();
    states.Push(root);
    s_Context.errors = &errors;

    ParserShader* shader = VorlaNew<ParserShader>(kMemLabelShader);
    s_Context.shader = shader;
    s_Context.strings = VorlaNew<StackAllocator>(kMemLabelShader, 32768, kMemLabelTempOverflow, "ALLOC_TEMP_STRINGS");

    int result = 1;
    static const char kNoText[1] = {'\0'};
    if (BeginShaderScanning(text != nullptr ? text : kNoText, length))
        result = shaderdesc_parse();
    EndShaderScanning();

    VorlaDelete(s_Context.strings, kMemLabelShader);
    s_Context.strings = nullptr;

    s_Context.shader = nullptr;
    s_Context.errors = nullptr;
    ClearProgramSlots();
    while (states.Size() > rootDepth + 1)
        delete static_cast<ParserState*>(states.Pop());
    delete static_cast<ParserState*>(states.Pop());
    if (states.Size() == 0)
        states.Clear();

    if (result != 0 || s_Context.abandoned) {
        s_Context.abandoned = false;
        DestroyParsedShader(shader);
        return nullptr;
    }
    return shader;
}

void DestroyParsedShader(ParserShader* shader)
{
    if (shader != nullptr)
        VorlaDelete(shader, kMemLabelShader);
}

// The grammar's actions.

ParserShader& CurrentShader()
{
    return *s_Context.shader;
}

void SetShaderName(ParserTokenString* name)
{
    EngineString text(name->text, name->length);
    GetCurrentShaderName() = text;
    s_Context.shader->name = text;
    FreeTokenString(*name);
}

ParserState* TopState()
{
    return static_cast<ParserState*>(States().Top());
}

ParserState* PushStateCopy()
{
    ParserState* copy = new ParserState(*TopState());
    States().Push(copy);
    return copy;
}

void PopState()
{
    delete static_cast<ParserState*>(States().Pop());
}

void ClearProgramSlots()
{
    for (std::unique_ptr<ParserSubProgramList>& slot : s_Context.programs)
        slot.reset();
}

ParserSubShader* MakeSubShader(ParserPassItemList* items)
{
    const ParserState& top = *TopState();
    ParserSubShader* subShader = new ParserSubShader;
    subShader->passes = std::move(*items);
    delete items;
    subShader->tags = top.tags;
    subShader->lod = top.lod;
    return subShader;
}

ParserPass* MakePass(std::vector<ParserTextureStage>* stages)
{
    const ParserState& top = *TopState();
    ParserPass* pass = new ParserPass;
    pass->name = top.name;
    static_cast<ParserRenderState&>(*pass) = top;
    pass->tags = top.tags;
    pass->lod = top.lod;
    for (int slot = 0; slot < kParserProgramSlotCount; ++slot)
        pass->programs[slot] = std::move(s_Context.programs[slot]);
    pass->textureStages = std::move(*stages);
    delete stages;
    return pass;
}

EngineString TakeString(ParserTokenString& string)
{
    EngineString text(string.text, string.length);
    FreeTokenString(string);
    return text;
}

EngineString TakeUpperCaseString(ParserTokenString& string)
{
    EngineString text = TakeString(string);
    for (char& c : text)
        c = UpperAscii(c);
    return text;
}

int32_t TakePropertyId(ParserTokenString& name)
{
    const int32_t id = PropertyIdOf(name.text);
    FreeTokenString(name);
    return id;
}

StateValue TakeValue(StateValue* value)
{
    const StateValue copy = *value;
    delete value;
    return copy;
}

ParserColor TakeColor(ParserColor* color)
{
    const ParserColor copy = *color;
    delete color;
    return copy;
}

ParserColor* MakeColor(StateValue* r, StateValue* g, StateValue* b, StateValue* a)
{
    ParserColor* color = new ParserColor;
    color->components[0] = TakeValue(r);
    color->components[1] = TakeValue(g);
    color->components[2] = TakeValue(b);
    color->components[3] = TakeValue(a);
    return color;
}

void MergeTags(TagMap& into, TagMap* from)
{
    for (const TagMap::value_type& entry : *from)
        into.insert(entry);
    delete from;
}

void SetTag(TagMap& tags, ParserTokenString& name, ParserTokenString& value)
{
    const int32_t nameId = GetShaderTagID(name.text);
    tags[nameId] = GetShaderTagID(value.text);
    FreeTokenString(name);
    FreeTokenString(value);
}

void BindChannel(ChannelBindings& bindings, ParserTokenString& sourceName, int32_t target, bool validate)
{
    bindings.Bind(GetShaderChannelFromName(sourceName.text), target, validate, s_Context.errors);
    FreeTokenString(sourceName);
}

ParserProperty& AddProperty(std::vector<ParserProperty>& properties, ParserStringList* attributes,
                            ParserTokenString& name, ParserTokenString& description, int32_t type)
{
    properties.emplace_back();
    ParserProperty& property = properties.back();
    property.name = TakeString(name);
    property.description = TakeString(description);
    property.SetAttributes(std::move(*attributes));
    delete attributes;
    property.type = type;
    return property;
}

void SetVector(ParserProperty& property, ParserVector* vector)
{
    for (int i = 0; i < 4; ++i)
        property.value[i] = vector->v[i];
    delete vector;
}

void WarnTextureMatrix(ParserTokenString& name)
{
    ReportShaderMessage(
        Format("Fixed function texture matrix '%s' used; they don't do anything now", name.text).c_str(), true);
    FreeTokenString(name);
}

uint32_t MakeCombiner(int32_t scale, int32_t firstSource, int32_t operation, int32_t secondSource)
{
    return (static_cast<uint32_t>(scale) & 0xFF) << 24 | (static_cast<uint32_t>(firstSource) & 0xFF) << 16 |
           (static_cast<uint32_t>(operation) & 0xFF) << 8 | (static_cast<uint32_t>(secondSource) & 0xFF);
}

int32_t TruncateToInt32(float value)
{
    if (value != value)
        return 0;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t TruncateToBlobIndex(float value)
{
    if (!(value > 0.0f))
        return 0;
    const uint32_t index = value >= 4294967296.0f ? UINT32_MAX : static_cast<uint32_t>(value);
    return static_cast<int32_t>(index);
}

void StoreProgram(ParserTokenString& type, ParserSubProgramList* list)
{
    static const char* const kSlotNames[kParserProgramSlotCount] = {nullptr, "vp", "fp", "gp", "hp", "dp"};
    int slot = 0;
    for (int i = 1; i < kParserProgramSlotCount; ++i) {
        if (std::strlen(kSlotNames[i]) == type.length && std::strcmp(kSlotNames[i], type.text) == 0)
            slot = i;
    }
    std::unique_ptr<ParserSubProgramList> owned(list);
    if (slot == 0) {
        ReportShaderMessage("Shader program had errors", false);
    } else {
        if (s_Context.programs[slot] != nullptr)
            ReportShaderMessage(Format("Shader program of type '%s' already exists", type.text).c_str(), false);
        s_Context.programs[slot] = std::move(owned);
    }
    FreeTokenString(type);
}

void BeginSubProgram(ParserTokenString* platform)
{
    s_Context.skipSubProgram =
        platform != nullptr && IsSubProgramForOtherPlatform(s_Context.rendererCode, platform->text);
    if (platform != nullptr)
        FreeTokenString(*platform);
}

void EndSubProgram(ParserSubProgramList& list, ParserSubProgram* record)
{
    if (record != nullptr)
        list.emplace_back(record);
    s_Context.skipSubProgram = false;
}

void SetCode(ParserSubProgram* record, ParserTokenString& code)
{
    if (record != nullptr) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(code.text);
        record->code.AssignRange(bytes, bytes + code.length);
    }
    FreeTokenString(code);
}

void AddValue(ParserSubProgram* record, ParserTokenString& name, float index, int32_t arraySize, int32_t type,
              int32_t columns)
{
    if (record != nullptr)
        record->AddValueParameter(name.text, TruncateToInt32(index), arraySize, type, columns);
    FreeTokenString(name);
}

void AddMatrix(ParserSubProgram* record, ParserTokenString& name, float index, int32_t arraySize, int32_t type,
               int32_t rows)
{
    if (record != nullptr)
        record->AddMatrixParameter(name.text, TruncateToInt32(index), arraySize, type, rows);
    FreeTokenString(name);
}

void AddTexture(ParserSubProgram* record, ParserTokenString& name, int32_t textureIndex, int32_t samplerIndex,
                int32_t dimension)
{
    if (record != nullptr)
        record->AddTextureParameter(name.text, textureIndex, samplerIndex, dimension);
    FreeTokenString(name);
}

void* AllocateParserStack(size_t size)
{
    return VORLA_MALLOC_ALIGNED(kMemLabelShader, size, 16);
}

void FreeParserStack(void* block)
{
    if (block != nullptr)
        VORLA_FREE(kMemLabelShader, block);
}
} // namespace ShaderDesc
