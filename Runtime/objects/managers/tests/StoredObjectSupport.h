// Helpers for tests of stored objects: a temporary folder with a persistent manager, files
// written with the serialized-file writer and read back through the persistent manager,
// and plain or checked transfers of a stored layout into an object.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/serialization/filesystem/FileSystem.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"
#include "Runtime/testing/SceneFiles.h"

class StoredObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/vorla-stored-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        CreatePersistentManager();
    }
    void TearDown() override
    {
        for (int32_t id : m_Loaded) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        DestroyPersistentManager();
        DeletePath(m_Folder.c_str());
    }

    // Writes the object as local id 1 of a new file, destroys it and loads it back.
    Object* WriteAndReload(Object* object, bool typeTrees)
    {
        const std::string path = m_Folder + "/file" + std::to_string(m_Files++);
        EXPECT_TRUE(WriteObjectsToFile(path, {object}, typeTrees));
        DestroySingleObject(object);
        Object* loaded = LoadObjectFromFile(path, 1);
        if (loaded != nullptr)
            m_Loaded.push_back(loaded->GetInstanceID());
        return loaded;
    }

    std::string m_Folder;
    std::vector<int32_t> m_Loaded;
    int m_Files = 0;
};

// The plain stream form of a layout.
template <class T> dynamic_array<uint8_t> WriteLayout(T& layout)
{
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    MemoryCacheWriter sink(data);
    StreamWriteTransfer transfer(0);
    transfer.GetCacheWriter().InitWrite(sink);
    layout.Transfer(transfer);
    transfer.GetCacheWriter().CompleteWriting();
    return data;
}

// The type tree of a layout under the root "Base" of the layout's type.
template <class T> void GenerateLayoutTree(T& layout, TypeTree& tree)
{
    TypeTreeGenerator generator(0, tree, &layout, sizeof(T));
    generator.BeginField("Base", T::GetTypeString(), &layout, 0);
    layout.Transfer(generator);
    generator.EndField();
}

// Reads stored bytes into the object with the plain stream reader.
inline void ReadStream(Object& object, const dynamic_array<uint8_t>& data)
{
    MemoryCacheReader source(data);
    StreamReadTransfer transfer(0, kMemLabelTempAlloc);
    transfer.GetCacheReader().InitRead(source, 0, data.size());
    object.Transfer(transfer);
    transfer.GetCacheReader().EndRead();
}

// Reads stored bytes described by a stored tree into the object with the checked reader.
inline void ReadChecked(Object& object, const TypeTree& stored, const dynamic_array<uint8_t>& data)
{
    MemoryCacheReader source(data);
    CheckedReadTransfer transfer;
    BufferedCacheReader& reader =
        transfer.Setup(0, kMemLabelTempAlloc, 0, static_cast<int32_t>(data.size()), stored.Root());
    reader.InitRead(source, 0, data.size());
    object.Transfer(transfer);
    reader.EndRead();
}
