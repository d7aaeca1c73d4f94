#include "Runtime/camera/RendererAnimationBinding.h"

#include <string>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/animation/AnimationInterface.h"
#include "Runtime/animation/GenericPropertyBinding.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {

constexpr std::string_view kMaterialSlotPrefix = "m_Materials.Array.data[";
constexpr std::string_view kMaterialValuePrefix = "material.";

RendererAnimationBinding* gSlotBinding = nullptr;
RendererMaterialAnimationBinding* gValueBinding = nullptr;
GenericPropertyBinding* gPropertyBinding = nullptr;
IAnimation* gRegisteredWith = nullptr;

Renderer* TargetRenderer(const BoundCurve& bound)
{
    return static_cast<Renderer*>(static_cast<Component*>(bound.targetObject));
}

// The decimal number at the start of the text, as a C conversion reads it (0 without digits).
int64_t ReadDecimal(std::string_view text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < (int64_t(1) << 40))
            value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

// The key of a property name, registered as a property name on the way.
uint32_t PropertyKey(std::string_view name)
{
    const std::string text(name);
    FastPropertyName property;
    property.InitTransient(text.c_str());
    return ComputePropertyNameCRC(text.c_str()) & kMaterialValueKeyMask;
}

uint32_t KindOf(uint32_t attribute)
{
    return attribute >> 30;
}

int ComponentOf(uint32_t attribute)
{
    return static_cast<int>((attribute >> 28) & 3u);
}

// The property id of a runtime attribute; -1 when no name had the key.
int32_t PropertyIDOf(uint32_t attribute)
{
    const uint32_t id = attribute & kMaterialValueKeyMask;
    return id == kMaterialValueKeyMask ? -1 : static_cast<int32_t>(id);
}

float GetReceiveShadows(Object& target)
{
    return static_cast<Renderer&>(static_cast<Component&>(target)).GetReceiveShadows() ? 1.0f : 0.0f;
}

void SetReceiveShadows(Object& target, float value)
{
    static_cast<Renderer&>(static_cast<Component&>(target)).SetReceiveShadows(value > 0.001f || value < -0.001f);
}

} // namespace

MaterialPropertyReadHooks& GetMaterialPropertyReadHooks()
{
    static MaterialPropertyReadHooks hooks = {};
    return hooks;
}

void RendererAnimationBinding::SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const
{
    Renderer* renderer = TargetRenderer(bound);
    if (renderer != nullptr && bound.attribute < static_cast<uint32_t>(renderer->GetMaterialCount()))
        renderer->SetMaterial(static_cast<int32_t>(bound.attribute), instanceID);
}

int32_t RendererAnimationBinding::GetPPtrValue(const BoundCurve& bound) const
{
    const Renderer* renderer = TargetRenderer(bound);
    if (renderer == nullptr || bound.attribute >= static_cast<uint32_t>(renderer->GetMaterialCount()))
        return 0;
    return renderer->GetMaterial(static_cast<int32_t>(bound.attribute));
}

bool RendererAnimationBinding::GenerateBinding(std::string_view path, bool isPPtrCurve, uint32_t& outAttribute) const
{
    const size_t open = path.find('[');
    if (open == std::string_view::npos || path.find(']') == std::string_view::npos)
        return false;
    if (!path.starts_with(kMaterialSlotPrefix))
        return false;
    const int64_t slot = ReadDecimal(path.substr(open + 1));
    if (slot == -1 || !isPPtrCurve)
        return false;
    outAttribute = static_cast<uint32_t>(slot);
    return true;
}

int32_t RendererAnimationBinding::GetRuntimeAttribute(uint32_t attribute, uint32_t& outValue) const
{
    outValue = attribute;
    return kMaterialClassTypeCode;
}

bool RendererMaterialAnimationBinding::GenerateBinding(std::string_view path, bool isPPtrCurve,
                                                       uint32_t& outAttribute) const
{
    if (isPPtrCurve || !path.starts_with(kMaterialValuePrefix))
        return false;
    const std::string_view name = path.substr(kMaterialValuePrefix.size());
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
        outAttribute = PropertyKey(name) | (kMaterialValueFloat << 30);
        return true;
    }
    const uint32_t key = PropertyKey(name.substr(0, dot));
    if (name.size() != dot + 2)
        return false;
    static constexpr std::string_view kColor = "rgba", kVector = "xyzw";
    const char letter = name[dot + 1];
    uint32_t kind;
    size_t component = kColor.find(letter);
    if (component != std::string_view::npos) {
        kind = kMaterialValueColor;
    } else if ((component = kVector.find(letter)) != std::string_view::npos) {
        kind = kMaterialValueVector;
    } else {
        return false;
    }
    outAttribute = key | (static_cast<uint32_t>(component) << 28) | (kind << 30);
    return true;
}

