#include "Runtime/shaders/runtime/ShaderPass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/foundation/hash/Hash.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/shaders/ShaderAscii.h"
#include "Runtime/shaders/ShaderDescModule.h"
#include "Runtime/shaders/runtime/GrabPass.h"
#include "Runtime/shaders/runtime/PropertyLookup.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"
#include "Runtime/shaders/runtime/ShaderFixups.h"

namespace ShaderDesc {
namespace {
const uint32_t kStateHashSeed = 0x9747B28C;
const int kMaxSelectionRetries = 10;
const int kGlslProgramKind = 6;

const char* const kLightModeNames[kLightModeCount] = {
    "ALWAYS",       "VERTEX",       "VERTEXLM",        "VERTEXLMRGBM", "FORWARDBASE", "FORWARDADD",   "PREPASSBASE",
    "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR", "DEFERRED",     "META",        "MOTIONVECTORS"};

const RenderPath kLightModeRenderPaths[kLightModeCount] = {
    kRenderPathNone,         kRenderPathVertex,  kRenderPathVertexLightmapped, kRenderPathVertexLightmapped,
    kRenderPathForward,      kRenderPathForward, kRenderPathPrepass,           kRenderPathPrepass,
    kRenderPathNone,         kRenderPathNone,    kRenderPathDeferred,          kRenderPathNone,
    kRenderPathMotionVectors};

// Device stage of each pass stage slot.
const ShaderStage kDeviceStage[kPassStageCount] = {kShaderStageCount,    kShaderStageVertex, kShaderStageFragment,
                                                   kShaderStageGeometry, kShaderStageHull,   kShaderStageDomain};

int32_t Clamp(int32_t value, int32_t lowest, int32_t highest)
{
    return std::min(std::max(value, lowest), highest);
}

bool EqualsIgnoringCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (UpperAscii(*a) != UpperAscii(*b))
            return false;
    }
    return *a == *b;
}

bool TagValueContains(const TagMap& tags, int32_t tag, const char* upperText)
{
    const auto it = tags.find(tag);
    if (it == tags.end())
        return false;
    EngineString value = GetShaderTagName(it->second);
    for (size_t i = 0; i < value.size(); ++i)
        value[i] = UpperAscii(value[i]);
    return std::strstr(value.c_str(), upperText) != nullptr;
}

bool IsDefaultStencilOpSet(const StateValue* set)
{
    for (int i = 0; i < 4; ++i) {
        if (!set[i].IsConstant())
            return false;
    }
    return set[0].value == static_cast<float>(kFuncAlways) && set[1].value == 0.0f && set[2].value == 0.0f &&
           set[3].value == 0.0f; // Always, Keep, Keep, Keep
}

void ClearOutputs(SubProgram** out)
{
    if (out != nullptr) {
        for (int s = 0; s < kPassStageCount; ++s)
            out[s] = nullptr;
    }
}
} // namespace

RenderPath GetRenderPath(int32_t lightMode)
{
    return lightMode >= 0 && lightMode < kLightModeCount ? kLightModeRenderPaths[lightMode] : kRenderPathNone;
}

bool LightModeHasRenderPath(int32_t lightMode)
{
    return lightMode >= 0 && lightMode < kLightModeCount && ((0x14FE >> lightMode) & 1) != 0;
}

int32_t TruncateStateValue(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int32_t>(value);
}

// ---------------------------------------------------------------------------------------
// PassSetup: render state

PassSetup::PassSetup()
    : stateSets(kMemLabelDynamicArray), boundPropertyIds(kMemLabelDynamicArray),
      m_UnsupportedVariants(kMemLabelDynamicArray)
{
    for (Program*& program : programs)
        program = nullptr;
    stencil[kStencilValueReadMask] = StateValue::Constant(255.0f);
    stencil[kStencilValueWriteMask] = StateValue::Constant(255.0f);
    for (int set : {kStencilValueGeneral, kStencilValueFront, kStencilValueBack}) {
        stencil[set] = StateValue::Constant(static_cast<float>(kFuncAlways));
        for (int op = 1; op < 4; ++op)
            stencil[set + op] = StateValue::Constant(static_cast<float>(kStencilOpKeep));
    }
}

PassSetup::~PassSetup()
{
    for (Program* program : programs) {
        if (program != nullptr)
            program->Release();
    }
}

float PassSetup::Resolve(const StateValue& value, const ShaderPropertySheet* materialSheet,
                         const ShaderPropertySheet* globalSheet) const
{
    return value.IsConstant() ? value.value : FindFloatProperty(materialSheet, globalSheet, value.propertyId);
}

