#include "Scripting/VorlaEngine/objects/RectTransform.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Scripting/VorlaEngine/debug/Debug.h"

namespace VorlaEngine {

namespace {
typedef void (*Vector2Call)(RectTransform*, Vector2*);

const char kLocalCornersTooShort[] = "GetLocalCorners needs an array of at least 4 elements; nothing was written.";
const char kWorldCornersTooShort[] = "GetWorldCorners needs an array of at least 4 elements; nothing was written.";

bool HasFourCorners(const Ref<Array<Vector3>>& corners, const char* error)
{
    if (!corners || corners->get_Length() < 4) {
        Debug::LogError(tarnic_string_new(error));
        return false;
    }
    return true;
}
} // namespace

#define VORLA_RECT_TRANSFORM_CALLS(name)                                                                               \
    void RectTransform::INTERNAL_get_##name(Vector2& value)                                                            \
    {                                                                                                                  \
        TARNIC_ICALL(Vector2Call, "VorlaEngine.RectTransform::INTERNAL_get_" #name "(VorlaEngine.Vector2&)")           \
        (this, &value);                                                                                                \
    }                                                                                                                  \
    void RectTransform::INTERNAL_set_##name(Vector2& value)                                                            \
    {                                                                                                                  \
        TARNIC_ICALL(Vector2Call, "VorlaEngine.RectTransform::INTERNAL_set_" #name "(VorlaEngine.Vector2&)")           \
        (this, &value);                                                                                                \
    }

VORLA_RECT_TRANSFORM_CALLS(anchorMin)
VORLA_RECT_TRANSFORM_CALLS(anchorMax)
VORLA_RECT_TRANSFORM_CALLS(anchoredPosition)
VORLA_RECT_TRANSFORM_CALLS(sizeDelta)
VORLA_RECT_TRANSFORM_CALLS(pivot)
#undef VORLA_RECT_TRANSFORM_CALLS

void RectTransform::INTERNAL_get_rect(Rect& value)
{
    typedef void (*Native)(RectTransform*, Rect*);
    TARNIC_ICALL(Native, "VorlaEngine.RectTransform::INTERNAL_get_rect(VorlaEngine.Rect&)")(this, &value);
}

RectTransform::Statics& RectTransform::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

Vector3 RectTransform::get_anchoredPosition3D()
{
    const Vector2 anchored = get_anchoredPosition();
    return Vector3(anchored.x, anchored.y, get_localPosition().z);
}

void RectTransform::set_anchoredPosition3D(Vector3 value)
{
    // The engine recomputes the local position from the anchored one; z is ours.
    set_anchoredPosition(Vector2(value.x, value.y));
    const Vector3 local = get_localPosition();
    set_localPosition(Vector3(local.x, local.y, value.z));
}

void RectTransform::set_offsetMin(Vector2 value)
{
    const Vector2 pivot = get_pivot();
    const Vector2 size = get_sizeDelta();
    const Vector2 offset = get_anchoredPosition() - Vector2::Scale(size, pivot);
    const Vector2 change = value - offset;
    set_sizeDelta(size - change);
    set_anchoredPosition(get_anchoredPosition() + Vector2::Scale(change, Vector2::get_one() - pivot));
}

void RectTransform::set_offsetMax(Vector2 value)
{
    const Vector2 pivot = get_pivot();
    const Vector2 size = get_sizeDelta();
    const Vector2 offset = get_anchoredPosition() + Vector2::Scale(size, Vector2::get_one() - pivot);
    const Vector2 change = value - offset;
    set_sizeDelta(size + change);
    set_anchoredPosition(get_anchoredPosition() + Vector2::Scale(change, pivot));
}

void RectTransform::GetLocalCorners(Ref<Array<Vector3>> corners)
{
    if (!HasFourCorners(corners, kLocalCornersTooShort))
        return;
    const Rect r = get_rect();
    Array<Vector3>& out = *corners;
    out[0] = Vector3(r.x, r.y, 0.0f);
    out[1] = Vector3(r.x, r.y + r.height, 0.0f);
    out[2] = Vector3(r.x + r.width, r.y + r.height, 0.0f);
    out[3] = Vector3(r.x + r.width, r.y, 0.0f);
}

void RectTransform::GetWorldCorners(Ref<Array<Vector3>> corners)
{
    if (!HasFourCorners(corners, kWorldCornersTooShort))
        return;
    GetLocalCorners(corners);
    Array<Vector3>& out = *corners;
    for (int32_t i = 0; i < 4; ++i)
        out[i] = TransformPoint(out[i]);
}

Vector2 RectTransform::GetParentSize()
{
    Ref<Transform> parent = get_parent();
    if (!Object::op_Implicit(parent) || parent->GetClass() != StaticClass())
        return Vector2::get_zero();
    return static_cast<RectTransform*>(parent.Get())->get_rect().get_size();
}

void RectTransform::SetInsetAndSizeFromParentEdge(int32_t edge, float inset, float size)
{
    const int32_t axis = (edge == 2 || edge == 3) ? 1 : 0;
    const bool fromEnd = edge == 1 || edge == 2;
    const float end = fromEnd ? 1.0f : 0.0f;

    Vector2 anchor = get_anchorMin();
    anchor.set_Item(axis, end);
    set_anchorMin(anchor);
    anchor = get_anchorMax();
    anchor.set_Item(axis, end);
    set_anchorMax(anchor);
    Vector2 sizeDelta = get_sizeDelta();
    sizeDelta.set_Item(axis, size);
    set_sizeDelta(sizeDelta);

    const float pivot = get_pivot().get_Item(axis);
    Vector2 anchored = get_anchoredPosition();
    anchored.set_Item(axis, fromEnd ? -inset - (1.0f - pivot) * size : inset + size * pivot);
    set_anchoredPosition(anchored);
}

void RectTransform::SetSizeWithCurrentAnchors(int32_t axis, float size)
{
    const float parentSize = GetParentSize().get_Item(axis);
    const float anchorSpan = get_anchorMax().get_Item(axis) - get_anchorMin().get_Item(axis);
    Vector2 sizeDelta = get_sizeDelta();
    sizeDelta.set_Item(axis, size - parentSize * anchorSpan);
    set_sizeDelta(sizeDelta);
}

void RectTransform::add_drivenPropertiesEvent(Ref<DrivenPropertiesHandler> handler)
{
    Statics& statics = GetStatics();
    statics.drivenPropertiesEvent =
        TarnicDelegateCombine<DrivenPropertiesHandler>(statics.drivenPropertiesEvent, handler);
}

void RectTransform::remove_drivenPropertiesEvent(Ref<DrivenPropertiesHandler> handler)
{
    Statics& statics = GetStatics();
    statics.drivenPropertiesEvent =
        TarnicDelegateRemove<DrivenPropertiesHandler>(statics.drivenPropertiesEvent, handler);
}

void RectTransform::SendReapplyDrivenProperties(Ref<RectTransform> driven)
{
    Ref<DrivenPropertiesHandler> handler = GetStatics().drivenPropertiesEvent;
    if (handler)
        handler->Invoke(driven);
}

} // namespace VorlaEngine

using VorlaEngine::RectTransform;

TARNIC_DEFINE_CLASS(VorlaEngine::RectTransform::DrivenPropertiesHandler, "VorlaEngine", "DrivenPropertiesHandler",
                    [](TarnicClassBuilder& b) {
                        TarnicDelegateMembers<RectTransform::DrivenPropertiesHandler>(b);
                        b.DeclaringClass(&RectTransform::StaticClass);
                    })
TARNIC_DEFINE_CLASS(VorlaEngine::RectTransform, "VorlaEngine", "RectTransform", [](TarnicClassBuilder& b) {
    b.Statics<RectTransform::Statics>();
    TARNIC_STATIC_FIELD(b, RectTransform::Statics, drivenPropertiesEvent, kTarnicFieldPrivate);
    TARNIC_METHOD(b, RectTransform, get_rect);
    TARNIC_METHOD(b, RectTransform, get_anchorMin);
    TARNIC_METHOD(b, RectTransform, set_anchorMin);
    TARNIC_METHOD(b, RectTransform, get_anchorMax);
    TARNIC_METHOD(b, RectTransform, set_anchorMax);
    TARNIC_METHOD(b, RectTransform, get_anchoredPosition);
    TARNIC_METHOD(b, RectTransform, set_anchoredPosition);
    TARNIC_METHOD(b, RectTransform, get_sizeDelta);
    TARNIC_METHOD(b, RectTransform, set_sizeDelta);
    TARNIC_METHOD(b, RectTransform, get_pivot);
    TARNIC_METHOD(b, RectTransform, set_pivot);
    TARNIC_METHOD(b, RectTransform, get_anchoredPosition3D);
    TARNIC_METHOD(b, RectTransform, set_anchoredPosition3D);
    TARNIC_METHOD(b, RectTransform, set_offsetMin);
    TARNIC_METHOD(b, RectTransform, set_offsetMax);
    TARNIC_METHOD(b, RectTransform, GetLocalCorners);
    TARNIC_METHOD(b, RectTransform, GetWorldCorners);
    TARNIC_METHOD(b, RectTransform, SetInsetAndSizeFromParentEdge);
    TARNIC_METHOD(b, RectTransform, SetSizeWithCurrentAnchors);
    TARNIC_METHOD(b, RectTransform, add_drivenPropertiesEvent);
    TARNIC_METHOD(b, RectTransform, remove_drivenPropertiesEvent);
    TARNIC_METHOD(b, RectTransform, SendReapplyDrivenProperties);
    TARNIC_METHOD(b, RectTransform, INTERNAL_get_rect);
    TARNIC_METHOD(b, RectTransform, INTERNAL_get_anchorMin);
    TARNIC_METHOD(b, RectTransform, INTERNAL_set_anchorMin);
    TARNIC_METHOD(b, RectTransform, INTERNAL_get_anchorMax);
    TARNIC_METHOD(b, RectTransform, INTERNAL_set_anchorMax);
    TARNIC_METHOD(b, RectTransform, INTERNAL_get_anchoredPosition);
    TARNIC_METHOD(b, RectTransform, INTERNAL_set_anchoredPosition);
    TARNIC_METHOD(b, RectTransform, INTERNAL_get_sizeDelta);
    TARNIC_METHOD(b, RectTransform, INTERNAL_set_sizeDelta);
    TARNIC_METHOD(b, RectTransform, INTERNAL_get_pivot);
    TARNIC_METHOD(b, RectTransform, INTERNAL_set_pivot);
})
