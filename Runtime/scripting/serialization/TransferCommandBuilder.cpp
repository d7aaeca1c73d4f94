// Field discovery: which fields of a script class are serialized, their kinds, and the
// command lists built from them; the per-class table of prebuilt lists.
#include <cstring>
#include <new>
#include <string>

#include "Platform/tarnic/TarnicClass.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/ScriptAssetCache.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/ScriptingThreadGuard.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/scripting/serialization/TransferCommandTable.h"
#include "Runtime/serialization/transfer/RenamedFieldTable.h"
#include "Runtime/text-and-ui/imgui/IIMGUI.h"

namespace {

const int kMaxDepth = 8;
const uint32_t kScriptFieldFlag = 0x800;
const uint32_t kSerializableTypeFlag = 0x2000;
const uint16_t kFieldAccessMask = 0x7;
const uint16_t kFieldPublic = 0x6;
const uint16_t kFieldStatic = 0x10;
const uint16_t kFieldInitOnly = 0x20;
const uint16_t kFieldNotSerialized = 0x80;

struct FieldInfo
{
    ScriptingFieldPtr field;
    ScriptingClassPtr fieldClass;
    int kind;
    uint16_t attributes;
    const char* name;
    uint32_t metaFlags;
    int depth;
    const FieldInfo* parent;
};

struct BuildState
{
    uint16_t key;
    const EngineScriptingClasses& engine;
    const CommonScriptingClasses& common;
};

bool ReferencesOnly(uint16_t key)
{
    return (key >> 8) != 0;
}

bool IsManagedArrayOrList(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return false;
    return ManagedTypeRecordGetKind(ManagedClassGetTypeRecord(klass)) == 0x1d || ManagedClassIsGenericList(klass);
}

EngineString DescribeManagedFieldPath(const FieldInfo& info)
{
    ScriptingClassPtr declaring = ManagedFieldGetDeclaringClass(info.field);
    const char* nameSpace = ManagedClassGetNamespace(declaring);
    char text[1024];
    if (nameSpace != nullptr && nameSpace[0] != '\0')
        std::snprintf(text, sizeof(text), "%s::%s.%s", nameSpace, ManagedClassGetName(declaring), info.name);
    else
        std::snprintf(text, sizeof(text), "%s.%s", ManagedClassGetName(declaring), info.name);
    return EngineString(text);
}

void LogDepthWarning(const FieldInfo& info)
{
    EngineString hierarchy;
    int number = kMaxDepth;
    for (const FieldInfo* f = &info; f != nullptr; f = f->parent, --number) {
        char line[1100];
        std::snprintf(line, sizeof(line), "%i: %s\n", number, DescribeManagedFieldPath(*f).c_str());
        hierarchy += line;
    }
    const EngineString path = DescribeManagedFieldPath(info);
    EngineString message;
    message.resize(path.size() + hierarchy.size() + 512);
    std::snprintf(message.data(), message.size(),
                  "Serialization depth limit %i exceeded at '%s'. There may be an object composition cycle in one or "
                  "more of your serialized classes.\n\nSerialization hierarchy:\n%s",
                  kMaxDepth - 1, path.c_str(), hierarchy.c_str());
    message.resize(std::strlen(message.c_str()));
    int32_t instanceID = 0;
    if (CurrentThreadIsMainThread()) {
        if (ScriptingManager* manager = GetScriptingManager())
            if (ScriptAsset* script = manager->FindScriptByClass(ManagedFieldGetDeclaringClass(info.field)))
                instanceID = script->GetInstanceID();
    }
    ReportLogMessage(message.c_str(), 0, "", 83, 512, instanceID, 0, 0);
}

bool ShouldSerializeManagedField(TransferCommandList& list, ScriptingClassPtr klass, FieldInfo& info,
                                 const BuildState& state)
{
    info.metaFlags = kScriptFieldFlag;
    if ((info.attributes & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized)) != 0)
        return false;
    ScriptingClassPtr engineObject = state.engine.Class(state.engine.object);
    if (info.kind == 0x12) {
        if (state.common.multicastDelegate != nullptr &&
            ManagedClassIsSubclassOf(info.fieldClass, state.common.multicastDelegate))
            return false;
        if (info.fieldClass == ManagedFieldGetDeclaringClass(info.field) &&
            (engineObject == nullptr || !ManagedClassDerivesFrom(info.fieldClass, engineObject)))
            return false;
    }
    if (info.depth >= kMaxDepth && (info.kind == 0x12 || IsManagedArrayOrList(info.fieldClass))) {
        if (list.depthWarning == 0) {
            LogDepthWarning(info);
            list.depthWarning = 1;
        }
        return false;
    }
    if (std::strchr(info.name, '.') != nullptr)
        return false;
    if ((info.attributes & kFieldAccessMask) == kFieldPublic)
        return true;
    ScriptingClassPtr privateVariables = state.engine.Class(state.engine.serializePrivateVariables);
    if (privateVariables != nullptr && ManagedClassHasAttribute(klass, privateVariables))
        return true;
    ScriptingClassPtr serializeField = state.engine.Class(state.engine.serializeField);
    return serializeField != nullptr && ManagedFieldHasAttribute(klass, info.field, serializeField);
}

