#include "Runtime/GfxDevice/threaded/ThreadedDeviceRecords.h"

#include "Runtime/GfxDevice/GfxDevice.h"

VertexDeclaration* ResolveRealDeclaration(ThreadedVertexDeclaration* declaration, GfxDevice& realDevice)
{
    if (declaration == nullptr)
        return nullptr;
    if (declaration->realDeclaration == nullptr)
        declaration->realDeclaration = realDevice.GetVertexDeclaration(declaration->channels);
    return declaration->realDeclaration;
}
