// ScriptBehaviour (class 114): the component that runs a game script. Its managed wrapper is
// the script instance, of the class its ScriptAsset names; the engine's lifecycle (awake,
// joining and leaving the update lists, the per-frame updates, destruction) becomes calls of
// the script's message methods in a fixed order. Script objects (ManagedAsset) are
// ScriptBehaviours without a GameObject.
#pragma once

#include <cstdint>

#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/behaviour/Behaviour.h"
#include "Runtime/objects/behaviour/BehaviourListNode.h"
#include "Runtime/scripting/managed/ManagedTypes.h"
#include "Runtime/objects/ObjectSlotPool.h"

struct ScriptAssetCache;
struct MessagePayload;
struct ScriptCoroutine;
class IDList;

// On a cache line of its own, in slots of its own storage (GetScriptBehaviourStorageCounts).
class alignas(64) ScriptBehaviour : public Behaviour
{
    VORLA_OBJECT_CLASS(ScriptBehaviour, Behaviour, 114)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    ScriptBehaviour(MemoryLabel label, CreationMode mode);
    ~ScriptBehaviour() override;

    void CleanupOnMainThread() override;
    void AwakeAfterLoad(int mode) override;
    const char* GetName() const override;
    void SetName(const char* name) override;
    uint32_t GetCallbackMask() override;
    // The destroy hook: OnDisable (script objects) and OnDestroy once.
    void PrepareDestroy() override;
    // Stops every coroutine, then leaves the lists.
    void Deactivate(int mode) override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    // Binding.
    // The script object may be given (a loading thread finds it in the load queue).
    void SetScript(int32_t scriptInstanceID, ScriptingObjectPtr existingInstance = nullptr, Object* script = nullptr);
    // The loading binder: binds when the script's class is known, else only keeps the id.
    void BindLoadedScript(int32_t scriptInstanceID, Object* script);
    void RebuildScript(ScriptingClassPtr klass, ScriptingObjectPtr existingInstance);
    bool SetScriptAndCreateInstance(ScriptingClassPtr klass, ScriptingObjectPtr existingInstance, Object* script);
    void CheckScriptPresent();
    void CopyScriptFrom(ScriptBehaviour& other);
    int32_t GetScriptInstanceID() const { return m_Script; }
    ScriptingClassPtr GetClass() const;
    ScriptAssetCache* GetCache() const { return m_Cache; }
    ScriptingObjectPtr GetInstance() const { return GetManagedWrapper(); }
    // The class name for messages (the script's, else the cache class's, else "").
    EngineString ScriptClassNameText() const;
    EngineString GetFullScriptClassName() const;
    int32_t GetScriptType() const;
    bool IsScriptObject() const;
    bool IsStateMachineAsset() const;
    bool IsBeingDestroyed() const { return m_BeingDestroyed; }
    bool DidAwake() const { return m_DidAwake; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use; }
    bool GetUseGUILayout() const { return m_UseGUILayout; }

    // Immediate-mode GUI: the displays whose events reach OnGUI (bit d for display d),
    // whether the behaviour is in the GUI list, one OnGUI call for the display's current
    // event (whether the event was used), and the control ids kept between events.
    uint32_t GetGUIDisplayMask() const { return static_cast<uint32_t>(m_GUIRegistration); }
    bool IsInGUIList() const { return m_GUINode.IsInList(); }
    bool DoGUI(int32_t display, int32_t layoutType, int32_t skinMode);
    IDList* GetObjectGUIState();

    // Calls.
    bool CallMessageMethod(ScriptingMethodPtr method);
    ScriptingObjectPtr CallMethodByName(ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                        ScriptingObjectPtr* exception);
    void CallMethodAndStartCoroutine(ScriptingMethodPtr method, ScriptingObjectPtr argument);
    // A parameterless method of that name, instance or static, in the class or its bases.
    bool CallMethodInactive(const char* name);
    // OnDisable and OnDisableINTERNAL before unused assets are unloaded; whether the
    // instance still exists.
    bool CallOnDisableForUnload();
    // Main and Start, once.
    void DoStart();
    void RenderObject();

    // Engine messages: the script's method of the message's slot, with the message's argument.
    void HandleNotifyMessage(int messageID, MessagePayload* data);
    bool WillHandleMessage(int messageID) const;

