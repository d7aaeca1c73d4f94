#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/serialization/cache/CacheReaderBase.h"
#include "Runtime/serialization/cache/CacheWriterBase.h"

void* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

void* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}
