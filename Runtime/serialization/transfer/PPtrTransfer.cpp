#include "Runtime/serialization/transfer/PPtrTransfer.h"

#include "Runtime/serialization/transfer/CheckedReadTransfer.h"
#include "Runtime/serialization/transfer/ObjectReferenceConversion.h"
#include "Runtime/serialization/transfer/PPtrRemapTransfer.h"
#include "Runtime/serialization/transfer/StreamReadTransfer.h"
#include "Runtime/serialization/transfer/StreamWriteTransfer.h"
#include "Runtime/serialization/transfer/TypeTreeGenerator.h"

namespace {
InstanceIDToFileAndLocalIDFunction gToFile = nullptr;
FileAndLocalIDToInstanceIDFunction gToInstanceID = nullptr;

template <class Reader> void ReadPPtr(int32_t& instanceID, Reader& transfer)
{
    int32_t fileID = 0;
    int64_t pathID = 0;
    transfer.ReadScalar(fileID);
    transfer.ReadScalar(pathID);
    if (transfer.GetFlags() & kTransferSerializedFile) {
        LocalSerializedObjectIdentifier identifier;
        identifier.localSerializedFileIndex = fileID;
        identifier.localIdentifierInFile = pathID;
        instanceID = FileAndLocalIDToInstanceID(identifier);
    } else {
        instanceID = fileID;
    }
}
} // namespace

void SetObjectReferenceConversion(InstanceIDToFileAndLocalIDFunction toFile,
                                  FileAndLocalIDToInstanceIDFunction toInstanceID)
{
    gToFile = toFile;
    gToInstanceID = toInstanceID;
}

void InstanceIDToFileAndLocalID(int32_t instanceID, LocalSerializedObjectIdentifier& out)
{
    out = LocalSerializedObjectIdentifier();
    if (instanceID != 0 && gToFile != nullptr)
        gToFile(instanceID, out);
}

int32_t FileAndLocalIDToInstanceID(const LocalSerializedObjectIdentifier& identifier)
{
    if (identifier.localIdentifierInFile == 0 || gToInstanceID == nullptr)
        return 0;
    return gToInstanceID(identifier);
}

void TransferPPtr(int32_t& instanceID, StreamWriteTransfer& transfer)
{
    int32_t fileID = instanceID;
    int64_t pathID = 0;
    if (transfer.GetFlags() & kTransferSerializedFile) {
        LocalSerializedObjectIdentifier identifier;
        InstanceIDToFileAndLocalID(instanceID, identifier);
        fileID = identifier.localSerializedFileIndex;
        pathID = identifier.localIdentifierInFile;
    }
    transfer.GetCacheWriter().Write(&fileID, sizeof(fileID));
    transfer.GetCacheWriter().Write(&pathID, sizeof(pathID));
}

void TransferPPtr(int32_t& instanceID, StreamReadTransfer& transfer)
{
    ReadPPtr(instanceID, transfer);
}

void TransferPPtr(int32_t& instanceID, SwappedStreamReadTransfer& transfer)
{
    ReadPPtr(instanceID, transfer);
}

void TransferPPtr(int32_t& instanceID, PPtrRemapTransfer& transfer)
{
    transfer.RemapInstanceID(instanceID);
}

void TransferPPtr(int32_t& instanceID, TypeTreeGenerator& transfer)
{
    int64_t pathID = 0;
    transfer.Transfer(instanceID, "m_FileID", kMetaFlagInnerField);
    transfer.Transfer(pathID, "m_PathID", kMetaFlagInnerField);
}

void TransferPPtr(int32_t& instanceID, CheckedReadTransfer& transfer)
{
    if (transfer.GetFlags() & kTransferSerializedFile) {
        LocalSerializedObjectIdentifier identifier;
        transfer.Transfer(identifier.localSerializedFileIndex, "m_FileID");
        transfer.Transfer(identifier.localIdentifierInFile, "m_PathID");
        instanceID = FileAndLocalIDToInstanceID(identifier);
    } else {
        int64_t pathID = 0;
        transfer.Transfer(instanceID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
    }
}