void PassSetup::ResolveBlendState(const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* globalSheet,
                                  GfxBlendState& out) const
{
    auto value = [&](int index) { return TruncateStateValue(Resolve(blend[index], materialSheet, globalSheet)); };
    out = GfxBlendState();
    out.srcBlend = static_cast<uint8_t>(Clamp(value(kBlendValueSrc), 0, 10));
    out.dstBlend = static_cast<uint8_t>(Clamp(value(kBlendValueDst), 0, 10));
    out.srcBlendAlpha = static_cast<uint8_t>(Clamp(value(kBlendValueSrcAlpha), 0, 10));
    out.dstBlendAlpha = static_cast<uint8_t>(Clamp(value(kBlendValueDstAlpha), 0, 10));
    out.blendOp = static_cast<uint8_t>(Clamp(value(kBlendValueOp), 0, kBlendOpAdvancedLast));
    out.blendOpAlpha = static_cast<uint8_t>(Clamp(value(kBlendValueOpAlpha), 0, kBlendOpAdvancedLast));
    out.renderTargetWriteMask = Clamp(value(kBlendValueWriteMask), 0, 15);
    out.alphaToMask = Resolve(blend[kBlendValueAlphaToMask], materialSheet, globalSheet) != 0.0f ? 1 : 0;
}

void PassSetup::ResolveDepthState(const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* globalSheet,
                                  GfxDepthState& out) const
{
    out.depthWrite = Resolve(depth[kDepthValueWrite], materialSheet, globalSheet) != 0.0f ? 1 : 0;
    out.depthFunc = static_cast<uint8_t>(
        Clamp(TruncateStateValue(Resolve(depth[kDepthValueFunc], materialSheet, globalSheet)), 0, kFuncAlways));
}

void PassSetup::ResolveRasterState(const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* globalSheet,
                                   GfxRasterState& out) const
{
    out.cullMode = Clamp(TruncateStateValue(Resolve(raster[kRasterValueCull], materialSheet, globalSheet)), 0, 2);
    out.depthBias =
        static_cast<float>(TruncateStateValue(Resolve(raster[kRasterValueBias], materialSheet, globalSheet)));
    out.slopeScaledDepthBias = Resolve(raster[kRasterValueSlopeBias], materialSheet, globalSheet);
}

void PassSetup::ResolveStencilState(const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* globalSheet,
                                    int32_t cullMode, GfxStencilState& out) const
{
    auto value = [&](int index) { return TruncateStateValue(Resolve(stencil[index], materialSheet, globalSheet)); };
    out = GfxStencilState();
    out.stencilEnable = 0;
    out.readMask = static_cast<uint8_t>(value(kStencilValueReadMask) & 0xFF);
    out.writeMask = static_cast<uint8_t>(value(kStencilValueWriteMask) & 0xFF);

    int frontSet = kStencilValueFront, backSet = kStencilValueBack;
    if (!IsDefaultStencilOpSet(&stencil[kStencilValueGeneral])) {
        if (cullMode == kCullOff)
            frontSet = backSet = kStencilValueGeneral;
        else if (cullMode == kCullFront)
            backSet = kStencilValueGeneral;
        else
            frontSet = kStencilValueGeneral;
    }
    // A face is written only when its chosen set is not the default one.
    auto writeFace = [&](int set, uint8_t& function, uint8_t& pass, uint8_t& fail, uint8_t& depthFail) {
        if (IsDefaultStencilOpSet(&stencil[set]))
            return;
        function = static_cast<uint8_t>(Clamp(value(set), 0, kFuncAlways));
        pass = static_cast<uint8_t>(Clamp(value(set + 1), 0, kStencilOpDecrWrap));
        fail = static_cast<uint8_t>(Clamp(value(set + 2), 0, kStencilOpDecrWrap));
        depthFail = static_cast<uint8_t>(Clamp(value(set + 3), 0, kStencilOpDecrWrap));
        out.stencilEnable = 1;
    };
    writeFace(frontSet, out.stencilFuncFront, out.stencilPassOpFront, out.stencilFailOpFront, out.stencilZFailOpFront);
    writeFace(backSet, out.stencilFuncBack, out.stencilPassOpBack, out.stencilFailOpBack, out.stencilZFailOpBack);
}