// The field kind of a class with its type kind; logs an unsupported enum.
ScriptFieldKind SelectKind(ScriptingClassPtr klass, int kind, uint32_t& metaFlags, const FieldInfo* info,
                           const BuildState& state, bool& holdsReferences)
{
    holdsReferences = false;
    static const ScriptFieldKind kScalars[] = {kFieldBool,   kFieldChar,   kFieldSByte, kFieldByte, kFieldShort,
                                               kFieldUShort, kFieldInt,    kFieldUInt,  kFieldLong, kFieldULong,
                                               kFieldFloat,  kFieldDouble, kFieldString};
    if (kind >= 2 && kind <= 14) {
        if (kind == 2)
            metaFlags |= 0x100;
        if (kind == 3)
            metaFlags |= 0x2000000;
        holdsReferences = false;
        return kScalars[kind - 2];
    }
    const EngineScriptingClasses& e = state.engine;
    const struct
    {
        const void* entry;
        ScriptFieldKind kind;
    } math[] = {{e.vector3, kFieldVector3},    {e.vector2, kFieldVector2},       {e.vector4, kFieldVector4},
                {e.rect, kFieldRect},          {e.quaternion, kFieldQuaternion}, {e.matrix4x4, kFieldMatrix4x4},
                {e.bounds, kFieldBounds},      {e.color, kFieldColor},           {e.color32, kFieldColor32},
                {e.layerMask, kFieldLayerMask}};
    for (const auto& m : math) {
        if (m.entry != nullptr && klass == e.Class(m.entry))
            return m.kind;
    }
    if (ManagedClassIsEnum(klass)) {
        ScriptingClassPtr underlying = ManagedEnumGetUnderlyingType(klass);
        const int underlyingKind = ManagedTypeRecordGetKind(ManagedClassGetTypeRecord(underlying));
        if (underlyingKind == 8)
            return kFieldInt;
        if (underlyingKind == 5)
            return kFieldByte;
        char message[1024];
        std::snprintf(message, sizeof(message), "Unsupported enum type '%s' used for field '%s' in class '%s'",
                      ManagedClassGetName(underlying), info != nullptr ? info->name : "",
                      info != nullptr ? ManagedClassGetName(ManagedFieldGetDeclaringClass(info->field)) : "");
        ReportLogMessage(message, 0, "", 195, 1, 0, 0, 0);
        return kFieldNone;
    }
    // Rectangle offsets by their engine class entry; styles by the class the immediate-mode
    // GUI module reports (a style holds references: its backgrounds and font). Curves and
    // gradients wait for their managed classes.
    if (e.rectOffset != nullptr && klass == e.Class(e.rectOffset))
        return kFieldRectOffset;
    if (IIMGUI* imgui = GetIMGUIInterface()) {
        ScriptingClassPtr style = imgui->GetGUIStyleClass();
        if (style != nullptr && klass == style) {
            holdsReferences = true;
            return kFieldGUIStyle;
        }
    }
    ScriptingClassPtr engineObject = e.Class(e.object);
    if (kind == 0x12 && engineObject != nullptr && ManagedClassDerivesFrom(klass, engineObject)) {
        holdsReferences = true;
        return kFieldObjectReference;
    }
    return kFieldNone;
}

