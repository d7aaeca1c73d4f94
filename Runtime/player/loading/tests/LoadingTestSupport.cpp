#include "Runtime/player/loading/tests/LoadingTestSupport.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"

std::vector<int32_t> LoadProbe::s_AwakeOrder;
std::function<void(LoadProbe&)> LoadProbe::s_OnAwake;

VORLA_IMPLEMENT_OBJECT_CLASS(LoadProbe)

template <class TransferFunction> void LoadProbe::TransferFields(TransferFunction& transfer)
{
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Other, "m_Other");
    // A reference met while reading brings its object into the same load.
    if constexpr (std::is_same_v<TransferFunction, StreamReadTransfer>)
        ResolveReferenceWhileReading(m_Other.instanceID);
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(LoadProbe)

void LoadProbe::PrepareAfterLoad()
{
    m_PreparedOnMainThread = CurrentThreadIsMainThread();
}

void LoadProbe::AwakeAfterLoad(int mode)
{
    m_AwakeMode = mode;
    m_AwokeOnMainThread = CurrentThreadIsMainThread();
    s_AwakeOrder.push_back(GetInstanceID());
    if (s_OnAwake)
        s_OnAwake(*this);
}

void RegisterLoadingTestClasses()
{
    RegisterClassID(LoadProbe::kClassID, &LoadProbe::RegisterTypeOnce, nullptr, nullptr, nullptr);
}

void WriteProbeFile(const std::string& path, const std::vector<int64_t>& localIDs, const std::vector<int>& references)
{
    SerializedFileWriter writer(true, false);
    std::vector<LoadProbe*> probes;
    for (size_t i = 0; i < localIDs.size(); ++i) {
        probes.push_back(static_cast<LoadProbe*>(
            CreateObjectByClassID(LoadProbe::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister)));
        probes.back()->m_Value = 100 + static_cast<int32_t>(i);
        writer.MapInstanceID(probes.back()->GetInstanceID(), 0, localIDs[i]);
    }
    for (size_t i = 0; i < probes.size(); ++i) {
        if (i < references.size() && references[i] >= 0)
            probes[i]->m_Other.instanceID = probes[references[i]]->GetInstanceID();
        EXPECT_TRUE(writer.AddObject(localIDs[i], *probes[i]));
    }
    for (LoadProbe* probe : probes)
        DestroySingleObject(probe);
    EXPECT_TRUE(writer.WriteToFile(path.c_str()));
}
