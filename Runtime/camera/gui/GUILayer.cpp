#include "Runtime/camera/gui/GUILayer.h"

#include <algorithm>
#include <set>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/settings/ScreenManager.h"

VORLA_IMPLEMENT_OBJECT_CLASS(GUILayer)
VORLA_REGISTER_ENGINE_CLASS(GUILayer, &GUILayer::InitializeClass, nullptr, &GUILayer::CleanupClass);

namespace {

const uint32_t kIgnoreRaycastLayerBit = 1u << 2;

struct PendingElement
{
    bool add;
    int32_t instanceID;
};

struct GUIElementRegistry
{
    std::set<int32_t> elements; // increasing instance id
    std::vector<PendingElement> pending;
};

GUIElementRegistry* s_Registry = nullptr;

struct ResolvedElement
{
    GUIElement* element;
    Behaviour* behaviour;
    float z;
};

// The registered element of the id with its behaviour, or false when it is gone or is not
// an element on a GameObject.
bool Resolve(int32_t instanceID, ResolvedElement& resolved)
{
    Object* object = Object::IDToPointer(instanceID);
    Behaviour* behaviour = dynamic_cast<Behaviour*>(object);
    GUIElement* element = dynamic_cast<GUIElement*>(object);
    if (behaviour == nullptr || element == nullptr || behaviour->GetGameObjectPtr() == nullptr)
        return false;
    Transform* transform = behaviour->GetTransformPtr();
    resolved = {element, behaviour, transform != nullptr ? transform->GetLocalPosition().z : 0.0f};
    return true;
}

bool SeesLayer(uint32_t mask, const Behaviour& behaviour)
{
    return (mask & (1u << (behaviour.GetGameObject().GetLayer() & 31))) != 0;
}

void RenderCameraGUILayer(Camera& camera)
{
    GameObject* gameObject = camera.GetGameObjectPtr();
    Component* found = gameObject != nullptr ? gameObject->FindComponentOfType(GUILayer::kClassID) : nullptr;
    GUILayer* layer = static_cast<GUILayer*>(found);
    if (layer != nullptr && layer->GetEnabled())
        layer->Render();
}

} // namespace

void GUILayer::InitializeClass()
{
    if (s_Registry == nullptr)
        s_Registry = new GUIElementRegistry();
    GetCameraRenderHooks().renderGUILayer = &RenderCameraGUILayer;
}

void GUILayer::CleanupClass()
{
    delete s_Registry;
    s_Registry = nullptr;
    if (GetCameraRenderHooks().renderGUILayer == &RenderCameraGUILayer)
        GetCameraRenderHooks().renderGUILayer = nullptr;
}

void GUILayer::AddElement(int32_t instanceID)
{
    if (s_Registry != nullptr)
        s_Registry->pending.push_back({true, instanceID});
}

void GUILayer::RemoveElement(int32_t instanceID)
{
    if (s_Registry != nullptr)
        s_Registry->pending.push_back({false, instanceID});
}

void GUILayer::ApplyPendingElements()
{
    if (s_Registry == nullptr)
        return;
    for (const PendingElement& change : s_Registry->pending) {
        if (change.add)
            s_Registry->elements.insert(change.instanceID);
        else
            s_Registry->elements.erase(change.instanceID);
    }
    s_Registry->pending.clear();
}

size_t GUILayer::GetElementCount()
{
    return s_Registry != nullptr ? s_Registry->elements.size() : 0;
}

Camera* GUILayer::GetCamera() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Camera*>(gameObject->FindComponentOfType(Camera::kClassID)) : nullptr;
}

void GUILayer::Render()
{
    ApplyPendingElements();
    if (s_Registry == nullptr || s_Registry->elements.empty())
        return;
    std::vector<ResolvedElement> elements;
    for (int32_t id : s_Registry->elements) {
        ResolvedElement resolved;
        if (Resolve(id, resolved))
            elements.push_back(resolved);
    }
    std::stable_sort(elements.begin(), elements.end(),
                     [](const ResolvedElement& a, const ResolvedElement& b) { return a.z < b.z; });
    Camera* camera = GetCamera();
    if (camera == nullptr)
        return;
    const uint32_t mask = camera->GetCullingMask();
    const Rectf pixelRect = camera->GetScreenViewportRect();
    // The elements draw without sRGB writes; the device's setting is put back after.
    GfxDevice* device = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
    const bool sRGBWrite = device != nullptr && device->GetSRGBWrite();
    if (device != nullptr)
        device->SetSRGBWrite(false);
    for (const ResolvedElement& entry : elements) {
        if (SeesLayer(mask, *entry.behaviour))
            entry.element->DrawGUIElement(pixelRect);
    }
    if (device != nullptr)
        device->SetSRGBWrite(sRGBWrite);
}

Behaviour* GUILayer::HitTest(const Vector3f& screenPosition)
{
    Camera* camera = GetCamera();
    if (camera == nullptr)
        return nullptr;
    const Vector3f viewport =
        camera->ScreenToViewportPoint(Vector3f(screenPosition.x, screenPosition.y, camera->GetNear()));
    if (viewport.x < 0.0f || viewport.x >= 1.0f || viewport.y < 0.0f || viewport.y >= 1.0f)
        return nullptr;
    const ScreenManager* screen = GetScreenManagerPtr();
    const float x = static_cast<float>(screen != nullptr ? screen->GetWidth() : 0) * viewport.x;
    const float y = static_cast<float>(screen != nullptr ? screen->GetHeight() : 0) * viewport.y;
    if (s_Registry == nullptr)
        return nullptr;
    const uint32_t mask = camera->GetCullingMask() & ~kIgnoreRaycastLayerBit;
    const Rectf pixelRect = camera->GetScreenViewportRect();
    Behaviour* best = nullptr;
    float bestZ = 0.0f;
    for (int32_t id : s_Registry->elements) {
        ResolvedElement resolved;
        if (!Resolve(id, resolved) || !SeesLayer(mask, *resolved.behaviour))
            continue;
        const Rectf rect = resolved.element->GetGUIElementScreenRect(pixelRect);
        if (x < rect.x || y < rect.y || x >= rect.x + rect.width || y >= rect.y + rect.height)
            continue;
        if (best == nullptr || resolved.z > bestZ) {
            best = resolved.behaviour;
            bestZ = resolved.z;
        }
    }
    return best;
}