void PassSetup::BuildDeviceStates(GfxDevice& device, const ShaderPropertySheet* materialSheet,
                                  const ShaderPropertySheet* globalSheet, DeviceStateSet& out) const
{
    GfxBlendState blendState;
    GfxDepthState depthState;
    GfxRasterState rasterState;
    GfxStencilState stencilState;
    ResolveBlendState(materialSheet, globalSheet, blendState);
    ResolveDepthState(materialSheet, globalSheet, depthState);
    ResolveRasterState(materialSheet, globalSheet, rasterState);
    ResolveStencilState(materialSheet, globalSheet, rasterState.cullMode, stencilState);
    out.blend = device.CreateBlendState(blendState);
    out.depth = device.CreateDepthState(depthState);
    out.raster = device.CreateRasterState(rasterState);
    out.stencil = device.CreateStencilState(stencilState);
}

bool PassSetup::CreateStateSet(int32_t key, const ShaderPropertySheet* materialSheet,
                               const ShaderPropertySheet* globalSheet)
{
    for (const DeviceStateSet& set : stateSets) {
        if (set.key == key)
            return false;
    }
    DeviceStateSet set{key, nullptr, nullptr, nullptr, nullptr};
    BuildDeviceStates(GetGfxDevice(), materialSheet, globalSheet, set);
    stateSets.push_back(set);
    return true;
}

void PassSetup::CollectPropertyBindings(const ShaderPropertySheet* referenceSheet, dynamic_array<int32_t>& shaderIds)
{
    boundPropertyIds.clear();
    resolvePerDraw = false;
    const StateValue* order[] = {&blend[kBlendValueSrc],       &blend[kBlendValueDst],
                                 &blend[kBlendValueSrcAlpha],  &blend[kBlendValueDstAlpha],
                                 &blend[kBlendValueWriteMask], &blend[kBlendValueAlphaToMask],
                                 &blend[kBlendValueOp],        &blend[kBlendValueOpAlpha],
                                 &depth[kDepthValueWrite],     &depth[kDepthValueFunc]};
    auto visit = [&](const StateValue& value) {
        const int32_t id = value.propertyId;
        if (id < 0 || id > 0x3FFFFFFF)
            return;
        if (std::find(boundPropertyIds.begin(), boundPropertyIds.end(), id) == boundPropertyIds.end())
            boundPropertyIds.push_back(id);
        if (referenceSheet == nullptr || referenceSheet->FindFloat(id) < 0)
            resolvePerDraw = true;
    };
    for (const StateValue* value : order)
        visit(*value);
    for (const StateValue& value : raster)
        visit(value);
    for (const StateValue& value : stencil)
        visit(value);
    for (int32_t id : boundPropertyIds) {
        if (std::find(shaderIds.begin(), shaderIds.end(), id) == shaderIds.end())
            shaderIds.push_back(id);
    }
}

