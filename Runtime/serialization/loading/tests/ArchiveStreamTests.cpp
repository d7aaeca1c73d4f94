// A serialized file stored in an archive loads through the persistent manager at its
// "archive:/" path once the archive is mounted, and is gone once it is unmounted.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/foundation/compression/Compression.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/archive/ArchiveStorageReader.h"
#include "Runtime/serialization/archive/ArchiveStorageWriter.h"
#include "Runtime/serialization/archive/AssetBundleFileSystem.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/serialization/filesystem/FileSystem.h"
#include "Runtime/serialization/filesystem/MemoryFileSystem.h"
#include "Runtime/serialization/loading/tests/PersistentTestSupport.h"

namespace {
// Two nodes that refer to each other, as a serialized file in memory.
dynamic_array<uint8_t> WriteNodesFile()
{
    SerializedFileWriter writer(true, false);
    StoredNode* first = static_cast<StoredNode*>(
        CreateObjectByClassID(StoredNode::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    StoredNode* second = static_cast<StoredNode*>(
        CreateObjectByClassID(StoredNode::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    first->m_Value = 41;
    first->m_Name = "packed";
    second->m_Value = 42;
    writer.MapInstanceID(second->GetInstanceID(), 0, 2);
    first->m_Parent.instanceID = second->GetInstanceID();
    writer.AddObject(1, *first);
    writer.AddObject(2, *second);
    DestroySingleObject(first);
    DestroySingleObject(second);
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    EXPECT_TRUE(writer.WriteToMemory(bytes));
    return bytes;
}

TEST(ArchiveStream, ASerializedFileNodeLoadsAtItsArchivePath)
{
    CreatePersistentManager();
    AcquireMemoryFileSystem();
    // The serialized file after a resource node, in blocks smaller than the file.
    const dynamic_array<uint8_t> file = WriteNodesFile();
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    data.resize_uninitialized(3000 + file.size());
    for (size_t i = 0; i < 3000; ++i)
        data[i] = static_cast<uint8_t>(i);
    std::memcpy(data.data() + 3000, file.data(), file.size());
    ArchiveNode nodes[2];
    nodes[0].path = "CAB-level";
    nodes[0].flags = kArchiveNodeSerializedFile;
    nodes[0].offset = 3000;
    nodes[0].size = file.size();
    nodes[1].path = "CAB-level.resS";
    nodes[1].size = 3000;
    ASSERT_TRUE(WriteArchiveFile("mem:/level.bundle", kCompressionLz4, 1024, nodes, 2, data.data(), data.size()));

    ArchiveStorageReader* reader = new ArchiveStorageReader();
    ASSERT_EQ(kArchiveInitialized, reader->Initialize("mem:/level.bundle"));
    reader->SetMountFolder(reader->GetNodes()[0].path.c_str());
    ASSERT_TRUE(GetAssetBundleFileSystem().MountArchive(reader));

    const char* path = "archive:/CAB-level/CAB-level";
    PersistentManager& manager = GetPersistentManager();
    ASSERT_TRUE(manager.LoadExternalStream(path, path, 0));
    StoredNode* loaded = static_cast<StoredNode*>(manager.ReadObject(manager.PathAndLocalIDToInstanceID(path, 1)));
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(41, loaded->m_Value);
    EXPECT_STREQ("packed", loaded->m_Name.c_str());
    StoredNode* parent = static_cast<StoredNode*>(manager.ReadObject(loaded->m_Parent.instanceID));
    ASSERT_NE(nullptr, parent);
    EXPECT_EQ(42, parent->m_Value);
    DestroySingleObject(loaded);
    DestroySingleObject(parent);
    manager.UnloadStream(path, true);

    EXPECT_TRUE(GetAssetBundleFileSystem().UnmountArchive(reader));
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(manager.LoadExternalStream(path, path, 0));
    reader->Release();
    ReleaseMemoryFileSystem();
    DestroyPersistentManager();
}
} // namespace
