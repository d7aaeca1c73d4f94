#include "Runtime/objects/transfer/TransferUtility.h"

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/transfer/StreamReadTransfer.h"
#include "Runtime/serialization/transfer/StreamWriteTransfer.h"
#include "Runtime/serialization/transfer/TypeTreeGenerator.h"

void WriteObjectToVector(Object& object, dynamic_array<uint8_t>* data, int32_t flags)
{
    data->clear();
    MemoryCacheWriter memoryCache(*data);
    StreamWriteTransfer writeStream(flags);
    writeStream.GetCacheWriter().InitWrite(memoryCache);
    object.Transfer(writeStream);
    const uint64_t written = writeStream.GetCacheWriter().GetPosition();
    if (!writeStream.GetCacheWriter().CompleteWriting() || data->size() != written)
        ErrorString("Error while writing serialized data.");
}

bool ReadObjectFromVector(Object* object, const dynamic_array<uint8_t>& data, int32_t flags)
{
    MemoryCacheReader memoryCache(data);
    StreamReadTransfer readStream(flags, object->GetMemoryLabel());
    readStream.GetCacheReader().InitRead(memoryCache, 0, data.size());
    object->Transfer(readStream);
    const bool failed = readStream.GetCacheReader().HasFailed();
    const uint64_t end = readStream.GetCacheReader().EndRead();
    if (failed || end > data.size()) {
        ErrorString("Error while reading serialized data.");
        return false;
    }
    return true;
}

void CopySerialized(Object& src, Object& dst)
{
    if (src.GetClassIDVirtual() != dst.GetClassIDVirtual()) {
        ErrorString("Source and Destination Types do not match");
        return;
    }
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    WriteObjectToVector(src, &data, kTransferWholeObjectCopy);
    ReadObjectFromVector(&dst, data, kTransferWholeObjectCopy);
}

void GenerateTypeTree(Object& object, TypeTree& tree, int32_t flags)
{
    const ClassTypeInfo* info = FindTypeInfoByClassID(object.GetClassIDVirtual());
    TypeTreeGenerator generator(flags, tree, &object, info != nullptr ? info->size : 0);
    object.Transfer(generator);
}
