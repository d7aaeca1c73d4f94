#include "Runtime/serialization/bundles/tests/BundleTestSupport.h"

#include <cstring>

#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/serialization/archive/ArchiveStorageWriter.h"
#include "Runtime/serialization/bundles/AssetBundle.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"

VORLA_IMPLEMENT_OBJECT_CLASS(BundleAsset)
VORLA_IMPLEMENT_OBJECT_CLASS(BundleScript)

template <class TransferFunction> void BundleAsset::TransferFields(TransferFunction& transfer)
{
    NamedObject::TransferFields(transfer);
    transfer.Transfer(m_Value, "m_Value");
}
VORLA_IMPLEMENT_OBJECT_TRANSFER(BundleAsset)

template <class TransferFunction> void BundleScript::TransferFields(TransferFunction& transfer)
{
    NamedObject::TransferFields(transfer);
}
VORLA_IMPLEMENT_OBJECT_TRANSFER(BundleScript)

void RegisterBundleTestClasses()
{
    RegisterClassID(BundleAsset::kClassID, &BundleAsset::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(BundleScript::kClassID, &BundleScript::RegisterTypeOnce, nullptr, nullptr, nullptr);
}

dynamic_array<uint8_t> WriteBundleFile(const BundleSpec& spec)
{
    SerializedFileWriter writer(true, spec.otherByteOrder);
    std::vector<Object*> assets;
    for (int64_t i = 0; i < spec.assetCount; ++i) {
        const int64_t localID = 2 + i;
        bool script = false;
        for (int64_t s : spec.scripts)
            script = script || s == localID;
        Object* asset = CreateObjectByClassID(script ? BundleScript::kClassID : BundleAsset::kClassID, 0,
                                              kMemLabelBaseObject, kCreateAndRegister);
        if (!script)
            static_cast<BundleAsset*>(asset)->m_Value = static_cast<int32_t>(100 + localID);
        writer.MapInstanceID(asset->GetInstanceID(), 0, localID);
        assets.push_back(asset);
    }
    auto idOf = [&](int64_t localID) {
        return localID >= 2 && localID < 2 + spec.assetCount ? assets[static_cast<size_t>(localID - 2)]->GetInstanceID()
                                                             : 0;
    };
    if (spec.withBundle) {
        AssetBundle* bundle = static_cast<AssetBundle*>(
            CreateObjectByClassID(AssetBundle::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        bundle->m_RuntimeCompatibility = spec.runtimeCompatibility;
        bundle->m_IsStreamedSceneAssetBundle = spec.streamedScenes;
        bundle->SetAssetBundleName(spec.name.c_str());
        std::vector<EngineString> dependencies;
        for (const std::string& name : spec.dependencies)
            dependencies.emplace_back(name.c_str());
        bundle->SetDependencies(dependencies);
        for (int64_t localID : spec.preloadTable)
            bundle->m_PreloadTable.push_back(PPtr<Object>(idOf(localID)));
        for (const BundleEntry& entry : spec.entries) {
            AssetInfo info;
            info.preloadIndex = entry.preloadIndex;
            info.preloadSize = entry.preloadSize;
            info.asset = PPtr<Object>(idOf(entry.assetLocalID));
            bundle->m_Container.insert(AssetBundle::Container::value_type(EngineString(entry.path.c_str()), info));
        }
        EXPECT_TRUE(writer.AddObject(1, *bundle));
        DestroySingleObject(bundle);
    }
    for (size_t i = 0; i < assets.size(); ++i)
        EXPECT_TRUE(writer.AddObject(static_cast<int64_t>(2 + i), *assets[i]));
    for (Object* asset : assets)
        DestroySingleObject(asset);
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    EXPECT_TRUE(writer.WriteToMemory(bytes));
    return bytes;
}

bool WriteBundleArchive(const char* path, const char* nodeName, const dynamic_array<uint8_t>& file,
                        uint32_t compression, bool serializedNode)
{
    const size_t resourceSize = 1500;
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    data.resize_uninitialized(file.size() + resourceSize);
    if (!file.empty())
        std::memcpy(data.data(), file.data(), file.size());
    for (size_t i = 0; i < resourceSize; ++i)
        data[file.size() + i] = static_cast<uint8_t>(i * 7);
    ArchiveNode nodes[2];
    nodes[0].path = nodeName;
    nodes[0].flags = serializedNode ? static_cast<uint32_t>(kArchiveNodeSerializedFile) : 0u;
    nodes[0].size = file.size();
    nodes[1].path = (std::string(nodeName) + ".resS").c_str();
    nodes[1].offset = file.size();
    nodes[1].size = resourceSize;
    return WriteArchiveFile(path, compression, 1024, nodes, 2, data.data(), data.size());
}
