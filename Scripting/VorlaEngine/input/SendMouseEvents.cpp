#include "Scripting/VorlaEngine/input/SendMouseEvents.h"

#include <cmath>
#include <limits>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/input/Input.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/GUILayer.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace VorlaEngine {

const char* const kMouseMessageNames[kMouseMessageCount] = {
    "OnPointerPress", "OnPointerClick", "OnPointerRelease", "OnPointerDrag",
    "OnPointerEnter", "OnPointerOver",  "OnPointerExit",
};

namespace {

const int32_t kDontRequireReceiver = 1;
const int32_t kHitTests = 3;

Ref<Array<SendMouseEvents::HitInfo>> EmptyHits()
{
    return Array<SendMouseEvents::HitInfo>::New(kHitTests);
}

} // namespace

bool SendMouseEvents::HitInfo::IsValid() const
{
    return Object::op_Implicit(target) && Object::op_Implicit(camera);
}

void SendMouseEvents::HitInfo::SendMessage(const char* name) const
{
    target->SendMessage(tarnic_string_new(name), nullptr, kDontRequireReceiver);
}

bool SendMouseEvents::HitInfo::Compare(const HitInfo& a, const HitInfo& b)
{
    return Object::op_Equality(a.target, b.target) && Object::op_Equality(a.camera, b.camera);
}

SendMouseEvents::Statics& SendMouseEvents::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void SendMouseEvents::StaticConstructor()
{
    Statics& statics = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    statics.s_MouseUsed = false;
    statics.m_LastHit = EmptyHits();
    statics.m_MouseDownHit = EmptyHits();
    statics.m_CurrentHit = EmptyHits();
}

void SendMouseEvents::SetMouseMoved()
{
    GetStatics().s_MouseUsed = true;
}

void SendMouseEvents::DoSendMouseEvents(int32_t skipRTCameras)
{
    Statics& statics = GetStatics();
    const Vector3 mouse = Input::get_mousePosition();
    const int32_t count = Camera::get_allCamerasCount();
    if (!statics.m_Cameras || statics.m_Cameras->GetLength() != count)
        statics.m_Cameras = Array<Ref<Camera>>::New(count);
    Camera::GetAllCameras(statics.m_Cameras);
    for (int32_t i = 0; i < kHitTests; ++i)
        statics.m_CurrentHit[i] = HitInfo();
    if (!statics.s_MouseUsed) {
        for (int32_t c = 0; c < statics.m_Cameras->GetLength(); ++c) {
            Ref<Camera> camera = statics.m_Cameras[c];
            if (!Object::op_Implicit(camera) ||
                (skipRTCameras != 0 && Object::op_Inequality(camera->get_targetTexture(), nullptr)))
                continue;
            if (!camera->get_pixelRect().Contains(mouse))
                continue;
            Ref<GUILayer> layer(static_cast<GUILayer*>(camera->GetComponent(TarnicTypeObject<GUILayer>()).Get()));
            if (Object::op_Implicit(layer)) {
                Ref<Behaviour> element = layer->HitTest(mouse);
                statics.m_CurrentHit[0] =
                    Object::op_Implicit(element) ? HitInfo{element->get_gameObject(), camera} : HitInfo();
            }
            if (camera->get_eventMask() == 0)
                continue;
            const Ray ray = camera->ScreenPointToRay(mouse);
            const float z = ray.direction.z;
            const float distance = Mathf::Approximately(0.0f, z)
                                       ? std::numeric_limits<float>::infinity()
                                       : std::fabs((camera->get_farClipPlane() - camera->get_nearClipPlane()) / z);
            const int32_t mask = camera->get_cullingMask() & camera->get_eventMask();
            // A background that hides the cameras behind clears what they found.
            const bool hides = camera->get_clearFlags() == 1 || camera->get_clearFlags() == 2;
            Ref<GameObject> hit3D = camera->RaycastTry(ray, distance, mask);
            if (Object::op_Implicit(hit3D))
                statics.m_CurrentHit[1] = HitInfo{hit3D, camera};
            else if (hides)
                statics.m_CurrentHit[1] = HitInfo();
            Ref<GameObject> hit2D = camera->RaycastTry2D(ray, distance, mask);
            if (Object::op_Implicit(hit2D))
                statics.m_CurrentHit[2] = HitInfo{hit2D, camera};
            else if (hides)
                statics.m_CurrentHit[2] = HitInfo();
        }
    }
    for (int32_t i = 0; i < kHitTests; ++i)
        SendEvents(i, statics.m_CurrentHit[i]);
    statics.s_MouseUsed = false;
}

void SendMouseEvents::SendEvents(int32_t i, HitInfo hit)
{
    Statics& statics = GetStatics();
    const bool down = Input::GetMouseButtonDown(0);
    const bool held = Input::GetMouseButton(0);
    HitInfo& pressed = statics.m_MouseDownHit[i];
    if (down) {
        if (hit.IsValid()) {
            pressed = hit;
            pressed.SendMessage(kMouseMessageNames[kMousePress]);
        }
    } else if (!held) {
        if (pressed.IsValid()) {
            if (HitInfo::Compare(hit, pressed))
                pressed.SendMessage(kMouseMessageNames[kMouseReleaseOnSame]);
            pressed.SendMessage(kMouseMessageNames[kMouseRelease]);
            pressed = HitInfo();
        }
    } else if (pressed.IsValid()) {
        pressed.SendMessage(kMouseMessageNames[kMouseDrag]);
    }
    HitInfo& last = statics.m_LastHit[i];
    if (HitInfo::Compare(hit, last)) {
        if (hit.IsValid())
            hit.SendMessage(kMouseMessageNames[kMouseOver]);
    } else {
        if (last.IsValid())
            last.SendMessage(kMouseMessageNames[kMouseExit]);
        if (hit.IsValid()) {
            hit.SendMessage(kMouseMessageNames[kMouseEnter]);
            hit.SendMessage(kMouseMessageNames[kMouseOver]);
        }
    }
    last = hit;
}

} // namespace VorlaEngine

using VorlaEngine::SendMouseEvents;

TARNIC_DEFINE_STRUCT(VorlaEngine::SendMouseEvents::HitInfo, "VorlaEngine", "HitInfo", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, SendMouseEvents::HitInfo, target);
    TARNIC_STRUCT_FIELD(b, SendMouseEvents::HitInfo, camera);
    b.DeclaringClass(&SendMouseEvents::StaticClass);
})
TARNIC_DEFINE_CLASS(VorlaEngine::SendMouseEvents, "VorlaEngine", "SendMouseEvents", [](TarnicClassBuilder& b) {
    b.Statics<SendMouseEvents::Statics>();
    TARNIC_STATIC_FIELD(b, SendMouseEvents::Statics, s_MouseUsed, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, SendMouseEvents::Statics, m_LastHit, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, SendMouseEvents::Statics, m_MouseDownHit, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, SendMouseEvents::Statics, m_CurrentHit, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, SendMouseEvents::Statics, m_Cameras, kTarnicFieldPrivate);
    b.StaticConstructor(&SendMouseEvents::StaticConstructor);
    TARNIC_METHOD(b, SendMouseEvents, DoSendMouseEvents);
    TARNIC_METHOD(b, SendMouseEvents, SetMouseMoved);
    TARNIC_METHOD(b, SendMouseEvents, SendEvents);
})