    // Coroutines.
    ScriptCoroutine* StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator, ScriptingMethodPtr method);
    ScriptCoroutine* StartCoroutineIfMethodReturnsEnumerator(ScriptingMethodPtr method, ScriptingObjectPtr result);
    ScriptCoroutine* StartCoroutineByName(const char* name, ScriptingObjectPtr argument);
    // A managed Coroutine object for the record (null for null).
    ScriptingObjectPtr StartCoroutineChecked(ScriptingObjectPtr enumerator);
    ScriptingObjectPtr StartCoroutineManaged(const char* name, ScriptingObjectPtr argument);
    void StopCoroutineByName(const char* name);
    void StopCoroutineByEnumerator(ScriptingObjectPtr enumerator);
    void StopCoroutine(ScriptCoroutine* coroutine);
    void StopAllCoroutines();
    // The oldest running coroutine first.
    ScriptCoroutine* GetCoroutineListHead() const { return m_Coroutines; }

    // Invoke: a delayed call per request, carrying the method name.
    void InvokeDelayed(const char* name, float delay, float repeatRate);
    void CancelInvoke(const char* name);
    void CancelAllInvokes();
    bool IsInvoking(const char* name) const;
    bool IsInvokingAny() const;

protected:
    void JoinUpdateManager() override;
    void LeaveUpdateManager() override;

private:
    friend struct ScriptCoroutine;
    void ReleaseBinding();
    void CallAwake();
    // The per-frame call of a slot: a checked slot's call inline, anything else (the first
    // call, which also starts the behaviour) through RunUpdateMessageChecked.
    void RunUpdateMessage(int slot);
    void RunUpdateMessageChecked(int slot);
    bool HasMethod(int slot) const;
    ScriptingMethodPtr Method(int slot) const;
    static bool InstanceAlive(int32_t self);
    bool GameObjectActive() const;
    void UnlinkNodes();

    // What every per-frame call reads comes first, next to the base's fields, so that a call
    // reads the behaviour's first cache line only (the checked slots' byte fits in the room
    // after the base's flags; the update node and the method table end before byte 64).
    //
    // Bit 1 << slot for each per-frame slot whose call passed every check under the current
    // binding (not a state machine asset, started, a method that needs no full invoke
    // check): until the binding changes, only the receiver's class and the GameObject's
    // state are looked at again.
    uint8_t m_CheckedFrameSlots;
    BehaviourListNode m_UpdateNode;
    const ScriptingMethodPtr* m_Methods;
    size_t m_MethodCount;
    ScriptAssetCache* m_Cache;
    bool m_DidAwake;
    bool m_DidStart;
    bool m_UseGUILayout;
    bool m_BeingDestroyed;
    int32_t m_Script;
    EngineString m_Name;
    ScriptCoroutine* m_Coroutines; // newest at the back; walked from the front (oldest)
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    BehaviourListNode m_GUINode;
    BehaviourListNode m_RenderObjectNode;
    int32_t m_GUIRegistration;
    IDList* m_ObjectGUIState;
};

// A log entry of the script components and their coroutines: the message with its mode,
// for the object of that instance id.
void ReportBehaviourMessage(const char* message, int32_t mode, int32_t instanceID);

// The chunks of the script components' storage and the components in them.
ObjectSlotPool::Counts GetScriptBehaviourStorageCounts();

// Behaviours that have OnRenderObject, for the render manager (in joining order).
BehaviourListNode& GetRenderObjectBehaviourList();
// Calls RenderObject on every behaviour of the list.
void RenderObjectBehaviours();

// Object::Reset, the reset hook, and with the flag AwakeAfterLoad(4).
void ResetAndAwake(Object* object, bool awake);
// Binds a script object created from code to a class.
void CreateManagedAssetInstanceChecked(ScriptBehaviour& behaviour, ScriptingClassPtr klass,
                                       ScriptingObjectPtr existingInstance);
// A script object (no GameObject) for a ManagedAsset wrapper created without one, after the
// warning.
ScriptBehaviour* CreateManagedAssetForWrapper(ScriptingObjectPtr wrapper);
// A new script object (no GameObject) of the ManagedAsset script with that class name,
// awoken; its wrapper, or null after the logged reason.
ScriptingObjectPtr CreateManagedAssetByName(const char* className);
// The same for the class of a System.Type (null for null), awoken only with the flag; the
// new object's wrapper.
ScriptingObjectPtr CreateManagedAssetFromType(ScriptingObjectPtr systemType, bool awake);

// Installs the loaded-script binder, the execution-order function and the behaviour entries
// of the scripting table.
void InstallScriptBehaviourHooks();
void RegisterScriptBehaviourClass();
