// Running script-field command lists with the stream write, stream read and type-tree
// backends. The bytes written are exactly the leaves of the type trees, in tree order.
#include <cstring>
#include <mutex>
#include <type_traits>
#include <vector>

#include "Platform/tarnic/TarnicClass.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicObject.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptAssetCache.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/ScriptingThreadGuard.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/scripting/serialization/TransferCommandTable.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/transfer/CheckedReadTransfer.h"
#include "Runtime/serialization/transfer/PPtrRemapTransfer.h"
#include "Runtime/serialization/transfer/PPtrTransfer.h"
#include "Runtime/serialization/transfer/StreamReadTransfer.h"
#include "Runtime/serialization/transfer/StreamWriteTransfer.h"
#include "Runtime/serialization/transfer/TransferFlags.h"
#include "Runtime/serialization/transfer/TypeTreeGenerator.h"
#include "Runtime/text-and-ui/imgui/GUIStyle.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/textures/Texture2D.h"

namespace {

const uint32_t kAlignedFloats = 0x200000;

// Where the commands of a list find their fields.
struct Holder
{
    uint8_t* address; // null: no instance (a type tree of the class)
    bool isObject;    // an object (fields at address + offset) or an inline value (offset - header)
};

uint8_t* FieldAddress(const Holder& holder, int32_t offset)
{
    if (holder.address == nullptr)
        return nullptr;
    return holder.address + offset - (holder.isObject ? 0 : static_cast<int32_t>(kTarnicObjectHeaderSize));
}

template <class T> constexpr bool kIsTypeTree = std::is_same_v<T, TypeTreeGenerator>;
template <class T> constexpr bool kIsReading = T::IsReading();
// The checked read finds each field by name in the stored tree: what is absent keeps its
// value, so values are loaded from the object before they are read over.
template <class T> constexpr bool kIsChecked = std::is_same_v<T, CheckedReadTransfer>;
template <class T> constexpr bool kIsRemap = T::IsRemapping();
// Whether the transfer stores values into the object: reads, and remaps that write back.
template <class T> bool StoresValues(T& transfer)
{
    if constexpr (T::IsReading())
        return true;
    else if constexpr (T::IsRemapping())
        return transfer.GetWriteBack();
    else
        return (void)transfer, false;
}
template <class T> constexpr bool kLoadsBefore = !T::IsReading() || std::is_same_v<T, CheckedReadTransfer>;

// Opens a named group (a struct, nested class or array field) in the backends that walk a
// tree; false when the checked read finds it absent. Close it with CloseGroup when opened.
template <class T> bool OpenGroup(T& transfer, const char* name, const char* typeName, uint8_t* address, uint32_t flags)
{
    if constexpr (kIsTypeTree<T>) {
        transfer.BeginField(name, typeName, address, static_cast<int32_t>(flags));
        return true;
    } else if constexpr (kIsChecked<T>) {
        return transfer.BeginField(name, typeName, nullptr, true) != CheckedReadTransfer::kFieldAbsent;
    } else {
        (void)transfer, (void)name, (void)typeName, (void)address, (void)flags;
        return true;
    }
}

template <class T> void CloseGroup(T& transfer)
{
    if constexpr (kIsTypeTree<T> || kIsChecked<T>)
        transfer.EndField();
}

// A value of type V at address (a temporary without storage).
template <class V, class T>
void TransferScalar(T& transfer, uint8_t* address, const char* name, uint32_t flags, bool alignAfter)
{
    V value{};
    if constexpr (kIsTypeTree<T>) {
        // The tree records where the field sits in the instance; it only reads the value.
        transfer.Transfer(address != nullptr ? *reinterpret_cast<V*>(address) : value, name,
                          static_cast<int32_t>(flags));
        if (alignAfter)
            transfer.Align();
        return;
    }
    if (address != nullptr && kLoadsBefore<T>)
        std::memcpy(&value, address, sizeof(V));
    transfer.Transfer(value, name, static_cast<int32_t>(flags));
    if (address != nullptr && kIsReading<T>)
        std::memcpy(address, &value, sizeof(V));
    if (alignAfter)
        transfer.Align();
}

// Floats under named children (a vector, quaternion, colour, rectangle or matrix).
template <class T>
void TransferFloatGroup(T& transfer, uint8_t* address, const char* name, const char* typeName, uint32_t flags,
                        const char* const* names, int count, int16_t version, uint32_t childFlags = 0,
                        const int* order = nullptr)
{
    float values[16] = {};
    if (address != nullptr && kLoadsBefore<T>)
        std::memcpy(values, address, sizeof(float) * count);
    if (!OpenGroup(transfer, name, typeName, address, flags))
        return;
    if constexpr (kIsTypeTree<T>) {
        if (version != 1)
            transfer.SetVersion(version);
    }
    // The tree records the floats' places in the instance.
    float* fields = kIsTypeTree<T> && address != nullptr ? reinterpret_cast<float*>(address) : values;
    for (int i = 0; i < count; ++i)
        transfer.Transfer(fields[order != nullptr ? order[i] : i], names[i], static_cast<int32_t>(childFlags));
    CloseGroup(transfer);
    if (address != nullptr && kIsReading<T>)
        std::memcpy(address, values, sizeof(float) * count);
}

template <class T> void TransferString(T& transfer, uint8_t* address, const char* name, uint32_t flags)
{
    ScriptingStringPtr* slot = reinterpret_cast<ScriptingStringPtr*>(address);
    EngineString text;
    if constexpr (kIsChecked<T>) {
        // Only a present field is stored (a stored "" included); an absent one keeps its
        // reference, null staying null. A present one that no converter reads becomes "".
        transfer.Transfer(text, name, static_cast<int32_t>(flags));
        if (slot != nullptr && transfer.LastFieldWasRead())
            *slot = ManagedStringFromUtf8Bytes(text.data(), text.size());
        return;
    }
    if (slot != nullptr && kLoadsBefore<T>)
        text = ManagedStringToUtf8(*slot);
    transfer.Transfer(text, name, static_cast<int32_t>(flags));
    if (slot != nullptr && kIsReading<T>)
        *slot = ManagedStringFromUtf8Bytes(text.data(), text.size());
}

// A field slot the loading thread left null, with what it should name.
struct DeferredReference
{
    TarnicGCHandle owner; // keeps the object (or array) holding the slot alive
    ScriptingObjectPtr* slot;
    int32_t instanceID;
    ScriptingClassPtr fieldClass;
};

std::mutex gDeferredMutex;
std::vector<DeferredReference> gDeferred;

// A read from a file on either thread: the objects it names may be read after it.
bool ReadsFromFile(int32_t transferFlags)
{
    return (transferFlags & (kTransferLoadingThread | kTransferSerializedFile)) != 0 || !CurrentThreadIsMainThread();
}

void DeferReference(ScriptingObjectPtr* slot, int32_t instanceID, ScriptingClassPtr fieldClass)
{
    TarnicObject* owner = tarnic_gc_object_containing(slot);
    if (owner == nullptr)
        return;
    std::lock_guard<std::mutex> lock(gDeferredMutex);
    gDeferred.push_back({tarnic_gchandle_new_pinned(owner), slot, instanceID, fieldClass});
}

template <class T>
void TransferReference(T& transfer, uint8_t* address, const char* name, uint32_t flags, ScriptingClassPtr fieldClass)
{
    ScriptingObjectPtr* slot = reinterpret_cast<ScriptingObjectPtr*>(address);
    int32_t instanceID = 0;
    if (slot != nullptr && kLoadsBefore<T>)
        instanceID = ManagedObjectGetInstanceID(*slot);
    if constexpr (kIsTypeTree<T>) {
        EngineString typeName("PPtr<$");
        typeName += ManagedClassGetName(fieldClass);
        typeName += ">";
        // The tree pools its own copy of the type name.
        transfer.BeginField(name, typeName.c_str(), address, static_cast<int32_t>(flags));
        TransferPPtr(instanceID, transfer);
        transfer.EndField();
    } else if constexpr (kIsChecked<T>) {
        // Any stored reference type reads: the class check below decides. Absent, the
        // field keeps its value.
        if (transfer.BeginField(name, "PPtr", nullptr, true) == CheckedReadTransfer::kFieldAbsent)
            return;
        TransferPPtr(instanceID, transfer);
        transfer.EndField();
    } else {
        TransferPPtr(instanceID, transfer);
    }
    if (slot != nullptr && StoresValues(transfer)) {
        ScriptingObjectPtr object = InstanceIDToScriptingObject(instanceID, transfer.GetFlags());
        // A reference to an object of another class is stored as null.
        if (object != nullptr && !ManagedClassDerivesFrom(ManagedObjectGetClass(object), fieldClass))
            object = nullptr;
        *slot = object;
        if (object == nullptr && instanceID != 0 && ReadsFromFile(transfer.GetFlags()))
            DeferReference(slot, instanceID, fieldClass);
    }
}

ScriptingObjectPtr NewNestedObject(ScriptingClassPtr klass);

// ---- rectangle offsets and styles ---------------------------------------------------------
// A managed RectOffset or GUIStyle keeps its engine record in its first field. The stored
// form is the record's own: four ints, or the style body (name, eight states, four offsets,
// font, then the text and size settings); the clip offset is not stored.

struct StoredRectOffset : RectOffset
{
    static const char* GetTypeString() { return "RectOffset"; }
};

struct StoredStyleState : GUIStyleState
{
    static const char* GetTypeString() { return "GUIStyleState"; }
};

// Each part goes through a copy of the stored type and back, so that every backend names it.
template <class Stored, class Part, class T> void TransferPart(T& transfer, Part& part, const char* name)
{
    Stored stored;
    static_cast<Part&>(stored) = part;
    transfer.Transfer(stored, name);
    part = static_cast<Part&>(stored);
}

template <class T> void TransferStyleBody(T& transfer, GUIStyle& style)
{
    static const char* const kStates[] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                          "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
    static const char* const kOffsets[] = {"m_Border", "m_Margin", "m_Padding", "m_Overflow"};
    transfer.Transfer(style.m_Name, "m_Name");
    transfer.Align();
    for (int i = 0; i < 8; ++i)
        TransferPart<StoredStyleState>(transfer, style.GetStyleState(i), kStates[i]);
    for (int i = 0; i < 4; ++i)
        TransferPart<StoredRectOffset>(transfer, style.GetRectOffset(i), kOffsets[i]);
    transfer.Transfer(style.m_Font, "m_Font");
    transfer.Transfer(style.m_FontSize, "m_FontSize");
    transfer.Transfer(style.m_FontStyle, "m_FontStyle");
    transfer.Transfer(style.m_Alignment, "m_Alignment");
    transfer.Transfer(style.m_WordWrap, "m_WordWrap");
    transfer.Transfer(style.m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(style.m_TextClipping, "m_TextClipping");
    transfer.Transfer(style.m_ImagePosition, "m_ImagePosition");
    transfer.Transfer(style.m_ContentOffset, "m_ContentOffset", static_cast<int32_t>(kAlignedFloats));
    transfer.Transfer(style.m_FixedWidth, "m_FixedWidth");
    transfer.Transfer(style.m_FixedHeight, "m_FixedHeight");
    transfer.Transfer(style.m_StretchWidth, "m_StretchWidth");
    transfer.Transfer(style.m_StretchHeight, "m_StretchHeight");
    transfer.Align();
}

struct StoredStyle
{
    GUIStyle value;
    static const char* GetTypeString() { return "GUIStyle"; }
    template <class T> void Transfer(T& transfer) { TransferStyleBody(transfer, value); }
};

struct StoredOffsetField
{
    StoredRectOffset value;
    static const char* GetTypeString() { return "RectOffset"; }
    template <class T> void Transfer(T& transfer) { value.Transfer(transfer); }
};

// A RectOffset (Record RectOffset, Stored StoredOffsetField) or GUIStyle field: the record
// behind the managed object is transferred through a temporary value; a read stores it into
// the record, making the managed object when the field is null. A style read then runs the
// style's "InternalOnAfterDeserialize".
template <class Record, class Stored, class T>
void TransferRecordField(T& transfer, uint8_t* address, const char* name, uint32_t flags, ScriptingClassPtr klass)
{
    ScriptingObjectPtr* slot = reinterpret_cast<ScriptingObjectPtr*>(address);
    Record* record = nullptr;
    if (slot != nullptr && *slot != nullptr)
        record = *static_cast<Record**>(ManagedObjectUnbox(*slot));
    Stored stored;
    if (record != nullptr && kLoadsBefore<T>)
        static_cast<Record&>(stored.value) = *record;
    if constexpr (kIsChecked<T>) {
        // Absent, the field keeps its value; a missing member keeps the record's.
        if (transfer.BeginField(name, Stored::GetTypeString(), nullptr, true) == CheckedReadTransfer::kFieldAbsent)
            return;
        stored.Transfer(transfer);
        transfer.EndField();
    } else {
        transfer.Transfer(stored, name, static_cast<int32_t>(flags));
    }
    if (slot == nullptr || !StoresValues(transfer))
        return;
    if constexpr (kIsReading<T>) {
        if (transfer.GetCacheReader().HasFailed())
            return;
    }
    if (*slot == nullptr) {
        if constexpr (!kIsReading<T>)
            return;
        *slot = NewNestedObject(klass);
        if (*slot == nullptr)
            return;
        record = *static_cast<Record**>(ManagedObjectUnbox(*slot));
    }
    if (record == nullptr)
        return;
    *record = static_cast<Record&>(stored.value);
    if constexpr (kIsReading<T> && std::is_same_v<Record, GUIStyle>) {
        if (ScriptingMethodPtr method = FindManagedMethod(klass, "InternalOnAfterDeserialize"))
            ScriptingInvocationNoArgs(*slot, method).CallIgnoringException();
    }
}

// Fields of 1 or 2 bytes align after themselves; array elements do not (the array does).
template <class T>
void TransferValue(T& transfer, ScriptFieldKind kind, uint8_t* address, const char* name, uint32_t flags,
                   ScriptingClassPtr klass, bool element = false)
{
    const bool align = !element;
    static const char* const kXYZW[] = {"x", "y", "z", "w"};
    static const char* const kRGBA[] = {"r", "g", "b", "a"};
    static const char* const kRect[] = {"x", "y", "width", "height"};
    static const char* const kMatrix[] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                          "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
    // eRC is row R, column C of the column-major matrix: float index C * 4 + R.
    static const int kMatrixOrder[] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    switch (kind) {
    case kFieldBool:
        TransferScalar<uint8_t>(transfer, address, name, flags, align);
        // A stored byte other than 0 or 1 is true: a bool field may hold only those two.
        if constexpr (kIsReading<T>) {
            if (address != nullptr)
                *address = *address != 0 ? 1 : 0;
        }
        break;
    case kFieldByte:
        TransferScalar<uint8_t>(transfer, address, name, flags, align);
        break;
    case kFieldSByte:
        TransferScalar<int8_t>(transfer, address, name, flags, align);
        break;
    case kFieldChar:
    case kFieldUShort:
        TransferScalar<uint16_t>(transfer, address, name, flags, align);
        break;
    case kFieldShort:
        TransferScalar<int16_t>(transfer, address, name, flags, align);
        break;
    case kFieldInt:
        TransferScalar<int32_t>(transfer, address, name, flags, false);
        break;
    case kFieldUInt:
        TransferScalar<uint32_t>(transfer, address, name, flags, false);
        break;
    case kFieldLong:
        TransferScalar<int64_t>(transfer, address, name, flags, false);
        break;
    case kFieldULong:
        TransferScalar<uint64_t>(transfer, address, name, flags, false);
        break;
    case kFieldFloat:
        TransferScalar<float>(transfer, address, name, flags, false);
        break;
    case kFieldDouble:
        TransferScalar<double>(transfer, address, name, flags, false);
        break;
    case kFieldString:
        TransferString(transfer, address, name, flags);
        break;
    case kFieldVector2:
        TransferFloatGroup(transfer, address, name, "Vector2f", flags | kAlignedFloats, kXYZW, 2, 1);
        break;
    case kFieldVector3:
        TransferFloatGroup(transfer, address, name, "Vector3f", flags | kAlignedFloats, kXYZW, 3, 1);
        break;
    case kFieldVector4:
        TransferFloatGroup(transfer, address, name, "Vector4f", flags | kAlignedFloats, kXYZW, 4, 1);
        break;
    case kFieldQuaternion:
        TransferFloatGroup(transfer, address, name, "Quaternionf", flags | kAlignedFloats, kXYZW, 4, 1);
        break;
    case kFieldRect:
        TransferFloatGroup(transfer, address, name, "Rectf", flags, kRect, 4, 2);
        break;
    case kFieldColor:
        TransferFloatGroup(transfer, address, name, "ColorRGBA", flags | kAlignedFloats, kRGBA, 4, 1, 0x1);
        break;
    case kFieldMatrix4x4:
        TransferFloatGroup(transfer, address, name, "Matrix4x4f", flags, kMatrix, 16, 1, 0, kMatrixOrder);
        break;
    case kFieldBounds: {
        if (!OpenGroup(transfer, name, "AABB", address, flags))
            break;
        TransferFloatGroup(transfer, address, "m_Center", "Vector3f", kAlignedFloats, kXYZW, 3, 1);
        TransferFloatGroup(transfer, address != nullptr ? address + 12 : nullptr, "m_Extent", "Vector3f",
                           kAlignedFloats, kXYZW, 3, 1);
        CloseGroup(transfer);
        break;
    }
    case kFieldColor32:
    case kFieldLayerMask: {
        uint32_t bits = 0;
        if (address != nullptr && kLoadsBefore<T>)
            std::memcpy(&bits, address, 4);
        if (!OpenGroup(transfer, name, kind == kFieldColor32 ? "ColorRGBA" : "BitField", address, flags))
            break;
        if constexpr (kIsTypeTree<T>)
            transfer.SetVersion(2);
        // A packed colour is one 32-bit value of the data's byte order: read back, its bytes
        // in memory are r, g, b, a again whichever order the data has.
        transfer.Transfer(bits, kind == kFieldColor32 ? "rgba" : "m_Bits", kind == kFieldColor32 ? 0x1 : 0x400001);
        CloseGroup(transfer);
        if (address != nullptr && kIsReading<T>)
            std::memcpy(address, &bits, 4);
        break;
    }
    case kFieldObjectReference:
        TransferReference(transfer, address, name, flags, klass);
        break;
    case kFieldRectOffset:
        TransferRecordField<RectOffset, StoredOffsetField>(transfer, address, name, flags, klass);
        break;
    case kFieldGUIStyle:
        TransferRecordField<GUIStyle, StoredStyle>(transfer, address, name, flags, klass);
        break;
    case kFieldNone:
        break;
    }
}

// The item array and count of a list object.
struct ListLayout
{
    int32_t itemsOffset;
    int32_t sizeOffset;
};

ListLayout LayoutOfList(ScriptingClassPtr listClass)
{
    std::vector<ScriptingFieldPtr> fields;
    ManagedClassGetFields(listClass, fields);
    ScriptingFieldPtr items = ManagedListGetItemsField(listClass);
    ListLayout layout = {ManagedFieldGetOffset(items), -1};
    for (size_t i = 0; i + 1 < fields.size(); ++i)
        if (fields[i] == items)
            layout.sizeOffset = ManagedFieldGetOffset(fields[i + 1]);
    return layout;
}

size_t ElementSize(ScriptingClassPtr element)
{
    return ManagedClassIsValueType(element) ? element->m_ValueSize : sizeof(void*);
}

// A new object of the class with its parameterless constructor; null (logged) when it threw.
ScriptingObjectPtr NewNestedObject(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = ManagedObjectNew(klass);
    ScriptingObjectPtr exception = nullptr;
    if (object != nullptr && !ManagedObjectRunDefaultConstructor(object, &exception)) {
        LogManagedException(exception, 0, nullptr);
        return nullptr;
    }
    return object;
}

template <class T> size_t RunCommands(const TransferCommand* commands, size_t count, T& transfer, const Holder& holder);

// The nested commands on a nested object or inline value.
template <class T>
void RunNested(const TransferCommand& command, const TransferCommand* nested, T& transfer, uint8_t* address,
               bool fillNull)
{
    Holder inner = {nullptr, false};
    if (command.nestedIsValueType) {
        inner = {address, false};
    } else if (address != nullptr) {
        ScriptingObjectPtr* slot = reinterpret_cast<ScriptingObjectPtr*>(address);
        if (*slot == nullptr && fillNull)
            *slot = NewNestedObject(command.fieldClass);
        inner = {reinterpret_cast<uint8_t*>(*slot), true};
    } else if (kIsTypeTree<T>) {
        // A tree without instance: a temporary instance serves as holder.
        inner = {reinterpret_cast<uint8_t*>(NewNestedObject(command.fieldClass)), true};
    }
    if constexpr (kIsRemap<T>) {
        // References inside a nested class are seen with 0x800.
        transfer.PushMetaFlag(0x800);
        RunCommands(nested, static_cast<size_t>(command.nestedCount), transfer, inner);
        transfer.PopMetaFlag();
    } else {
        RunCommands(nested, static_cast<size_t>(command.nestedCount), transfer, inner);
    }
}

template <class T>
void RunArray(const TransferCommand& command, const TransferCommand* nested, T& transfer, uint8_t* address)
{
    const bool nestedElements = command.kind == kFieldNone;
    ScriptingClassPtr element = command.fieldClass;
    const size_t elementSize = ElementSize(element);
    ScriptingObjectPtr* fieldSlot = reinterpret_cast<ScriptingObjectPtr*>(address);
    ScriptingClassPtr listClass = nullptr;
    ListLayout layout = {0, -1};
    if (command.isList) {
        listClass = ManagedClassFromTypeRecord(ManagedFieldGetTypeRecord(command.field));
        layout = LayoutOfList(listClass);
    }
    // {array, length} now in the field.
    ScriptingArrayPtr array = nullptr;
    int32_t length = -1;
    if (fieldSlot != nullptr && *fieldSlot != nullptr) {
        if (command.isList) {
            uint8_t* list = reinterpret_cast<uint8_t*>(*fieldSlot);
            array = *reinterpret_cast<ScriptingArrayPtr*>(list + layout.itemsOffset);
            length = layout.sizeOffset >= 0 ? *reinterpret_cast<int32_t*>(list + layout.sizeOffset) : 0;
        } else {
            array = reinterpret_cast<ScriptingArrayPtr>(*fieldSlot);
            length = ManagedArrayLength(array);
        }
        if (array == nullptr)
            length = 0;
    }
    const uint32_t flags = command.metaFlags;
    const bool smallElements = command.kind == kFieldBool || command.kind == kFieldByte ||
                               command.kind == kFieldSByte || command.kind == kFieldChar ||
                               command.kind == kFieldShort || command.kind == kFieldUShort;
    if constexpr (kIsTypeTree<T>) {
        transfer.BeginField(command.name, nestedElements ? command.typeName : "vector", address,
                            static_cast<int32_t>(flags));
        transfer.BeginArray("Array", "Array", address, 0);
        if (nestedElements) {
            transfer.BeginField("data", command.typeName, nullptr, 0);
            RunNested(command, nested, transfer, nullptr, false);
            transfer.EndField();
        } else {
            TransferValue(transfer, command.kind, nullptr, "data", 0, element, true);
        }
        transfer.EndVariableSizeField();
        if (command.kind == kFieldBool || command.kind == kFieldByte)
            transfer.Align();
        transfer.EndField();
        if (smallElements)
            transfer.Align();
        return;
    } else if constexpr (kIsChecked<T>) {
        // An absent array keeps its value.
        if (!OpenGroup(transfer, command.name, nestedElements ? command.typeName : "vector", address, flags))
            return;
        int32_t count = length < 0 ? 0 : length;
        if (!transfer.BeginArray("Array", "Array", &count)) {
            CloseGroup(transfer);
            return;
        }
        if (count < 0 || static_cast<int64_t>(count) > transfer.GetBytesLeftAt(transfer.GetCurrentBytePosition())) {
            ErrorString("A stored array of a script field is longer than the data that holds it");
            transfer.GetCacheReader().ReportCorrupted();
            transfer.EndArray();
            CloseGroup(transfer);
            return;
        }
        // An array of the stored length is reused; another is replaced.
        const ScriptingArrayPtr existing = array;
        if (array == nullptr || ManagedArrayLength(array) != count)
            array = ManagedArrayNew(element, count);
        if (array == nullptr) {
            transfer.EndArray();
            CloseGroup(transfer);
            return;
        }
        transfer.SetArrayIndex(0);
        for (int32_t i = 0; i < count; ++i) {
            uint8_t* elementAddress = static_cast<uint8_t*>(ManagedArrayElementAddress(array, i, elementSize));
            if (nestedElements) {
                if (transfer.BeginField("data", command.typeName, nullptr, true) == CheckedReadTransfer::kFieldAbsent)
                    continue;
                RunNested(command, nested, transfer, elementAddress, true);
                transfer.EndField();
            } else {
                TransferValue(transfer, command.kind, elementAddress, "data", 0, element, true);
            }
            if (transfer.GetCacheReader().HasFailed())
                break;
        }
        transfer.EndArray();
        CloseGroup(transfer);
        if (fieldSlot == nullptr || transfer.GetCacheReader().HasFailed())
            return;
        if (command.isList) {
            if (*fieldSlot == nullptr)
                *fieldSlot = NewNestedObject(listClass);
            if (*fieldSlot == nullptr)
                return;
            uint8_t* list = reinterpret_cast<uint8_t*>(*fieldSlot);
            *reinterpret_cast<ScriptingArrayPtr*>(list + layout.itemsOffset) = array;
            if (layout.sizeOffset >= 0)
                *reinterpret_cast<int32_t*>(list + layout.sizeOffset) = count;
        } else if (array != existing) {
            *fieldSlot = reinterpret_cast<ScriptingObjectPtr>(array);
        }
    } else if constexpr (kIsRemap<T>) {
        if (fieldSlot == nullptr)
            return;
        if (*fieldSlot == nullptr || array == nullptr) {
            // With write-back a null array of references becomes an empty array.
            if (transfer.GetWriteBack() && !command.isList && *fieldSlot == nullptr)
                *fieldSlot = reinterpret_cast<ScriptingObjectPtr>(ManagedArrayNew(element, 0));
            return;
        }
        for (int32_t i = 0; i < length; ++i) {
            uint8_t* elementAddress = static_cast<uint8_t*>(ManagedArrayElementAddress(array, i, elementSize));
            if (nestedElements)
                RunNested(command, nested, transfer, elementAddress, false);
            else
                TransferValue(transfer, command.kind, elementAddress, "data", 0, element, true);
        }
    } else {
        int32_t count = length < 0 ? 0 : length;
        if constexpr (kIsReading<T>) {
            // Elements of an empty class count one byte each.
            if (!transfer.ReadCount(count, 1)) {
                ErrorString("A stored array of a script field is longer than the data that holds it");
                return;
            }
            array = ManagedArrayNew(element, count);
            if (array == nullptr)
                return;
        } else {
            transfer.Transfer(count, "size");
        }
        for (int32_t i = 0; i < count; ++i) {
            uint8_t* elementAddress = static_cast<uint8_t*>(ManagedArrayElementAddress(array, i, elementSize));
            if (nestedElements)
                RunNested(command, nested, transfer, elementAddress, true);
            else
                TransferValue(transfer, command.kind, elementAddress, "data", 0, element, true);
            if constexpr (kIsReading<T>) {
                if (transfer.GetCacheReader().HasFailed())
                    break;
            }
        }
        if (smallElements)
            transfer.Align();
        if constexpr (kIsReading<T>) {
            if (fieldSlot == nullptr)
                return;
            if (command.isList) {
                if (*fieldSlot == nullptr)
                    *fieldSlot = NewNestedObject(listClass);
                if (*fieldSlot == nullptr)
                    return;
                uint8_t* list = reinterpret_cast<uint8_t*>(*fieldSlot);
                *reinterpret_cast<ScriptingArrayPtr*>(list + layout.itemsOffset) = array;
                if (layout.sizeOffset >= 0)
                    *reinterpret_cast<int32_t*>(list + layout.sizeOffset) = count;
            } else {
                *fieldSlot = reinterpret_cast<ScriptingObjectPtr>(array);
            }
        }
    }
}

template <class T> void RunCallback(const TransferCommand& command, const Holder& holder)
{
    if (holder.address == nullptr || !holder.isObject)
        return;
    const bool before = command.type == kCommandBeforeSerialize;
    // Before stream writes, after every read; type trees call neither.
    if constexpr (kIsTypeTree<T> || kIsRemap<T>)
        return;
    else if ((before && kIsReading<T>) || (!before && !kIsReading<T>))
        return;
    ScriptingObjectPtr object = reinterpret_cast<ScriptingObjectPtr>(holder.address);
    ScriptingInvocationNoArgs(object, ManagedObjectGetVirtualMethod(object, command.callback)).CallIgnoringException();
}

template <class T> size_t RunCommands(const TransferCommand* commands, size_t count, T& transfer, const Holder& holder)
{
    size_t i = 0;
    while (i < count) {
        const TransferCommand& command = commands[i++];
        uint8_t* address = FieldAddress(holder, command.offset);
        switch (command.type) {
        case kCommandValue:
            TransferValue(transfer, command.kind, address, command.name, command.metaFlags, command.fieldClass);
            break;
        case kCommandNested:
            if (OpenGroup(transfer, command.name, command.typeName, address, command.metaFlags)) {
                RunNested(command, &commands[i], transfer, address, holder.address != nullptr);
                CloseGroup(transfer);
            } else if (address != nullptr && !command.nestedIsValueType) {
                // An absent nested field that is null holds a default instance.
                ScriptingObjectPtr* slot = reinterpret_cast<ScriptingObjectPtr*>(address);
                if (*slot == nullptr)
                    *slot = NewNestedObject(command.fieldClass);
            }
            i += static_cast<size_t>(command.nestedCount);
            break;
        case kCommandArray:
            RunArray(command, &commands[i], transfer, address);
            i += static_cast<size_t>(command.nestedCount);
            break;
        case kCommandBeforeSerialize:
        case kCommandAfterDeserialize:
            RunCallback<T>(command, holder);
            break;
        }
    }
    return i;
}

template <class T>
void TransferScriptObjectWith(T& transfer, uint16_t key, ScriptingObjectPtr object, ScriptingClassPtr klass,
                              ScriptAssetCache* cache)
{
    Holder holder = {reinterpret_cast<uint8_t*>(object), true};
    const TransferCommandList* list = GetCachedTransferCommands(cache, key);
    TransferCommandList temporary;
    if (list == nullptr) {
        BuildTransferCommands(klass, key, temporary);
        list = &temporary;
    }
    // The fields' former names are found through the reader's own table while this object's
    // fields are read.
    if constexpr (std::is_same_v<T, CheckedReadTransfer>)
        transfer.SetRenamedFieldTable(list->renames);
    RunCommands(list->commands.data(), list->commands.size(), transfer, holder);
    if constexpr (std::is_same_v<T, CheckedReadTransfer>)
        transfer.SetRenamedFieldTable(nullptr);
}

} // namespace

void TransferScriptObject(StreamWriteTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          ScriptAssetCache* cache)
{
    TransferScriptObjectWith(transfer, kTransferKeyStreamWrite, object, klass, cache);
}

void TransferScriptObject(StreamReadTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          ScriptAssetCache* cache)
{
    // Off the main thread, managed code runs attached.
    ScriptingThreadGuard guard;
    TransferScriptObjectWith(transfer, kTransferKeyStreamRead, object, klass, cache);
}

void TransferScriptObject(SwappedStreamReadTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          ScriptAssetCache* cache)
{
    ScriptingThreadGuard guard;
    // The swapped read keeps no list in the class's table: a temporary list each time.
    TransferScriptObjectWith(transfer, kTransferKeySwappedRead, object, klass, cache);
}

void TransferScriptObject(CheckedReadTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          ScriptAssetCache* cache)
{
    ScriptingThreadGuard guard;
    TransferScriptObjectWith(transfer, kTransferKeyCheckedRead, object, klass, cache);
}

void TransferScriptObject(PPtrRemapTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          ScriptAssetCache* cache)
{
    TransferScriptObjectWith(transfer, kTransferKeyRemap, object, klass, cache);
}

void TransferScriptObject(TypeTreeGenerator& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          ScriptAssetCache* cache)
{
    // Type trees of loaded scripts are made on the loading thread too, with nested objects.
    ScriptingThreadGuard guard;
    TransferScriptObjectWith(transfer, kTransferKeyTypeTree, object, klass, cache);
}

void ResolveDeferredScriptReferences()
{
    std::vector<DeferredReference> pending;
    {
        std::lock_guard<std::mutex> lock(gDeferredMutex);
        pending.swap(gDeferred);
    }
    std::vector<DeferredReference> later;
    for (const DeferredReference& entry : pending) {
        // An object a load under way is still reading stays pending; one no load has taken
        // (an asset only this field names) is loaded now, as reading the field would have;
        // one that exists nowhere is left null.
        if (Object::IDToPointer(entry.instanceID) == nullptr && IsObjectAvailable(entry.instanceID)) {
            PersistentManager* manager = GetPersistentManagerPtr();
            if (manager != nullptr && manager->FindObjectInQueue(entry.instanceID) != nullptr) {
                later.push_back(entry);
                continue;
            }
        }
        ScriptingObjectPtr object = GetManagedWrapperForInstanceID(entry.instanceID);
        if (object != nullptr && !ManagedClassDerivesFrom(ManagedObjectGetClass(object), entry.fieldClass))
            object = nullptr;
        // A slot set since (by a script, or a later read) keeps its value.
        if (*entry.slot == nullptr)
            *entry.slot = object;
        tarnic_gchandle_free(entry.owner);
    }
    if (!later.empty()) {
        std::lock_guard<std::mutex> lock(gDeferredMutex);
        gDeferred.insert(gDeferred.end(), later.begin(), later.end());
    }
}

ScriptingObjectPtr InstanceIDToScriptingObject(int32_t instanceID, int32_t transferFlags)
{
    if (instanceID == 0)
        return nullptr;
    if ((transferFlags & kTransferLoadingThread) != 0 || !CurrentThreadIsMainThread())
        return GetManagedWrapper(FindObjectThreadSafe(instanceID, true));
    // Read from a file on the main thread: the referenced object is produced (and queued to
    // be read after this one), since loading it now would be a recursive read.
    if ((transferFlags & kTransferSerializedFile) != 0)
        return GetManagedWrapper(ResolveReferenceWhileReading(instanceID));
    return GetManagedWrapperForInstanceID(instanceID);
}
