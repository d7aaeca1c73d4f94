// A pass of a subshader: the GPU programs of its stages, its fixed-function render state
// (constants or material properties), LightMode, flags and tags, and the device state
// objects made for each material state hash. ApplyPass is what every material draw and
// render loop calls before drawing.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/shaders/ShaderTags.h"
#include "Runtime/shaders/StateValue.h"
#include "Runtime/shaders/runtime/ShaderProgram.h"
#include "Runtime/shaders/runtime/VariantLock.h"

class GfxDevice;
class Object;
class ShaderPassState;
class ShaderPropertySheet;

namespace ShaderDesc {
enum PassKind : int32_t
{
    kPassNormal = 0,
    kPassReserved = 1,
    kPassGrab = 2
};

enum PassFlags : int32_t
{
    kPassFlagSoftVegetation = 1 << 0,
    kPassFlagOnlyDirectional = 1 << 1
};

enum CompareFunction : int32_t
{
    kFuncDisabled = 0,
    kFuncNever,
    kFuncLess,
    kFuncEqual,
    kFuncLessEqual,
    kFuncGreater,
    kFuncNotEqual,
    kFuncGreaterEqual,
    kFuncAlways,
    kFuncCount
};

enum BlendFactor : int32_t
{
    kBlendZero = 0,
    kBlendOne,
    kBlendDstColor,
    kBlendSrcColor,
    kBlendOneMinusDstColor,
    kBlendSrcAlpha,
    kBlendOneMinusSrcColor,
    kBlendDstAlpha,
    kBlendOneMinusDstAlpha,
    kBlendSrcAlphaSaturate,
    kBlendOneMinusSrcAlpha
};

// 0 Add, 1 Subtract, 2 ReverseSubtract, 3 Min, 4 Max, 5-20 logical operations, 21-35 the
// advanced equations (Multiply ... HSLLuminosity).
enum BlendOp : int32_t
{
    kBlendOpAdd = 0,
    kBlendOpSub,
    kBlendOpRevSub,
    kBlendOpMin,
    kBlendOpMax,
    kBlendOpLogicalFirst = 5,
    kBlendOpLogicalLast = 20,
    kBlendOpAdvancedFirst = 21,
    kBlendOpAdvancedLast = 35
};

enum StencilOp : int32_t
{
    kStencilOpKeep = 0,
    kStencilOpZero,
    kStencilOpReplace,
    kStencilOpIncrSat,
    kStencilOpDecrSat,
    kStencilOpInvert,
    kStencilOpIncrWrap,
    kStencilOpDecrWrap
};

enum CullMode : int32_t
{
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2
};

// LightMode indices, in the order of their names ("ALWAYS" ... "MOTIONVECTORS").
enum LightMode : int32_t
{
    kLightModeAlways = 0,
    kLightModeVertex,
    kLightModeVertexLM,
    kLightModeVertexLMRGBM,
    kLightModeForwardBase,
    kLightModeForwardAdd,
    kLightModePrepassBase,
    kLightModePrepassFinal,
    kLightModeShadowCaster,
    kLightModeShadowCollector,
    kLightModeDeferred,
    kLightModeMeta,
    kLightModeMotionVectors,
    kLightModeCount
};

// Render paths 0-5; 6 none.
enum RenderPath : int32_t
{
    kRenderPathVertex = 0,
    kRenderPathVertexLightmapped = 1,
    kRenderPathForward = 2,
    kRenderPathPrepass = 3,
    kRenderPathDeferred = 4,
    kRenderPathMotionVectors = 5,
    kRenderPathNone = 6,
    kRenderPathCount = 6
};
RenderPath GetRenderPath(int32_t lightMode);
bool LightModeHasRenderPath(int32_t lightMode);

// Pass stages: slot 0 is never filled.
enum PassStage : int32_t
{
    kPassStageVertex = 1,
    kPassStageFragment = 2,
    kPassStageGeometry = 3,
    kPassStageHull = 4,
    kPassStageDomain = 5,
    kPassStageCount = 6
};

struct DeviceStateSet
{
    int32_t key;
    const DeviceBlendState* blend;
    const DeviceDepthState* depth;
    const DeviceRasterState* raster;
    const DeviceStencilState* stencil;
};

// Indices of the render-state values.
enum BlendValue
{
    kBlendValueSrc = 0,
    kBlendValueDst,
    kBlendValueSrcAlpha,
    kBlendValueDstAlpha,
    kBlendValueOp,
    kBlendValueOpAlpha,
    kBlendValueWriteMask,
    kBlendValueAlphaToMask,
    kBlendValueCount
};
enum DepthValue
{
    kDepthValueWrite = 0,
    kDepthValueFunc,
    kDepthValueCount
};
enum RasterValue
{
    kRasterValueCull = 0,
    kRasterValueBias,
    kRasterValueSlopeBias,
    kRasterValueCount
};
// Read mask, write mask, then three sets of (function, pass, fail, depth-fail): general,
// front face, back face.
enum StencilValue
{
    kStencilValueReadMask = 0,
    kStencilValueWriteMask,
    kStencilValueGeneral = 2,
    kStencilValueFront = 6,
    kStencilValueBack = 10,
    kStencilValueCount = 14
};

// A value truncated toward zero with NaN as 0 and saturation at the int32 range.
int32_t TruncateStateValue(float value);

class PassSetup
{
public:
    PassSetup();
    ~PassSetup();
    PassSetup(const PassSetup&) = delete;
    PassSetup& operator=(const PassSetup&) = delete;

