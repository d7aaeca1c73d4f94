#include "Runtime/shaders/assets/ShaderConversion.h"

#include <cstring>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/shaders/ShaderErrors.h"
#include "Runtime/shaders/assets/ShaderLookup.h"
#include "Runtime/shaders/assets/SubProgramLoader.h"
#include "Runtime/shaders/parser/ParserStructures.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"

namespace ShaderDesc {
namespace {
// The shader-name part of a "UsePass" reference is at most this long.
const size_t kMaxUsePassShaderName = 255;

// A constant stays as it is; a bound value keeps only its property.
StateValue Carry(const StateValue& value)
{
    return value.IsConstant() ? value : StateValue::Property(value.propertyId);
}

bool IsConstant(const StateValue& value, float constant)
{
    return value.IsConstant() && value.value == constant;
}

bool HasTag(const TagMap& tags, int32_t nameId, int32_t valueId)
{
    const TagMap::const_iterator found = tags.find(nameId);
    return found != tags.end() && found->second == valueId;
}

ShaderPropertySheet* ConvertProperties(const std::vector<ParserProperty>& properties)
{
    ShaderPropertySheet* sheet = new ShaderPropertySheet(kMemLabelShader);
    for (const ParserProperty& property : properties) {
        const int32_t id = FastPropertyName(property.name.c_str()).GetIndex();
        const uint32_t gamma = (property.flags & kPropertyGamma) != 0 ? uint32_t(kShaderPropFlagColor) : 0u;
        const Vector4f value(property.value[0], property.value[1], property.value[2], property.value[3]);
        switch (property.type) {
        case kParserPropertyColor:
            sheet->SetVector(id, value, kShaderPropFlagColor);
            break;
        case kParserPropertyVector:
            sheet->SetVector(id, value, gamma);
            break;
        case kParserPropertyFloat:
        case kParserPropertyRange:
            sheet->SetFloat(id, gamma, property.value[0]);
            break;
        case kParserPropertyTexture: {
            ShaderTexturePropertyDecl declared;
            declared.dimension = property.textureDimension;
            declared.defaultTextureName = property.defaultTexture.c_str();
            sheet->AddTexture(id, &declared);
            break;
        }
        default:
            break;
        }
    }
    return sheet;
}

Pass* ConvertPass(const ParserPass& parsed, Shader* shader)
{
    static const int32_t kLightModeName = GetShaderTagID("LIGHTMODE");
    static const int32_t kDeferredValue = GetShaderTagID("Deferred");
    static const int32_t kShadowCasterValue = GetShaderTagID("SHADOWCASTER");
    static const int32_t kVertexValue = GetShaderTagID("Vertex");
    if (!GetGraphicsCapabilities().hasDeferredShading && HasTag(parsed.tags, kLightModeName, kDeferredValue))
        return nullptr;

    Pass* pass = Pass::Create(kPassNormal);
    PassSetup& setup = pass->setup;
    const StateValue blend[kBlendValueCount] = {parsed.srcBlend,      parsed.dstBlend,   parsed.srcBlendAlpha,
                                                parsed.dstBlendAlpha, parsed.blendOp,    parsed.blendOpAlpha,
                                                parsed.colorMask,     parsed.alphaToMask};
    for (int i = 0; i < kBlendValueCount; ++i)
        setup.blend[i] = Carry(blend[i]);
    setup.depth[kDepthValueWrite] = Carry(parsed.zWrite);
    setup.depth[kDepthValueFunc] = Carry(parsed.zTest);
    setup.raster[kRasterValueCull] = Carry(parsed.cull);
    setup.raster[kRasterValueBias] = Carry(parsed.offsetUnits);
    setup.raster[kRasterValueSlopeBias] = Carry(parsed.offsetFactor);
    setup.stencilRef = Carry(parsed.stencilRef);
    setup.stencil[kStencilValueReadMask] = Carry(parsed.stencilReadMask);
    setup.stencil[kStencilValueWriteMask] = Carry(parsed.stencilWriteMask);
    const int sets[3] = {kStencilValueGeneral, kStencilValueFront, kStencilValueBack};
    for (int set = 0; set < 3; ++set) {
        const ParserStencilOps& ops = parsed.stencilOps[set];
        setup.stencil[sets[set] + 0] = Carry(ops.comp);
        setup.stencil[sets[set] + 1] = Carry(ops.pass);
        setup.stencil[sets[set] + 2] = Carry(ops.fail);
        setup.stencil[sets[set] + 3] = Carry(ops.zFail);
    }
    setup.converterIndex = parsed.gpuProgramId;

    if (IsConstant(parsed.offsetFactor, 1) && IsConstant(parsed.offsetUnits, 1) &&
        HasTag(parsed.tags, kLightModeName, kShadowCasterValue)) {
        setup.raster[kRasterValueBias] = StateValue::Constant(0);
        setup.raster[kRasterValueSlopeBias] = StateValue::Constant(0);
    }
    const int32_t stencilRefId = parsed.stencilRef.propertyId;
    if (stencilRefId != -1 && static_cast<uint32_t>(stencilRefId) < 0x40000000u)
        pass->usedPropertyIds.push_back(stencilRefId);
    if (IsGfxDevicePresent()) {
        const ShaderPassState* global = GetGlobalShaderPassStatePtr();
        setup.CreateStateSet(0, nullptr, global != nullptr ? &global->properties : nullptr);
    }

    for (const TagMap::value_type& tag : parsed.tags)
        pass->tags.insert(tag);
    if (parsed.lighting && pass->tags.find(kTagLightMode) == pass->tags.end())
        pass->tags[kTagLightMode] = kVertexValue;
    pass->name = parsed.name;

    for (int stage = 0; stage < kParserProgramSlotCount; ++stage) {
        if (parsed.programs[stage] == nullptr)
            continue;
        Program* program = BuildProgramFromRecords(*parsed.programs[stage], stage, parsed.gpuProgramId,
                                                   &pass->usedPropertyIds, shader);
        setup.SetProgram(stage, program);
        program->Release();
    }
    setup.RemoveUnsupportedVariants();
    return pass;
}

Pass* ConvertGrabPass(const ParserGrabPass& parsed)
{
    Pass* pass = Pass::Create(kPassGrab);
    pass->name = parsed.name;
    for (const TagMap::value_type& tag : parsed.tags)
        pass->tags.insert(tag);
    if (!parsed.textureName.empty())
        pass->grabTextureName = FastPropertyName(parsed.textureName.c_str()).GetIndex();
    return pass;
}

// False when the reference added no pass (the subshader is then discarded).
bool AddUsedPasses(SubShader& into, const EngineString& reference, Shader::DependencyList& dependencyShaders,
                   bool isBaked, ShaderErrors& errors)
{
    const char* text = reference.c_str();
    const char* slash = std::strrchr(text, '/');
    const size_t shaderNameLength = slash != nullptr ? static_cast<size_t>(slash - text) : 0;
    if (slash == nullptr || slash == text || shaderNameLength > kMaxUsePassShaderName) {
        errors.AddError(
            (EngineString("UsePass: unable to separate shader/passname part in '") + reference + "'").c_str(), -1,
            false, false);
        return false;
    }
    const EngineString shaderName(text, shaderNameLength);
    Shader* other = FindShaderForDependency(shaderName.c_str(), dependencyShaders, isBaked);
    if (other == nullptr || other->GetRuntimeShader() == nullptr || other->GetRuntimeShader()->subShaders.empty())
        return false;
    const size_t before = into.passes.size();
    into.AddPassesNamed(*other->GetRuntimeShader()->subShaders[0], slash + 1);
    return into.passes.size() != before;
}

SubShader* ConvertSubShader(const ParserSubShader& parsed, Shader::DependencyList& dependencyShaders, bool isBaked,
                            ShaderErrors& errors, Shader* shader)
{
    SubShader* subShader = VorlaNew<SubShader>(kMemLabelShader);
    subShader->passes.Reserve(parsed.passes.size());
    for (const std::unique_ptr<ParserBasePass>& item : parsed.passes) {
        if (item->kind == kParserPassNormal) {
            if (Pass* pass = ConvertPass(static_cast<const ParserPass&>(*item), shader))
                subShader->AddPass(pass);
        } else if (item->kind == kParserPassGrab) {
            subShader->AddPass(ConvertGrabPass(static_cast<const ParserGrabPass&>(*item)));
        } else if (!AddUsedPasses(*subShader, item->name, dependencyShaders, isBaked, errors)) {
            VorlaDelete(subShader, kMemLabelShader);
            return nullptr;
        }
    }
    subShader->passCount = static_cast<int32_t>(subShader->passes.size());
    for (const TagMap::value_type& tag : parsed.tags)
        subShader->tags.insert(tag);
    subShader->lod = parsed.lod;
    return subShader;
}
} // namespace

RuntimeShader* ParseShader(const char* text, size_t length, Shader::DependencyList& dependencyShaders, bool isBaked,
                           ParserShader*& parsedShader, ShaderErrors& errors, int32_t rendererCode, Shader* shader)
{
    errors.RemoveUnkept();
    parsedShader = ParseShaderText(text, length, rendererCode, errors);
    if (parsedShader == nullptr || errors.HasErrors())
        return nullptr;
    RuntimeShader* runtime = ConvertParsedShader(*parsedShader, dependencyShaders, isBaked, errors, shader);
    if (!runtime->subShaders.empty())
        return runtime;
    if (!parsedShader->fallbackOff) {
        const bool madeAtRunTime = shader != nullptr && !shader->IsPersistent();
        errors.AddError(madeAtRunTime
                            ? "Shader is not supported. Are you creating a fixed function shader using "
                              "Material(string) constructor?"
                            : "Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)",
                        -1, true, false);
    }
    VorlaDelete(runtime, kMemLabelShader);
    return nullptr;
}

RuntimeShader* ConvertParsedShader(const ParserShader& parsed, Shader::DependencyList& dependencyShaders, bool isBaked,
                                   ShaderErrors& errors, Shader* shader)
{
    if (!isBaked)
        dependencyShaders.clear();
    RuntimeShader* runtime = VorlaNew<RuntimeShader>(kMemLabelShader);
    if (!parsed.fallbackName.empty() && parsed.fallbackName == parsed.name)
        errors.AddError(FormatString("can't fallback to the same shader name '%s'", parsed.name.c_str()).c_str(), 0,
                        true, false);
    else
        runtime->fallbackName = parsed.fallbackName;
    runtime->name = parsed.customEditor;
    for (const std::pair<EngineString, EngineString>& dependency : parsed.dependencies)
        runtime->dependencies.push_back(dependency);
    runtime->defaultProperties = ConvertProperties(parsed.properties);

    for (const std::unique_ptr<ParserSubShader>& parsedSubShader : parsed.subShaders) {
        if (SubShader* subShader = ConvertSubShader(*parsedSubShader, dependencyShaders, isBaked, errors, shader))
            runtime->subShaders.push_back(subShader);
    }
    runtime->ResolveFallback(dependencyShaders, isBaked);
    runtime->ResolveDependencies(dependencyShaders, isBaked);
    return runtime;
}
} // namespace ShaderDesc