bool PassSetup::IsBlendSupported() const
{
    if (unsupported)
        return false;
    GfxBlendState state;
    if (!stateSets.empty() && stateSets[0].blend != nullptr)
        state = stateSets[0].blend->sourceState;
    else
        ResolveBlendState(nullptr, nullptr, state);
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    const bool colorFactors = state.srcBlend == kBlendSrcColor || state.srcBlend == kBlendOneMinusSrcColor ||
                              state.dstBlend == kBlendDstColor || state.dstBlend == kBlendOneMinusDstColor;
    if (colorFactors && !caps.hasBlendColorFactors)
        return false;
    if (!caps.hasSeparateAlphaBlend && (state.srcBlendAlpha != state.srcBlend ||
                                        state.dstBlendAlpha != state.dstBlend || state.blendOpAlpha != state.blendOp))
        return false;
    for (int op : {state.blendOp, state.blendOpAlpha}) {
        if ((op == kBlendOpSub || op == kBlendOpRevSub) && !caps.hasBlendSubtract)
            return false;
        if ((op == kBlendOpMin || op == kBlendOpMax) && !caps.hasBlendMinMax)
            return false;
    }
    if (state.blendOp >= kBlendOpLogicalFirst && state.blendOp <= kBlendOpLogicalLast && !caps.hasBlendLogicOps)
        return false;
    if (state.blendOp >= kBlendOpAdvancedFirst && (!caps.hasBlendAdvanced || state.blendOpAlpha != state.blendOp))
        return false;
    if (state.blendOpAlpha >= kBlendOpAdvancedFirst && state.blendOpAlpha != state.blendOp)
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------
// PassSetup: programs and variant selection

void PassSetup::SetProgram(int stage, Program* program)
{
    if (program == nullptr || stage <= 0 || stage >= kPassStageCount)
        return;
    if (!program->IsValid()) {
        unsupported = true;
        return;
    }
    MergeUnsupportedVariants(*program);
    program->AddRef();
    if (programs[stage] != nullptr)
        programs[stage]->Release();
    programs[stage] = program;
    program->UpdateShadowKeywordFlag();
}

void PassSetup::MergeUnsupportedVariants(const Program& program)
{
    ExclusiveLockScope lock(m_VariantLock);
    program.AppendUnsupportedTo(m_UnsupportedVariants);
}

bool PassSetup::HasUnsupportedVariantsLocked() const
{
    if (m_UnsupportedVariants.empty())
        return false;
    for (const Program* program : programs) {
        if (program != nullptr && program->HasUnsupportedIn(m_UnsupportedVariants))
            return true;
    }
    return false;
}

bool PassSetup::HasUnsupportedVariants() const
{
    SharedLockScope lock(m_VariantLock);
    return HasUnsupportedVariantsLocked();
}

void PassSetup::RemoveUnsupportedVariants()
{
    SharedLockScope lock(m_VariantLock);
    if (!HasUnsupportedVariantsLocked())
        return;
    for (Program* program : programs) {
        if (program == nullptr)
            continue;
        program->RemoveSubPrograms(m_UnsupportedVariants);
        if (!program->IsValid())
            unsupported = true;
    }
}

KeywordSetList PassSetup::GetUnsupportedVariants() const
{
    SharedLockScope lock(m_VariantLock);
    return m_UnsupportedVariants;
}

void PassSetup::SelectSubPrograms(const Object* shader, const Pass* pass, SubProgram* out[kPassStageCount],
                                  const ShaderPassState& passState)
{
    const ShaderKeywordSet& request = passState.keywords;
    ShaderKeywordSet feedback;
    int retries = 0;
    bool retried = false, failed = false, requeue = false, fallback = false;

    for (;;) {
        // Step 1: a variant per stage; an unusable one excludes itself and starts again.
        bool restart = false;
        for (int s = 0; s < kPassStageCount; ++s) {
            if (programs[s] == nullptr) {
                out[s] = nullptr;
                continue;
            }
            int32_t status = kSubProgramOk;
            out[s] = programs[s]->GetSubProgram(shader, pass, request, &feedback, status);
            if (status != kSubProgramUnsupported)
                continue;
            for (Program* program : programs) {
                if (program != nullptr) {
                    program->MarkUnsupported(request);
                    program->MarkUnsupported(feedback);
                }
            }
            ClearOutputs(out);
            ++retries;
            retried = true;
            if (retries < kMaxSelectionRetries) {
                restart = true;
                break;
            }
            failed = true;
        }
        if (restart)
            continue;
        if (!retried)
            break;

        // Step 3: take the unusable variants out, unless jobs may still use them.
        for (const Program* program : programs) {
            if (program != nullptr)
                MergeUnsupportedVariants(*program);
        }
        if (!HasUnsupportedVariants()) {
            requeue = true;
            fallback = failed || unsupported;
            break;
        }
        if (passState.jobifiedRendering) {
            WarningString("ShaderProgram is unsupported, but because jobified rendering is enabled the ShaderProgram "
                          "can not be removed.");
            requeue = true;
            fallback = failed || unsupported;
            break;
        }
        RemoveUnsupportedVariants();
        failed = failed || unsupported;
        if (retries >= kMaxSelectionRetries) {
            requeue = true;
            fallback = true;
            break;
        }
    }

    // Step 4: a fragment-only GLSL program belongs in the vertex slot.
    if (!fallback && out[kPassStageVertex] == nullptr && out[kPassStageFragment] != nullptr) {
        const GpuProgram* fragment = out[kPassStageFragment]->GetGpuProgram();
        fallback = fragment != nullptr && fragment->GetKind() == kGlslProgramKind;
    }
    if (!fallback)
        return;

    // Step 5: the first pass of the error shader's active subshader draws instead.
    const Pass* errorPass = nullptr;
    if (const RuntimeShader* errorShader = GetDefaultRuntimeShader())
        errorPass = errorShader->GetActivePass(0);
    for (int s = 0; s < kPassStageCount; ++s) {
        Program* program = errorPass != nullptr ? errorPass->setup.programs[s] : nullptr;
        SubProgram* variant = program != nullptr ? program->GetFirstSubProgram() : nullptr;
        if (variant != nullptr)
            variant->EnsureGpuProgram();
        out[s] = variant;
    }
    if (requeue)
        ScheduleShaderForSubShaderRecheck(shader);
    else
        ScheduleShaderForErrorShader(shader);
}

// ---------------------------------------------------------------------------------------
// Pass

Pass::Pass(PassKind passKind) : kind(passKind), usedPropertyIds(kMemLabelShader) {}

Pass* Pass::Create(PassKind passKind)
{
    return VorlaNew<Pass>(kMemLabelShader, passKind);
}

void Pass::Release()
{
    if (--m_ReferenceCount == 0)
        VorlaDelete(this, kMemLabelShader);
}

void Pass::ParseLightModeAndFlags()
{
    int32_t mode = kLightModeAlways;
    const auto it = tags.find(kTagLightMode);
    if (it != tags.end()) {
        const EngineString value = GetShaderTagName(it->second);
        int32_t found = -1;
        for (int32_t i = 0; i < kLightModeCount && found < 0; ++i) {
            if (EqualsIgnoringCase(value.c_str(), kLightModeNames[i]))
                found = i;
        }
        if (found < 0)
            ErrorString(EngineString::Concat("Invalid lightMode: ", value).c_str());
        else
            mode = found;
    }
    int32_t passFlags = 0;
    if (TagValueContains(tags, kTagRequireOptions, "SOFTVEGETATION"))
        passFlags |= kPassFlagSoftVegetation;
    if (TagValueContains(tags, kTagPassFlags, "ONLYDIRECTIONAL"))
        passFlags |= kPassFlagOnlyDirectional;
    setup.lightMode = mode;
    flags = passFlags;
}

bool Pass::IsSupported() const
{
    if (kind == kPassReserved)
        return false;
    if (kind == kPassGrab) {
        const GraphicsCaps& caps = GetGraphicsCapabilities();
        return caps.hasRenderTextures && caps.maxRenderTargets > 0;
    }
    if (setup.programs[kPassStageVertex] == nullptr) {
        PrintfConsole("WARNING: Shader ");
        PrintfConsole("Unsupported: '%s' - Pass '%s' has no vertex shader\n", GetCurrentShaderName().c_str(),
                      name.c_str());
        return false;
    }
    if (setup.programs[kPassStageFragment] == nullptr) {
        PrintfConsole("WARNING: Shader ");
        PrintfConsole("Unsupported: '%s' - Pass '%s' has no fragment shader\n", GetCurrentShaderName().c_str(),
                      name.c_str());
        return false;
    }
    return setup.IsBlendSupported();
}

const ChannelAssigns* Pass::ApplyPass(uint32_t stateHash, const ShaderPropertySheet* materialSheet,
                                      const ShaderPassState& passState, const Object* shader, int /*passIndex*/,
                                      void* preparedGrabs, SubProgram** outSubPrograms)
{
    GetGfxDevice().AddSetPassCallStat();
    if (kind == kPassNormal)
        return ApplyNormalPass(stateHash, materialSheet, passState, shader, outSubPrograms);
    // A grab copies the target into its texture (or, prepared for jobs, from its record).
    if (kind == kPassGrab) {
        if (preparedGrabs != nullptr)
            ApplyPreparedGrabPass(*this, passState, *static_cast<PreparedGrabMap*>(preparedGrabs));
        else
            ApplyGrabPass(*this, passState);
    }
    ClearOutputs(outSubPrograms);
    return nullptr;
}

const ChannelAssigns* Pass::ApplyNormalPass(uint32_t stateHash, const ShaderPropertySheet* materialSheet,
                                            const ShaderPassState& passState, const Object* shader,
                                            SubProgram** outSubPrograms)
{
    SubProgram* subPrograms[kPassStageCount];
    setup.SelectSubPrograms(shader, this, subPrograms, passState);
    if (outSubPrograms != nullptr)
        std::copy(subPrograms, subPrograms + kPassStageCount, outSubPrograms);

    GfxDevice& device = GetGfxDevice();
    const ShaderPropertySheet* globalSheet = &passState.properties;
    GpuProgram* gpuPrograms[kShaderStageCount] = {};
    GfxStageParameters parameters[kShaderStageCount];
    const uint8_t* values[kShaderStageCount] = {};
    size_t offsets[kShaderStageCount] = {};
    bool present[kShaderStageCount] = {};
    dynamic_array<uint8_t> buffer(kMemLabelTempAlloc);
    for (int s = kPassStageVertex; s < kPassStageCount; ++s) {
        const SubProgram* variant = subPrograms[s];
        if (variant == nullptr)
            continue;
        const ShaderStage stage = kDeviceStage[s];
        gpuPrograms[stage] = variant->GetGpuProgram();
        parameters[stage].parameters = variant->GetParameters();
        offsets[stage] = buffer.size();
        present[stage] = true;
        variant->GetParameters()->PrepareValues(materialSheet, globalSheet, &device.GetBuiltinParamValues(), buffer);
    }
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        values[stage] = present[stage] ? buffer.data() + offsets[stage] : nullptr;
    GfxThreadableDevice* threadable = device.IsThreadable() ? dynamic_cast<GfxThreadableDevice*>(&device) : nullptr;
    if (threadable != nullptr)
        threadable->SetShadersThreadable(gpuPrograms, parameters, values);
    else
        device.SetShadersMainThread(gpuPrograms, parameters, values);

    DeviceStateSet transient{0, nullptr, nullptr, nullptr, nullptr};
    const DeviceStateSet* states = nullptr;
    if (setup.resolvePerDraw || setup.stateSets.empty()) {
        setup.BuildDeviceStates(device, materialSheet, globalSheet, transient);
        states = &transient;
    } else {
        states = &setup.stateSets[0];
        for (const DeviceStateSet& set : setup.stateSets) {
            if (static_cast<uint32_t>(set.key) == stateHash) {
                states = &set;
                break;
            }
        }
    }
    device.SetBlendState(states->blend);
    device.SetDepthState(states->depth);
    device.SetRasterState(states->raster);
    const float reference = setup.stencilRef.IsConstant()
                                ? setup.stencilRef.value
                                : FindFloatProperty(materialSheet, globalSheet, setup.stencilRef.propertyId);
    const int32_t stencilRef = TruncateStateValue(reference);
    if (passState.applyStencilState)
        device.SetStencilState(states->stencil, stencilRef);
    else
        device.SetStencilRefOnly(stencilRef);
    const ChannelAssigns* channels =
        subPrograms[kPassStageVertex] != nullptr ? &subPrograms[kPassStageVertex]->GetChannels() : nullptr;
    device.SetAppliedChannels(channels);
    return channels;
}

// ---------------------------------------------------------------------------------------
// Hashes

uint32_t ComputeStateHash(const dynamic_array<int32_t>& statePropertyIds, const ShaderPropertySheet* materialSheet,
                          const ShaderPropertySheet* globalSheet)
{
    const size_t count = statePropertyIds.size();
    if (count == 0)
        return 0;
    // Up to 1999 bytes on the stack, more on the temporary label.
    const size_t kStackWords = 1999 / sizeof(uint32_t);
    uint32_t stackWords[kStackWords];
    dynamic_array<uint32_t> heapWords(kMemLabelTempAlloc);
    uint32_t* words = stackWords;
    if (count > kStackWords) {
        heapWords.resize_uninitialized(count);
        words = heapWords.data();
    }
    for (size_t i = 0; i < count; ++i) {
        const float value = FindFloatProperty(materialSheet, globalSheet, statePropertyIds[i]);
        std::memcpy(&words[i], &value, sizeof(uint32_t));
    }
    return MurmurHash2A(words, count * sizeof(uint32_t), kStateHashSeed);
}

uint32_t ComputePassValuesHash(const Pass& pass, const ShaderKeywordSet& keywords,
                               const ShaderPropertySheet* materialSheet, const ShaderPassState& passState,
                               const Object* shader)
{
    dynamic_array<uint8_t> buffer(kMemLabelTempAlloc);
    const Pass* passPointer = &pass;
    buffer.resize_uninitialized(sizeof(passPointer) + sizeof(keywords.words));
    std::memcpy(buffer.data(), &passPointer, sizeof(passPointer));
    std::memcpy(buffer.data() + sizeof(passPointer), keywords.words, sizeof(keywords.words));
    const BuiltinShaderParamValues* builtins = IsGfxDevicePresent() ? &GetGfxDevice().GetBuiltinParamValues() : nullptr;
    for (Program* program : pass.setup.programs) {
        if (program == nullptr)
            continue;
        int32_t status = kSubProgramOk;
        const SubProgram* variant = program->GetSubProgram(shader, &pass, keywords, nullptr, status);
        if (variant != nullptr)
            variant->GetParameters()->PrepareValues(materialSheet, &passState.properties, builtins, buffer);
    }
    return MurmurHash2A(buffer.data(), buffer.size(), kStateHashSeed);
}
} // namespace ShaderDesc
