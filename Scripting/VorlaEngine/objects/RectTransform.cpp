#include "Scripting/VorlaEngine/objects/RectTransform.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine {

namespace {
typedef void (*Vector2Call)(RectTransform*, Vector2*);
}

void RectTransform::INTERNAL_get_anchoredPosition(Vector2& value)
{
    TARNIC_ICALL(Vector2Call, "VorlaEngine.RectTransform::INTERNAL_get_anchoredPosition(VorlaEngine.Vector2&)")
    (this, &value);
}

void RectTransform::INTERNAL_set_anchoredPosition(Vector2& value)
{
    TARNIC_ICALL(Vector2Call, "VorlaEngine.RectTransform::INTERNAL_set_anchoredPosition(VorlaEngine.Vector2&)")
    (this, &value);
}

void RectTransform::INTERNAL_get_sizeDelta(Vector2& value)
{
    TARNIC_ICALL(Vector2Call, "VorlaEngine.RectTransform::INTERNAL_get_sizeDelta(VorlaEngine.Vector2&)")(this, &value);
}

void RectTransform::INTERNAL_set_sizeDelta(Vector2& value)
{
    TARNIC_ICALL(Vector2Call, "VorlaEngine.RectTransform::INTERNAL_set_sizeDelta(VorlaEngine.Vector2&)")(this, &value);
}

} // namespace VorlaEngine

using VorlaEngine::RectTransform;

TARNIC_DEFINE_CLASS(VorlaEngine::RectTransform, "VorlaEngine", "RectTransform", [](TarnicClassBuilder& b) {
    b.MethodWithoutCode("SendReapplyDrivenProperties", 1, kTarnicMethodStatic);
    TARNIC_METHOD(b, RectTransform, get_anchoredPosition);
    TARNIC_METHOD(b, RectTransform, set_anchoredPosition);
    TARNIC_METHOD(b, RectTransform, get_sizeDelta);
    TARNIC_METHOD(b, RectTransform, set_sizeDelta);
    TARNIC_METHOD(b, RectTransform, INTERNAL_get_anchoredPosition);
    TARNIC_METHOD(b, RectTransform, INTERNAL_set_anchoredPosition);
    TARNIC_METHOD(b, RectTransform, INTERNAL_get_sizeDelta);
    TARNIC_METHOD(b, RectTransform, INTERNAL_set_sizeDelta);
})
