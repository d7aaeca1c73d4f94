// ScriptAsset (class 115): names a script class by assembly, namespace and class name in
// stored data; resolves it to a managed class and holds the class's shared cache.
#pragma once

#include <cstdint>

#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/scripting/TextAsset.h"
#include "Runtime/scripting/managed/ManagedTypes.h"
#include "Runtime/serialization/transfer/Hash128.h"

struct ScriptAssetCache;

class ScriptAsset : public TextAsset
{
    VORLA_OBJECT_CLASS(ScriptAsset, TextAsset, 115)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    ScriptAsset(MemoryLabel label, CreationMode mode);

    // Releases the cache reference.
    void CleanupOnMainThread() override;
    // Resolves the class unless the mode carries 2 (then it was resolved after the read),
    // and whenever it is not resolved yet.
    void AwakeAfterLoad(int mode) override;
    // After the data was read: resolves the class (on the main thread).
    void PrepareAfterLoad() override;
    bool IsScriptHolder() const override { return true; }
    const EngineString& GetScriptClassName() const override { return m_ClassName; }

    ScriptingClassPtr GetClass() const;
    // -1 without a cache.
    int32_t GetScriptType() const;
    ScriptAssetCache* GetCache() const { return m_Cache; }
    EngineString GetFullClassName() const;
    const EngineString& GetClassNameString() const { return m_ClassName; }
    const EngineString& GetNamespace() const { return m_Namespace; }
    const EngineString& GetAssemblyName() const { return m_AssemblyName; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }

    void ResolveClass();
    void RebuildCache(ScriptingClassPtr klass);
    void Init(const EngineString& scriptText, const char* className, const char* nameSpace, const char* assemblyName,
              bool isEditorScript);

private:
    int32_t m_ExecutionOrder;
    Hash128 m_PropertiesHash;
    ScriptAssetCache* m_Cache;
    EngineString m_ClassName;
    EngineString m_Namespace;
    EngineString m_AssemblyName;
    bool m_IsEditorScript;
};

// Registers TextAsset (49) and ScriptAsset (115) unless an id is already registered (a test's
// stand-in keeps its id).
void RegisterScriptAssetClasses();

// A run-time script object for a class that has none: created, reset, initialised from the
// class and awoken (which resolves the class).
ScriptAsset* CreateScriptAssetForClass(ScriptingClassPtr klass);
