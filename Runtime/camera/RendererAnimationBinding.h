// The animation bindings of renderers: a material slot (object-reference curves on
// "m_Materials.Array.data[N]"), single values of the per-renderer material properties
// (float curves on "material.<name>" with an optional one-letter component), and
// "m_ReceiveShadows". They register with the animation module at Renderer class
// initialisation.
#pragma once

#include <cstdint>

#include "Runtime/animation/AnimationBinding.h"
#include "Runtime/foundation/math/Vector4.h"

// Binding kinds registered for the Renderer class.
constexpr int32_t kRendererMaterialSlotBindingKind = 21;
constexpr int32_t kRendererMaterialValueBindingKind = 22;
constexpr int32_t kRendererPropertyBindingKind = 26;
// Type codes of the runtime attributes.
constexpr int32_t kMaterialClassTypeCode = 21;
constexpr int32_t kGenericFloatTypeCode = 100001;
constexpr int32_t kMaterialValueTypeCode = 100002;

// Attribute of a material value: bits 0-27 the property key, 28-29 the component, 30-31 the kind.
enum RendererMaterialValueKind : uint32_t
{
    kMaterialValueVector = 0,
    kMaterialValueColor = 1,
    kMaterialValueFloat = 2,
};
constexpr uint32_t kMaterialValueKeyMask = 0x0FFFFFFFu;

class RendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const override;
    int32_t GetPPtrValue(const BoundCurve& bound) const override;
    bool GenerateBinding(std::string_view path, bool isPPtrCurve, uint32_t& outAttribute) const override;
    int32_t GetRuntimeAttribute(uint32_t attribute, uint32_t& outValue) const override;
};

class RendererMaterialAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(std::string_view path, bool isPPtrCurve, uint32_t& outAttribute) const override;
    int32_t GetRuntimeAttribute(uint32_t attribute, uint32_t& outValue) const override;
};

// How the material-value binding reads a material's own values: filled by the materials
// when they exist. Each resolves the material of the id (loading it if needed) and gives
// false when it has no such property.
struct MaterialPropertyReadHooks
{
    bool (*getVector)(int32_t materialID, int32_t propertyID, Vector4f& out);
    bool (*getFloat)(int32_t materialID, int32_t propertyID, float& out);
};
MaterialPropertyReadHooks& GetMaterialPropertyReadHooks();

// Called by Renderer::InitializeClass and Renderer::CleanupClass; registration happens only
// with the animation module present, and twice registers once.
void RegisterRendererAnimationBindings();
void UnregisterRendererAnimationBindings();
