// Shared pieces of the bundle tests: a stored asset class, a script-class stand-in, and
// bundle archives written the way the builder writes them (an AssetBundle at local id 1 of
// the first serialized file, the assets after it).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/serialization/archive/tests/ArchiveTestSupport.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

class BundleAsset : public NamedObject
{
    VORLA_OBJECT_CLASS(BundleAsset, NamedObject, 7)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    BundleAsset(MemoryLabel label, CreationMode mode) : NamedObject(label, mode) {}
    int32_t m_Value = 0;
};

// Takes the script class's id so that preload lists can hold script objects.
class BundleScript : public NamedObject
{
    VORLA_OBJECT_CLASS(BundleScript, NamedObject, 115)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    BundleScript(MemoryLabel label, CreationMode mode) : NamedObject(label, mode) {}
};

void RegisterBundleTestClasses();

struct BundleEntry
{
    std::string path;
    int64_t assetLocalID;
    int32_t preloadIndex;
    int32_t preloadSize;
};

// A bundle's first serialized file: the AssetBundle at local id 1 (unless withBundle is
// false), then assets at local ids 2, 3, ... with values 100 + local id; objects listed in
// scripts are script objects.
struct BundleSpec
{
    bool withBundle = true;
    uint32_t runtimeCompatibility = 1;
    bool streamedScenes = false;
    std::string name;
    std::vector<std::string> dependencies;
    std::vector<BundleEntry> entries;
    std::vector<int64_t> preloadTable; // local ids of this file
    int64_t assetCount = 3;
    std::vector<int64_t> scripts;
    bool otherByteOrder = false; // written as a machine of the other byte order writes
};

dynamic_array<uint8_t> WriteBundleFile(const BundleSpec& spec);

// An archive with one serialized-file node named nodeName holding the file (and a resource
// node), written to path with the compression given (1 | 0x40: the streamed form).
bool WriteBundleArchive(const char* path, const char* nodeName, const dynamic_array<uint8_t>& file,
                        uint32_t compression = 2, bool serializedNode = true);

// Run as this program with the option and a persistent data folder: starts a cached
// download, feeds half of it and kills itself, as a player killed mid-download.
constexpr const char* kKilledDownloadOption = "--killed-download";
int RunKilledDownload(const char* persistentDataFolder);
