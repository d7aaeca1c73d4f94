// The stored class of the loading tests: records on which thread it was prepared and
// how it was woken, and may refer to another object.
#pragma once

#include <pthread.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/objects/EditorExtension.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"
#include "Runtime/serialization/transfer/PPtrTransfer.h"

struct ProbeRef
{
    int32_t instanceID = 0;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtr(instanceID, transfer); }
};

class LoadProbe : public EditorExtension
{
    VORLA_OBJECT_CLASS(LoadProbe, EditorExtension, 7)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    LoadProbe(MemoryLabel label, CreationMode mode) : EditorExtension(label, mode) {}
    void PrepareAfterLoad() override;
    void AwakeAfterLoad(int mode) override;

    int32_t m_Value = 0;
    ProbeRef m_Other;

    bool m_PreparedOnMainThread = true;
    int m_AwakeMode = -1;
    bool m_AwokeOnMainThread = false;

    // Instance ids in the order objects woke.
    static std::vector<int32_t> s_AwakeOrder;
    // Runs at the end of every wake-up when set.
    static std::function<void(LoadProbe&)> s_OnAwake;
};

void RegisterLoadingTestClasses();

// Writes probes with local ids `localIDs` and values 100 + index to `path`; probe i
// refers to probe references[i] (an index, -1 for none).
void WriteProbeFile(const std::string& path, const std::vector<int64_t>& localIDs, const std::vector<int>& references);

// Run as this program with the option, a scene file and a delay in microseconds: starts
// the engine, queues the file's load, quits after the delay and returns 0.
constexpr const char* kQuitDuringLoadOption = "--quit-during-load";
int RunQuitDuringLoad(const char* path, int delayMicroseconds);
