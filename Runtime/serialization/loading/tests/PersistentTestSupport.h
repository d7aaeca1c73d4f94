// Classes and helpers of the persistent-manager tests: a stored node with references,
// strings and arrays; a probe that wakes under any class id; a temporary folder; a log
// capture.
#pragma once

#include <string>
#include <vector>

#include "Runtime/objects/EditorExtension.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"
#include "Runtime/serialization/transfer/PPtrTransfer.h"
#include "Runtime/testing/LogCapture.h"

struct NodeRef
{
    int32_t instanceID = 0;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtr(instanceID, transfer); }
};

// Wake-up records of all test objects: (instance id, class id reported).
struct AwakeRecord
{
    int32_t instanceID;
    int32_t classID;
    int mode;
};
extern std::vector<AwakeRecord> gAwakeRecords;

class StoredNode : public EditorExtension
{
    VORLA_OBJECT_CLASS(StoredNode, EditorExtension, 7)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    StoredNode(MemoryLabel label, CreationMode mode) : EditorExtension(label, mode) {}
    void AwakeAfterLoad(int mode) override;
    void PrepareAfterLoad() override { ++m_Prepared; }

    EngineString m_Name;
    int32_t m_Value = 0;
    bool m_Flag = false;
    int16_t m_Small = 0;
    double m_Weight = 0.0;
    int64_t m_Big = 0;
    NodeRef m_Parent;
    dynamic_array<NodeRef> m_Children;
    dynamic_array<int16_t> m_Shorts;
    int32_t m_Extra = 0; // serialized only while s_WithExtraField is set
    int m_Prepared = 0;

    static bool s_WithExtraField;
    // Called in the middle of every transfer while set.
    static void (*s_DuringTransfer)(StoredNode& node);
};

class ProbeBase : public EditorExtension
{
    VORLA_OBJECT_CLASS(ProbeBase, EditorExtension, 12)

public:
    ProbeBase(MemoryLabel label, CreationMode mode) : EditorExtension(label, mode) {}
};

// Reports a chosen class id, so that it sorts into any awake bucket.
class AwakeProbe : public ProbeBase
{
public:
    AwakeProbe(MemoryLabel label, int32_t pretendClassID)
        : ProbeBase(label, kCreateUnregistered), m_Pretend(pretendClassID)
    {
    }
    int32_t GetClassIDVirtual() const override { return m_Pretend; }
    void AwakeAfterLoad(int mode) override { gAwakeRecords.push_back({GetInstanceID(), m_Pretend, mode}); }

private:
    int32_t m_Pretend;
};

// A behaviour class described by id and name only: no factory produces it.
constexpr int32_t kUnproducedClassID = 324;

void RegisterPersistentTestClasses();

// A fresh folder under the system's temporary folder, deleted with its contents.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    std::string Path(const char* name) const { return m_Path + "/" + name; }
    const std::string& Root() const { return m_Path; }

private:
    std::string m_Path;
};

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