int32_t RendererMaterialAnimationBinding::GetRuntimeAttribute(uint32_t attribute, uint32_t& outValue) const
{
    const int32_t id = FindPropertyIdByNameCRC(attribute & kMaterialValueKeyMask);
    const uint32_t key = id == -1 ? kMaterialValueKeyMask : static_cast<uint32_t>(id) & kMaterialValueKeyMask;
    outValue = (attribute & ~kMaterialValueKeyMask) | key;
    return kMaterialValueTypeCode;
}

float RendererMaterialAnimationBinding::GetFloatValue(const BoundCurve& bound) const
{
    const Renderer* renderer = TargetRenderer(bound);
    const uint32_t kind = KindOf(bound.attribute);
    const int32_t id = PropertyIDOf(bound.attribute);
    if (renderer == nullptr || id == -1 || kind > kMaterialValueFloat)
        return 0.0f;
    const int component = ComponentOf(bound.attribute);
    const bool isFloat = kind == kMaterialValueFloat;
    if (const ShaderPropertySheet* sheet = renderer->GetCustomProperties()) {
        const int32_t entry = sheet->FindEntry(isFloat ? kShaderPropFloat : kShaderPropVector, id);
        if (entry >= 0)
            return isFloat ? sheet->GetFloatValue(entry) : sheet->GetVectorValue(entry)[component];
    }
    const MaterialPropertyReadHooks& hooks = GetMaterialPropertyReadHooks();
    for (int32_t slot = 0; slot < renderer->GetMaterialCount(); ++slot) {
        const int32_t material = renderer->GetMaterial(slot);
        if (isFloat) {
            float value = 0.0f;
            if (hooks.getFloat != nullptr && hooks.getFloat(material, id, value))
                return value;
        } else {
            Vector4f value(0.0f, 0.0f, 0.0f, 0.0f);
            if (hooks.getVector != nullptr && hooks.getVector(material, id, value))
                return value[component];
        }
    }
    return 0.0f;
}

void RendererMaterialAnimationBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    Renderer* renderer = TargetRenderer(bound);
    const uint32_t kind = KindOf(bound.attribute);
    const int32_t id = PropertyIDOf(bound.attribute);
    if (renderer == nullptr || id == -1 || kind > kMaterialValueFloat)
        return;
    // Animated values live in the renderer's own sheet, never in the shared material. No
    // realtime global illumination exists here, so "_EmissionColor" updates nothing more.
    ShaderPropertySheet& sheet = renderer->GetOrCreateCustomProperties();
    if (kind == kMaterialValueFloat)
        sheet.SetFloat(id, 0, value);
    else
        sheet.SetVectorComponent(id, ComponentOf(bound.attribute), Vector4f(0.0f, 0.0f, 0.0f, 0.0f),
                                 kind == kMaterialValueColor ? kShaderPropFlagColor : 0u, value);
    sheet.ComputeHash();
}

void RegisterRendererAnimationBindings()
{
    IAnimation* animation = GetAnimationInterface();
    if (animation == nullptr || gRegisteredWith != nullptr)
        return;
    gSlotBinding = VorlaNew<RendererAnimationBinding>(kMemLabelAnimation);
    gValueBinding = VorlaNew<RendererMaterialAnimationBinding>(kMemLabelAnimation);
    gPropertyBinding = VorlaNew<GenericPropertyBinding>(kMemLabelAnimation);
    gPropertyBinding->Register("m_ReceiveShadows", kGenericFloatTypeCode, &GetReceiveShadows, &SetReceiveShadows);
    animation->RegisterBinding(Renderer::kClassID, kRendererMaterialSlotBindingKind, gSlotBinding);
    animation->RegisterBinding(Renderer::kClassID, kRendererMaterialValueBindingKind, gValueBinding);
    animation->RegisterBinding(Renderer::kClassID, kRendererPropertyBindingKind, gPropertyBinding);
    gRegisteredWith = animation;
}

void UnregisterRendererAnimationBindings()
{
    if (gRegisteredWith == nullptr)
        return;
    gRegisteredWith->UnregisterBinding(Renderer::kClassID, kRendererMaterialSlotBindingKind);
    gRegisteredWith->UnregisterBinding(Renderer::kClassID, kRendererMaterialValueBindingKind);
    gRegisteredWith->UnregisterBinding(Renderer::kClassID, kRendererPropertyBindingKind);
    gRegisteredWith = nullptr;
    VorlaDelete(gSlotBinding, kMemLabelAnimation);
    VorlaDelete(gValueBinding, kMemLabelAnimation);
    VorlaDelete(gPropertyBinding, kMemLabelAnimation);
    gSlotBinding = nullptr;
    gValueBinding = nullptr;
    gPropertyBinding = nullptr;
}