bool IsSerializableNestedClass(ScriptingClassPtr klass)
{
    if (klass == nullptr || (ManagedClassGetTypeAttributes(klass) & kSerializableTypeFlag) == 0 ||
        ManagedClassIsAbstract(klass) || ManagedClassIsInterfaceOrGenericParameter(klass) ||
        ManagedClassGetImage(klass) == ManagedCorlibImage())
        return false;
    ScriptAssemblyManager* manager = static_cast<ScriptAssemblyManager*>(GetScriptingManager());
    return manager != nullptr && manager->GetAssemblyIndex(ManagedClassGetImage(klass)) != -1;
}

void BuildList(ScriptingClassPtr klass, int depth, const FieldInfo* parent, TransferCommandList& list, bool isBase,
               const BuildState& state, TransferCommandList& root, const char* holder = nullptr);

TransferCommand MakeCommand(TransferCommandType type, const FieldInfo& info, ScriptingClassPtr klass,
                            ScriptFieldKind kind)
{
    TransferCommand command = {};
    command.type = type;
    command.kind = kind;
    command.name = info.name;
    command.typeName = klass != nullptr ? ManagedClassGetName(klass) : "Generic Managed";
    command.fieldClass = klass;
    command.field = info.field;
    command.offset = ManagedFieldGetOffset(info.field);
    command.metaFlags = info.metaFlags;
    command.nestedIsValueType = klass != nullptr && ManagedClassIsValueType(klass);
    return command;
}

// Appends the command and the nested list after it (unless references-only and empty).
void AppendNested(TransferCommandList& list, TransferCommand command, const TransferCommandList& nested,
                  const BuildState& state)
{
    if (ReferencesOnly(state.key) && nested.commands.empty())
        return;
    command.nestedCount = static_cast<int32_t>(nested.commands.size());
    list.commands.push_back(command);
    for (const TransferCommand& c : nested.commands)
        list.commands.push_back(c);
}

void AddFieldCommand(FieldInfo& info, TransferCommandList& list, const BuildState& state, TransferCommandList& root)
{
    if (IsManagedArrayOrList(info.fieldClass)) {
        const bool isList = ManagedClassIsGenericList(info.fieldClass);
        ScriptingClassPtr element =
            isList ? ManagedTypeRecordGetClassOrElementClass(
                         ManagedFieldGetTypeRecord(ManagedListGetItemsField(info.fieldClass)))
                   : ManagedTypeRecordGetClassOrElementClass(ManagedFieldGetTypeRecord(info.field));
        if (element == nullptr)
            return;
        const int elementKind = ManagedTypeRecordGetKind(ManagedClassGetTypeRecord(element));
        FieldInfo elementInfo = info;
        elementInfo.depth = info.depth + 1;
        elementInfo.parent = &info;
        uint32_t metaFlags = info.metaFlags;
        bool holdsReferences = false;
        ScriptFieldKind kind = SelectKind(element, elementKind, metaFlags, &info, state, holdsReferences);
        info.metaFlags = metaFlags;
        TransferCommand command = MakeCommand(kCommandArray, info, element, kind);
        command.isList = isList;
        if (kind != kFieldNone) {
            if (!ReferencesOnly(state.key) || holdsReferences)
                list.commands.push_back(command);
            return;
        }
        if ((elementKind == 0x11 || elementKind == 0x12) && IsSerializableNestedClass(element)) {
            TransferCommandList nested;
            nested.depthWarning = list.depthWarning;
            BuildList(element, elementInfo.depth, &info, nested, false, state, root);
            AppendNested(list, command, nested, state);
            list.depthWarning |= nested.depthWarning;
        }
        return;
    }
    bool holdsReferences = false;
    ScriptFieldKind kind = SelectKind(info.fieldClass, info.kind, info.metaFlags, &info, state, holdsReferences);
    if (kind != kFieldNone) {
        if (!ReferencesOnly(state.key) || holdsReferences)
            list.commands.push_back(MakeCommand(kCommandValue, info, info.fieldClass, kind));
        return;
    }
    if ((info.kind == 0x11 || info.kind == 0x12) && IsSerializableNestedClass(info.fieldClass)) {
        TransferCommandList nested;
        nested.depthWarning = list.depthWarning;
        BuildList(info.fieldClass, info.depth + 1, &info, nested, false, state, root);
        AppendNested(list, MakeCommand(kCommandNested, info, info.fieldClass, kFieldNone), nested, state);
        list.depthWarning |= nested.depthWarning;
    }
}

