// Start-up shared by the texture fuzz targets: the class registry and a null device.
// Holds definitions: include it from exactly one source file of a program.
#pragma once

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/textures/Cubemap.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/Texture2DArray.h"
#include "Runtime/textures/Texture3D.h"

inline void InitializeTextureFuzzing()
{
    ExecuteInitCallbacks();
    RegisterEngineClasses();
    InitializeClassRegistry();
    SetGfxDevice(VorlaNew<GfxDeviceNull>(kMemLabelGfxDevice));
}

inline Texture* NewFuzzTexture(int32_t classID)
{
    Texture* texture =
        static_cast<Texture*>(CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister));
    texture->Reset();
    return texture;
}

inline Texture2D* NewFuzzTexture()
{
    return static_cast<Texture2D*>(NewFuzzTexture(Texture2D::kClassID));
}
