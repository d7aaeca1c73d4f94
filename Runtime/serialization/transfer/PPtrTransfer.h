// Transfer bodies of an object reference held as an instance id. On disk a reference is
// "m_FileID" (int32) and "m_PathID" (SInt64), 12 bytes without padding; in file mode
// (transfer flag 0x1) the pair is file-relative, otherwise it is (instance id, 0).
// A reference type calls TransferPPtr(its instance id, transfer) from its Transfer body.
#pragma once

#include <cstdint>

class StreamWriteTransfer;
class StreamReadTransfer;
class SwappedStreamReadTransfer;
class PPtrRemapTransfer;
class TypeTreeGenerator;
class CheckedReadTransfer;

void TransferPPtr(int32_t& instanceID, StreamWriteTransfer& transfer);
void TransferPPtr(int32_t& instanceID, StreamReadTransfer& transfer);
void TransferPPtr(int32_t& instanceID, SwappedStreamReadTransfer& transfer);
void TransferPPtr(int32_t& instanceID, PPtrRemapTransfer& transfer);
void TransferPPtr(int32_t& instanceID, TypeTreeGenerator& transfer);
void TransferPPtr(int32_t& instanceID, CheckedReadTransfer& transfer);