    // A null program is ignored; an invalid one marks the pass unsupported.
    void SetProgram(int stage, Program* program);
    Program* GetProgram(int stage) const { return programs[stage]; }
    void CollectPropertyBindings(const ShaderPropertySheet* referenceSheet, dynamic_array<int32_t>& shaderIds);
    bool CreateStateSet(int32_t key, const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* globalSheet);
    void BuildDeviceStates(GfxDevice& device, const ShaderPropertySheet* materialSheet,
                           const ShaderPropertySheet* globalSheet, DeviceStateSet& out) const;
    // The descriptions the values resolve to (no device objects).
    void ResolveBlendState(const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* globalSheet,
                           GfxBlendState& out) const;
    void ResolveDepthState(const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* globalSheet,
                           GfxDepthState& out) const;
    void ResolveRasterState(const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* globalSheet,
                            GfxRasterState& out) const;
    void ResolveStencilState(const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* globalSheet,
                             int32_t cullMode, GfxStencilState& out) const;
    bool IsBlendSupported() const;

    // Chooses the variant of every stage for the pass state's keywords (falling back to the
    // error shader's programs when nothing usable is left).
    void SelectSubPrograms(const Object* shader, const class Pass* pass, SubProgram* out[kPassStageCount],
                           const ShaderPassState& passState);
    void MergeUnsupportedVariants(const Program& program);
    bool HasUnsupportedVariants() const;
    void RemoveUnsupportedVariants();
    // A copy of the list of keyword sets found unusable for this pass.
    KeywordSetList GetUnsupportedVariants() const;

    dynamic_array<DeviceStateSet> stateSets;
    StateValue stencilRef;
    Program* programs[kPassStageCount];
    bool unsupported = false;
    dynamic_array<int32_t> boundPropertyIds;
    bool resolvePerDraw = false;
    StateValue blend[kBlendValueCount];
    StateValue depth[kDepthValueCount];
    StateValue raster[kRasterValueCount];
    StateValue stencil[kStencilValueCount];
    int32_t lightMode = 0;
    int32_t converterIndex = -1;

private:
    float Resolve(const StateValue& value, const ShaderPropertySheet* materialSheet,
                  const ShaderPropertySheet* globalSheet) const;
    bool HasUnsupportedVariantsLocked() const;

    KeywordSetList m_UnsupportedVariants;
    VariantLock m_VariantLock;
};

class Pass
{
public:
    explicit Pass(PassKind kind = kPassNormal);
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    // Made under the shader label with one reference; Release frees it at 0. Main thread.
    static Pass* Create(PassKind kind = kPassNormal);
    void Retain() { ++m_ReferenceCount; }
    void Release();
    int32_t GetReferenceCount() const { return m_ReferenceCount; }

    // Applies the pass; returns the vertex variant's channel bindings or null. `outSubPrograms`
    // (may be null) receives the six chosen variants, all null for grab passes.
    const ChannelAssigns* ApplyPass(uint32_t stateHash, const ShaderPropertySheet* materialSheet,
                                    const ShaderPassState& passState, const Object* shader, int passIndex,
                                    void* preparedGrabs, SubProgram** outSubPrograms);
    void ParseLightModeAndFlags();
    bool IsSupported() const;

    PassSetup setup;
    EngineString name;
    PassKind kind;
    int32_t flags = 0;
    TagMap tags;
    int32_t grabTextureName = -1;
    dynamic_array<int32_t> usedPropertyIds;

    // Use Release; public for the labelled allocator.
    ~Pass() = default;

private:
    const ChannelAssigns* ApplyNormalPass(uint32_t stateHash, const ShaderPropertySheet* materialSheet,
                                          const ShaderPassState& passState, const Object* shader,
                                          SubProgram** outSubPrograms);

    int32_t m_ReferenceCount = 1;
};

// The material's state hash: MurmurHash2A of the first word of each listed property's float
// value (material sheet, then global); 0 without ids.
uint32_t ComputeStateHash(const dynamic_array<int32_t>& statePropertyIds, const ShaderPropertySheet* materialSheet,
                          const ShaderPropertySheet* globalSheet);
// The material's shadow-caster key: the pass, the keywords and the parameter values of the
// variants chosen for them.
uint32_t ComputePassValuesHash(const Pass& pass, const ShaderKeywordSet& keywords,
                               const ShaderPropertySheet* materialSheet, const ShaderPassState& passState,
                               const Object* shader);
} // namespace ShaderDesc
