#include "Runtime/camera/CameraScripting.h"

#include "Runtime/camera/RenderManager.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

int32_t GetAllCamerasCount()
{
    const RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCameraCount() : 0;
}

int32_t FillAllCamerasArray(ScriptingArrayPtr array)
{
    const int32_t count = GetAllCamerasCount();
    const int32_t length = ManagedArrayLength(array);
    if (length < count)
        ThrowManagedArgumentException("Passed in array to fill with cameras is to small to hold the number of "
                                      "cameras. Use Camera.allCamerasCount to get the needed size.");
    int32_t index = 0;
    if (const RenderManager* manager = GetRenderManagerPtr()) {
        for (const RenderManager::CameraList* list :
             {&manager->GetOnscreenCameras(), &manager->GetOffscreenCameras()}) {
            // A camera that no longer resolves leaves its slot null.
            for (int32_t id : *list)
                ManagedArraySetReference(array, index++, GetManagedWrapperForInstanceID(id));
        }
    }
    for (; index < length; ++index)
        ManagedArraySetReference(array, index, nullptr);
    return count;
}
