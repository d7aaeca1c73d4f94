#include "Runtime/serialization/loading/tests/PersistentTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/testing/StandInClass.h"
#include "Runtime/serialization/filesystem/FileSystem.h"

std::vector<AwakeRecord> gAwakeRecords;
bool StoredNode::s_WithExtraField = false;
void (*StoredNode::s_DuringTransfer)(StoredNode& node) = nullptr;

VORLA_IMPLEMENT_OBJECT_CLASS(StoredNode)
VORLA_IMPLEMENT_OBJECT_CLASS(ProbeBase)

void StoredNode::AwakeAfterLoad(int mode)
{
    gAwakeRecords.push_back({GetInstanceID(), kClassID, mode});
}

template <class TransferFunction> void StoredNode::TransferFields(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Value, "m_Value");
    if (s_WithExtraField)
        transfer.Transfer(m_Extra, "m_Extra");
    transfer.Transfer(m_Flag, "m_Flag");
    transfer.Align();
    transfer.Transfer(m_Small, "m_Small");
    transfer.Align();
    if (s_DuringTransfer != nullptr)
        s_DuringTransfer(*this);
    transfer.Transfer(m_Weight, "m_Weight");
    transfer.Transfer(m_Big, "m_Big");
    transfer.Transfer(m_Parent, "m_Parent");
    transfer.Transfer(m_Children, "m_Children");
    transfer.Transfer(m_Shorts, "m_Shorts");
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(StoredNode)

typedef DescribedOnlyClass<kUnproducedClassID, 8> UnproducedClass;
template <> const char* UnproducedClass::s_Name = "Unproduced";

void RegisterPersistentTestClasses()
{
    UnproducedClass::Register();
    RegisterClassID(StoredNode::kClassID, &StoredNode::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(ProbeBase::kClassID, &ProbeBase::RegisterTypeOnce, nullptr, nullptr, nullptr);
}

TemporaryFolder::TemporaryFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/vorla-persistent-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) != nullptr)
        m_Path = buffer.data();
}

TemporaryFolder::~TemporaryFolder()
{
    if (!m_Path.empty())
        DeletePath(m_Path.c_str());
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(file)) != EOF)
            bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(file);
    }
    return bytes;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}