void AddCallbackCommand(ScriptingClassPtr klass, TransferCommandType type, const void* entry, TransferCommandList& list,
                        const BuildState& state)
{
    ScriptingClassPtr receiver = state.engine.Class(state.engine.iSerializationCallbackReceiver);
    ScriptingMethodPtr method = state.engine.Method(entry);
    if (receiver == nullptr || method == nullptr || !ManagedClassDerivesFrom(klass, receiver))
        return;
    TransferCommand command = {};
    command.type = type;
    command.callback = method;
    list.commands.push_back(command);
}

// The field's former names (FormerlySerializedAs) go into the checked-read list's table under
// the type name of the node holding the field.
void AddFormerNames(const FieldInfo& info, const char* holder, TransferCommandList& root, const BuildState& state)
{
    if (state.key != kTransferKeyCheckedRead)
        return;
    // Renames registered with the global table for this type (a managed engine class whose
    // stored field had an older name) reach the script's fields too.
    if (const RenamedFieldTable* global = GetRenamedFieldTable()) {
        if (const RenamedFieldTable::NameSet* names = global->Find(holder, info.name)) {
            for (const char* oldName : *names) {
                if (root.renames == nullptr)
                    root.renames =
                        new (VORLA_MALLOC(kMemLabelScriptManager, sizeof(RenamedFieldTable))) RenamedFieldTable(true);
                root.renames->Insert(holder, oldName, info.name);
            }
        }
    }
    ScriptingClassPtr attribute = state.engine.Class(state.engine.formerlySerializedAsAttribute);
    if (attribute == nullptr || !ManagedFieldHasAttribute(nullptr, info.field, attribute))
        return;
    // The attributes are managed objects; lists are also built on loading threads.
    ScriptingThreadGuard guard;
    ScriptingFieldPtr nameField = nullptr;
    std::vector<ScriptingFieldPtr> attributeFields;
    ManagedClassGetFields(attribute, attributeFields);
    for (ScriptingFieldPtr f : attributeFields)
        if (std::strcmp(ManagedFieldGetName(f), "m_oldName") == 0)
            nameField = f;
    ScriptingArrayPtr attributes = ManagedFieldGetCustomAttributes(info.field, attribute);
    if (nameField == nullptr || attributes == nullptr)
        return;
    for (int32_t i = 0; i < ManagedArrayLength(attributes); ++i) {
        ScriptingObjectPtr instance = ManagedArrayGetReference(attributes, i);
        if (instance == nullptr)
            continue;
        ScriptingStringPtr oldName = *reinterpret_cast<ScriptingStringPtr*>(reinterpret_cast<char*>(instance) +
                                                                            ManagedFieldGetOffset(nameField));
        const EngineString text = ManagedStringToUtf8(oldName);
        if (text.empty())
            continue;
        if (root.renames == nullptr)
            root.renames =
                new (VORLA_MALLOC(kMemLabelScriptManager, sizeof(RenamedFieldTable))) RenamedFieldTable(true);
        root.renames->Insert(holder, text.c_str(), info.name);
    }
}

