#include "Runtime/scripting/ScriptAsset.h"

#include <cstring>

#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/scripting/ScriptAssetCache.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

VORLA_IMPLEMENT_OBJECT_CLASS(ScriptAsset)

namespace {
const int kAwakeFromReload = 2;
} // namespace

ScriptAsset::ScriptAsset(MemoryLabel label, CreationMode mode)
    : TextAsset(label, mode), m_ExecutionOrder(0), m_PropertiesHash(), m_Cache(nullptr), m_IsEditorScript(false)
{
}

void ScriptAsset::CleanupOnMainThread()
{
    if (m_Cache != nullptr) {
        m_Cache->Release();
        m_Cache = nullptr;
    }
    TextAsset::CleanupOnMainThread();
}

void ScriptAsset::AwakeAfterLoad(int mode)
{
    TextAsset::AwakeAfterLoad(mode);
    // A read on a loading thread left the class for the main thread.
    if ((mode & kAwakeFromReload) == 0 || m_Cache == nullptr)
        ResolveClass();
}

void ScriptAsset::PrepareAfterLoad()
{
    TextAsset::PrepareAfterLoad();
    // The script caches belong to the main thread.
    if (CurrentThreadIsMainThread())
        ResolveClass();
}

ScriptingClassPtr ScriptAsset::GetClass() const
{
    return m_Cache != nullptr ? m_Cache->klass : nullptr;
}

int32_t ScriptAsset::GetScriptType() const
{
    return m_Cache != nullptr ? m_Cache->scriptType : kScriptTypeNotInitialized;
}

EngineString ScriptAsset::GetFullClassName() const
{
    if (m_Namespace.empty())
        return m_ClassName;
    EngineString name(m_Namespace);
    name += ".";
    name += m_ClassName;
    return name;
}

void ScriptAsset::ResolveClass()
{
    // Names read from data only look classes up.
    RebuildCache(ManagedClassFromNamespaceAndName(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str()));
}

void ScriptAsset::RebuildCache(ScriptingClassPtr klass)
{
    if (m_Cache != nullptr) {
        m_Cache->Release();
        m_Cache = nullptr;
    }
    m_Cache = GetOrBuildScriptCache(klass, this);
}

void ScriptAsset::Init(const EngineString& scriptText, const char* className, const char* nameSpace,
                       const char* assemblyName, bool isEditorScript)
{
    SetScriptText(scriptText);
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
    m_IsEditorScript = isEditorScript;
    m_PropertiesHash = Hash128();
    if (ScriptingManager* manager = GetScriptingManager())
        manager->RegisterScript(GetInstanceID());
}

template <class TransferFunction> void ScriptAsset::TransferFields(TransferFunction& transfer)
{
    transfer.SetVersion(4);
    NamedObject::TransferFields(transfer);
    if constexpr (!TransferFunction::IsRemapping()) {
        transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", 0x10);
        transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", 0x10);
        transfer.Transfer(m_ClassName, "m_ClassName", 0x10);
        transfer.Transfer(m_Namespace, "m_Namespace", 0x10);
        transfer.Transfer(m_AssemblyName, "m_AssemblyName", 0x10);
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>) {
            if (transfer.IsVersionAtMost(1)) {
                EngineString identifier;
                transfer.Transfer(identifier, "m_AssemblyIdentifier");
                if (identifier == "Vorla Engine Special") {
                    m_AssemblyName = "VorlaEngine.dll";
                    m_Namespace = "VorlaEngine";
                } else if (identifier == "Vorla Editor Special") {
                    m_AssemblyName = "VorlaEditor.dll";
                    m_Namespace = "VorlaEditor";
                } else {
                    m_AssemblyName = "Assembly - ";
                    m_AssemblyName += identifier;
                    m_AssemblyName += ".dll";
                }
            }
        }
        transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", 0x1);
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(ScriptAsset)

void RegisterScriptAssetClasses()
{
    if (FindRegisterTypeFunction(TextAsset::kClassID) == nullptr)
        RegisterClassID(TextAsset::kClassID, &TextAsset::RegisterTypeOnce, nullptr, nullptr, nullptr);
    if (FindRegisterTypeFunction(ScriptAsset::kClassID) == nullptr)
        RegisterClassID(ScriptAsset::kClassID, &ScriptAsset::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterScriptBehaviourClass();
}

ScriptAsset* CreateScriptAssetForClass(ScriptingClassPtr klass)
{
    ScriptAsset* script = static_cast<ScriptAsset*>(
        CreateObjectByClassID(ScriptAsset::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    if (script == nullptr)
        return nullptr;
    script->Reset();
    script->Init(EngineString(), ManagedClassGetName(klass), ManagedClassGetNamespace(klass),
                 ManagedClassGetAssemblyName(klass), false);
    script->AwakeAfterLoad(4);
    return script;
}