void BuildList(ScriptingClassPtr klass, int depth, const FieldInfo* parent, TransferCommandList& list, bool isBase,
               const BuildState& state, TransferCommandList& root, const char* holder)
{
    const EngineScriptingClasses& e = state.engine;
    // A base class's fields sit in the node of the class it was reached from.
    if (holder == nullptr)
        holder = ManagedClassGetName(klass);
    if (!isBase)
        AddCallbackCommand(klass, kCommandBeforeSerialize, e.iSerializationCallbackReceiver_OnBeforeSerialize, list,
                           state);
    ScriptingClassPtr base = ManagedClassGetParent(klass);
    if (base != nullptr && base != e.Class(e.scriptBehaviour) && base != e.Class(e.managedAsset) &&
        base != e.Class(e.object) && base != state.common.systemObject && !ManagedClassIsValueType(klass))
        BuildList(base, depth, nullptr, list, true, state, root, holder);
    std::vector<ScriptingFieldPtr> fields;
    ManagedClassGetFields(klass, fields);
    for (ScriptingFieldPtr field : fields) {
        FieldInfo info = {};
        info.field = field;
        ScriptingTypePtr type = ManagedFieldGetTypeRecord(field);
        info.fieldClass = ManagedClassFromTypeRecord(type);
        info.kind = ManagedTypeRecordGetKind(type);
        info.attributes = ManagedFieldGetAttributes(field);
        info.name = ManagedFieldGetName(field);
        info.depth = depth;
        info.parent = parent;
        if (ShouldSerializeManagedField(list, klass, info, state)) {
            AddFormerNames(info, holder, root, state);
            AddFieldCommand(info, list, state, root);
        }
    }
    if (!isBase)
        AddCallbackCommand(klass, kCommandAfterDeserialize, e.iSerializationCallbackReceiver_OnAfterDeserialize, list,
                           state);
}

const uint16_t kPrebuiltKeys[] = {kTransferKeyStreamRead, kTransferKeyStreamWrite, kTransferKeyTypeTree,
                                  kTransferKeyRemap, kTransferKeyCheckedRead};
const int kTableSlots = 9;

} // namespace

struct TransferCommandTable
{
    void* reserved;
    int32_t used;
    struct Slot
    {
        uint16_t key;
        TransferCommandList list;
    } slots[kTableSlots];
};

void BuildTransferCommands(ScriptingClassPtr klass, uint16_t key, TransferCommandList& list)
{
    ScriptingManager* manager = GetScriptingManager();
    if (klass == nullptr || manager == nullptr)
        return;
    BuildState state{key, GetEngineScriptingClasses(), manager->GetCommonClasses()};
    BuildList(klass, 0, nullptr, list, false, state, list);
}

TransferCommandList::~TransferCommandList()
{
    if (renames != nullptr) {
        renames->~RenamedFieldTable();
        VORLA_FREE(kMemLabelScriptManager, renames);
    }
}

TransferCommandTable* BuildTransferCommandTable(ScriptingClassPtr klass)
{
    void* memory = VORLA_MALLOC(kMemLabelScriptManager, sizeof(TransferCommandTable));
    TransferCommandTable* table = static_cast<TransferCommandTable*>(memory);
    table->reserved = nullptr;
    table->used = 0;
    for (auto& slot : table->slots) {
        slot.key = 0;
        new (&slot.list) TransferCommandList(kMemLabelDynamicArray);
    }
    uint8_t warned = 0;
    for (uint16_t key : kPrebuiltKeys) {
        auto& slot = table->slots[table->used++];
        slot.key = key;
        slot.list.depthWarning = warned;
        BuildTransferCommands(klass, key, slot.list);
        warned |= slot.list.depthWarning;
    }
    return table;
}

const TransferCommandList* FindTransferCommandList(const TransferCommandTable* table, uint16_t key)
{
    if (table == nullptr)
        return nullptr;
    for (int32_t i = 0; i < table->used; ++i) {
        if (table->slots[i].key == key)
            return &table->slots[i].list;
    }
    return nullptr;
}

void DestroyTransferCommandTable(TransferCommandTable* table)
{
    if (table == nullptr)
        return;
    for (auto& slot : table->slots)
        slot.list.~TransferCommandList();
    VORLA_FREE(kMemLabelScriptManager, table);
}

const TransferCommandList* GetCachedTransferCommands(ScriptAssetCache* cache, uint16_t key)
{
    if (cache == nullptr)
        return nullptr;
    TransferCommandTable* table = __atomic_load_n(&cache->transferCommands, __ATOMIC_ACQUIRE);
    while (table == nullptr) {
        TransferCommandTable* built = BuildTransferCommandTable(cache->klass);
        TransferCommandTable* expected = nullptr;
        if (__atomic_compare_exchange_n(&cache->transferCommands, &expected, built, false, __ATOMIC_SEQ_CST,
                                        __ATOMIC_SEQ_CST)) {
            table = built;
        } else {
            DestroyTransferCommandTable(built);
            table = __atomic_load_n(&cache->transferCommands, __ATOMIC_ACQUIRE);
        }
    }
    return FindTransferCommandList(table, key);
}
