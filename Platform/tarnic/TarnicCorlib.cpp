// The core library's base classes: System.Object, System.ValueType, System.Array and the
// scalar value types, with arrays, boxing and nullable values built on them.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntimeInternal.h"
#include "Platform/tarnic/collections/TarnicEquality.h"

namespace {
void ObjectMembers(TarnicClassBuilder& b)
{
    b.VirtualMethod<&TarnicObject::Equals>("Equals");
    b.VirtualMethod<&TarnicObject::GetHashCode>("GetHashCode");
    b.VirtualMethod<&TarnicObject::ToString>("ToString");
}
} // namespace

TARNIC_DEFINE_WITH(TarnicObject::StaticClass, "System", "Object", nullptr, kTarnicRegisterClass, kTarnicTypeObject,
                   sizeof(TarnicObject), 0, 8, kTarnicClassHasReferences, &TarnicConstructRaw<TarnicObject>,
                   &TarnicConstructRaw<Array<Ref<TarnicObject>>>, &ObjectMembers)

bool TarnicObject::Equals(Ref<TarnicObject> other)
{
    return other.Get() == this;
}

int32_t TarnicObject::GetHashCode()
{
    // Objects never move: the address is a stable identity.
    uintptr_t p = reinterpret_cast<uintptr_t>(this);
    return static_cast<int32_t>(p >> 3) ^ static_cast<int32_t>(p >> 35);
}

Ref<TarnicString> TarnicObject::ToString()
{
    return tarnic_string_new(tarnic_class_get_full_name(GetClass()).c_str());
}

TARNIC_DEFINE_WITH(tarnic_valuetype_class, "System", "ValueType", &TarnicObject::StaticClass, kTarnicRegisterClass,
                   kTarnicTypeClass, sizeof(TarnicObject), 0, 8, kTarnicClassAbstract, nullptr,
                   &TarnicConstructRaw<Array<Ref<TarnicObject>>>, &TarnicNoMembers)

TARNIC_DEFINE_WITH(tarnic_enum_class, "System", "Enum", &tarnic_valuetype_class, kTarnicRegisterClass, kTarnicTypeClass,
                   sizeof(TarnicObject), 0, 8, kTarnicClassAbstract, nullptr,
                   &TarnicConstructRaw<Array<Ref<TarnicObject>>>, &TarnicNoMembers)

TARNIC_DEFINE_WITH(TarnicArray::StaticClass, "System", "Array", &TarnicObject::StaticClass, kTarnicRegisterClass,
                   kTarnicTypeClass, TarnicArray::kDataOffset, 0, 8, kTarnicClassAbstract | kTarnicClassHasReferences,
                   nullptr, &TarnicConstructRaw<Array<Ref<TarnicArray>>>, &TarnicNoMembers)

#define TARNIC_SCALAR(Type, Name, Kind)                                                                                \
    TARNIC_DEFINE_WITH(TarnicClassOf<Type>::Get, "System", Name, &tarnic_valuetype_class, kTarnicRegisterStruct, Kind, \
                       sizeof(TarnicBoxed<Type>), sizeof(Type), alignof(Type), kTarnicClassSealed,                     \
                       &TarnicConstructRaw<TarnicBoxed<Type>>, &TarnicConstructRaw<Array<Type>>, &ScalarMembers<Type>)

namespace {
template <class T> void ScalarMembers(TarnicClassBuilder& builder)
{
    builder.Field("m_value", &TarnicBoxed<T>::m_Value, kTarnicFieldPrivate);
}
} // namespace

// Field types of the scalars are themselves: resolve them without recursing into the
// builder (the scalar's own record is returned while it is built).
TARNIC_SCALAR(bool, "Boolean", kTarnicTypeBoolean)
TARNIC_SCALAR(char16_t, "Char", kTarnicTypeChar)
TARNIC_SCALAR(int8_t, "SByte", kTarnicTypeI1)
TARNIC_SCALAR(uint8_t, "Byte", kTarnicTypeU1)
TARNIC_SCALAR(int16_t, "Int16", kTarnicTypeI2)
TARNIC_SCALAR(uint16_t, "UInt16", kTarnicTypeU2)
TARNIC_SCALAR(int32_t, "Int32", kTarnicTypeI4)
TARNIC_SCALAR(uint32_t, "UInt32", kTarnicTypeU4)
TARNIC_SCALAR(int64_t, "Int64", kTarnicTypeI8)
TARNIC_SCALAR(uint64_t, "UInt64", kTarnicTypeU8)
TARNIC_SCALAR(float, "Single", kTarnicTypeR4)
TARNIC_SCALAR(double, "Double", kTarnicTypeR8)
TARNIC_SCALAR(void*, "IntPtr", kTarnicTypeI)

const TarnicType* tarnic_void_type()
{
    static const TarnicType type = {nullptr, kTarnicTypeVoid, 0};
    return &type;
}

// Every core class, so that all of them are linked and registered in any program.
void TarnicInitCorlib()
{
    static TarnicClassGetter const kCorlib[] = {
        &TarnicObject::StaticClass,
        &tarnic_valuetype_class,
        &tarnic_enum_class,
        &TarnicArray::StaticClass,
        &TarnicString::StaticClass,
        &TarnicClassOf<bool>::Get,
        &TarnicClassOf<char16_t>::Get,
        &TarnicClassOf<int8_t>::Get,
        &TarnicClassOf<uint8_t>::Get,
        &TarnicClassOf<int16_t>::Get,
        &TarnicClassOf<uint16_t>::Get,
        &TarnicClassOf<int32_t>::Get,
        &TarnicClassOf<uint32_t>::Get,
        &TarnicClassOf<int64_t>::Get,
        &TarnicClassOf<uint64_t>::Get,
        &TarnicClassOf<float>::Get,
        &TarnicClassOf<double>::Get,
        &TarnicClassOf<void*>::Get,
        &System::Exception::StaticClass,
        &System::SystemException::StaticClass,
        &System::NullReferenceException::StaticClass,
        &System::IndexOutOfRangeException::StaticClass,
        &System::InvalidCastException::StaticClass,
        &System::ArithmeticException::StaticClass,
        &System::OverflowException::StaticClass,
        &System::OutOfMemoryException::StaticClass,
        &System::ExecutionEngineException::StaticClass,
        &System::MemberAccessException::StaticClass,
        &System::MissingMemberException::StaticClass,
        &System::MissingMethodException::StaticClass,
        &System::ArgumentException::StaticClass,
        &System::ArgumentNullException::StaticClass,
        &System::InvalidOperationException::StaticClass,
        &System::TypeInitializationException::StaticClass,
    };
    for (TarnicClassGetter getter : kCorlib)
        getter();
}

// ---- arrays -----------------------------------------------------------------------------

void TarnicArray::CheckIndex(int32_t index) const
{
    if (!IsIndexValid(index))
        tarnic_codegen_raise_exception(tarnic_codegen_get_index_out_of_range_exception());
}

namespace {

bool IsValueType(const TarnicClass* klass)
{
    return (klass->m_FlagsA & kTarnicClassValueType) != 0;
}

// A record for a class the runtime makes itself (arrays, nullables): never freed.
TarnicClass* NewRuntimeClass(const char* nameSpace, const std::string& name, TarnicClass* parent, uint8_t typeKind)
{
    TarnicClass* klass = static_cast<TarnicClass*>(std::calloc(1, sizeof(TarnicClass)));
    klass->m_Name = strdup(name.c_str());
    klass->m_Namespace = nameSpace;
    klass->m_ByvalType.m_Class = klass;
    klass->m_ByvalType.m_Kind = typeKind;
    klass->m_TypeRecord = &klass->m_ByvalType;
    klass->m_Parent = parent;
    klass->m_Ancestors = static_cast<TarnicClass**>(std::calloc(parent->m_AncestorCount + 1u, sizeof(TarnicClass*)));
    std::memcpy(klass->m_Ancestors, parent->m_Ancestors, parent->m_AncestorCount * sizeof(TarnicClass*));
    klass->m_Ancestors[parent->m_AncestorCount] = klass;
    klass->m_AncestorCount = static_cast<uint8_t>(parent->m_AncestorCount + 1);
    klass->m_VirtualTable = parent->m_VirtualTable;
    klass->m_VirtualCount = parent->m_VirtualCount;
    klass->m_InterfaceOffsets = parent->m_InterfaceOffsets;
    klass->m_InterfaceCount = parent->m_InterfaceCount;
    klass->m_RuntimeFlags = kTarnicClassRuntimeCreated | kTarnicClassSealed;
    klass->m_Image = parent->m_Image;
    return klass;
}

} // namespace

constexpr int kTarnicArrayInterfaceCount = 3;
void TarnicArrayInterfaces(TarnicClass** out);

TarnicClass* tarnic_array_class_get(TarnicClass* element)
{
    TarnicClassReady(element);
    TarnicClass* cached = __atomic_load_n(&element->m_ArrayClass, __ATOMIC_ACQUIRE);
    if (cached != nullptr)
        return cached;
    std::lock_guard<std::recursive_mutex> lock(TarnicClassLock());
    if (element->m_ArrayClass != nullptr)
        return element->m_ArrayClass;
    TarnicClass* klass = NewRuntimeClass(element->m_Namespace, std::string(element->m_Name) + "[]",
                                         TarnicArray::StaticClass(), kTarnicTypeSzArray);
    klass->m_RuntimeFlags |= kTarnicClassArray;
    if (!IsValueType(element) || (element->m_RuntimeFlags & kTarnicClassHasReferences) != 0)
        klass->m_RuntimeFlags |= kTarnicClassHasReferences;
    klass->m_ElementClass = element;
    // Arrays are IList, ICollection and IEnumerable; the runtime serves these interfaces
    // (no slots in the virtual-call table).
    TarnicClass* interfaces[kTarnicArrayInterfaceCount];
    TarnicArrayInterfaces(interfaces);
    klass->m_InterfaceOffsets =
        static_cast<TarnicInterfaceOffset*>(std::calloc(kTarnicArrayInterfaceCount, sizeof(TarnicInterfaceOffset)));
    for (int i = 0; i < kTarnicArrayInterfaceCount; ++i)
        klass->m_InterfaceOffsets[i] = {interfaces[i], -1};
    klass->m_InterfaceCount = kTarnicArrayInterfaceCount;
    klass->m_ValueSize = IsValueType(element) ? element->m_ValueSize : static_cast<uint32_t>(sizeof(void*));
    klass->m_ValueAlign = IsValueType(element) ? element->m_ValueAlign : static_cast<uint32_t>(sizeof(void*));
    klass->m_InstanceSize = static_cast<uint32_t>(TarnicArray::kDataOffset);
    klass->m_Image = element->m_Image;
    klass->m_Construct = element->m_Registration != nullptr ? element->m_Registration->m_ConstructArray
                                                            : &TarnicConstructRaw<Array<Ref<TarnicArray>>>;
    klass->m_FlagsA = kTarnicClassInitialized;
    __atomic_store_n(&element->m_ArrayClass, klass, __ATOMIC_RELEASE);
    return klass;
}

TarnicArray* tarnic_array_new_specific(TarnicClass* arrayClass, int32_t length)
{
    if (arrayClass == nullptr || (arrayClass->m_RuntimeFlags & kTarnicClassArray) == 0)
        tarnic_raise_new_exception(System::ArgumentException::StaticClass(), "Not an array class.");
    if (length < 0)
        tarnic_raise_new_exception(System::OverflowException::StaticClass(),
                                   "Arithmetic operation resulted in an overflow.");
    // Keep the byte size far from overflow; the heap refuses anything this large anyway.
    uint64_t bytes = static_cast<uint64_t>(length) * arrayClass->m_ValueSize;
    if (bytes > (uint64_t(1) << 40))
        tarnic_raise_out_of_memory();
    bool pointerFree = (arrayClass->m_RuntimeFlags & kTarnicClassHasReferences) == 0;
    void* memory = tarnic_gc_alloc(TarnicArray::kDataOffset + static_cast<size_t>(bytes), pointerFree);
    if (memory == nullptr)
        tarnic_raise_out_of_memory();
    arrayClass->m_Construct(memory);
    TarnicArray* array = static_cast<TarnicArray*>(memory);
    array->m_Class = arrayClass;
    array->m_Length = static_cast<uintptr_t>(length);
    return array;
}

TarnicArray* tarnic_array_new(TarnicClass* element, int32_t length)
{
    return tarnic_array_new_specific(tarnic_array_class_get(element), length);
}

// ---- enums ------------------------------------------------------------------------------

int64_t tarnic_enum_value_of(const TarnicClass* enumClass, const void* value)
{
    bool isSigned = true;
    if (enumClass->m_ElementClass != nullptr) {
        uint8_t kind = enumClass->m_ElementClass->m_ByvalType.m_Kind;
        isSigned = kind == kTarnicTypeI1 || kind == kTarnicTypeI2 || kind == kTarnicTypeI4 || kind == kTarnicTypeI8;
    }
    switch (enumClass->m_ValueSize) {
    case 1:
        return isSigned ? *static_cast<const int8_t*>(value) : *static_cast<const uint8_t*>(value);
    case 2:
        return isSigned ? *static_cast<const int16_t*>(value) : *static_cast<const uint16_t*>(value);
    case 8:
        return *static_cast<const int64_t*>(value);
    default:
        return isSigned ? *static_cast<const int32_t*>(value) : *static_cast<const uint32_t*>(value);
    }
}

const char* tarnic_enum_name_of(const TarnicClass* enumClass, int64_t value)
{
    for (uint16_t i = 0; i < enumClass->m_EnumValueCount; ++i)
        if (enumClass->m_EnumValues[i].m_Value == value)
            return enumClass->m_EnumValues[i].m_Name;
    return nullptr;
}

TarnicClass* tarnic_enum_get_underlying(TarnicClass* klass)
{
    if (klass == nullptr || (TarnicClassReady(klass)->m_RuntimeFlags & kTarnicClassEnum) == 0)
        return nullptr;
    return klass->m_ElementClass;
}

// ---- value equality ---------------------------------------------------------------------

namespace {

bool IsReferenceField(const TarnicType* type)
{
    return type->m_Class == nullptr || (type->m_Class->m_FlagsA & kTarnicClassValueType) == 0;
}

template <class F> bool SameFloat(const void* a, const void* b)
{
    F x, y;
    std::memcpy(&x, a, sizeof(F));
    std::memcpy(&y, b, sizeof(F));
    return x == y || (x != x && y != y);
}

template <class F> int32_t FloatHash(const void* value)
{
    F x;
    std::memcpy(&x, value, sizeof(F));
    if (x == 0)
        x = 0; // -0 hashes as 0
    if (x != x)
        x = F(NAN);
    return tarnic_hash_bytes(&x, sizeof(F));
}

// Calls f(field, byte offset in the value) for each declared instance field; false when
// there is none.
template <class F> bool ForEachValueField(const TarnicClass* klass, F f)
{
    bool anyField = false;
    for (uint16_t i = 0; i < klass->m_FieldCount; ++i) {
        const TarnicField& field = klass->m_Fields[i];
        if ((field.m_Attributes & kTarnicFieldStatic) != 0 || field.m_Type == nullptr)
            continue;
        anyField = true;
        if (!f(field, static_cast<size_t>(field.m_Offset) - kTarnicObjectHeaderSize))
            break;
    }
    return anyField;
}

} // namespace

bool tarnic_value_equals(TarnicClass* klass, const void* a, const void* b)
{
    TarnicClassReady(klass);
    switch (klass->m_ByvalType.m_Kind) {
    case kTarnicTypeR4:
        return SameFloat<float>(a, b);
    case kTarnicTypeR8:
        return SameFloat<double>(a, b);
    default:
        break;
    }
    bool equal = true;
    bool anyField = ForEachValueField(klass, [&](const TarnicField& field, size_t offset) {
        const char* fa = static_cast<const char*>(a) + offset;
        const char* fb = static_cast<const char*>(b) + offset;
        if (IsReferenceField(field.m_Type)) {
            TarnicObject* x = *reinterpret_cast<TarnicObject* const*>(fa);
            TarnicObject* y = *reinterpret_cast<TarnicObject* const*>(fb);
            equal = x == y || (x != nullptr && x->Equals(y));
        } else if (field.m_Type->m_Class == klass) {
            equal = std::memcmp(fa, fb, klass->m_ValueSize) == 0; // a scalar's own value field
        } else {
            equal = tarnic_value_equals(field.m_Type->m_Class, fa, fb);
        }
        return equal;
    });
    if (anyField)
        return equal;
    return std::memcmp(a, b, klass->m_ValueSize) == 0;
}

int32_t tarnic_value_hash(TarnicClass* klass, const void* value)
{
    TarnicClassReady(klass);
    switch (klass->m_ByvalType.m_Kind) {
    case kTarnicTypeR4:
        return FloatHash<float>(value);
    case kTarnicTypeR8:
        return FloatHash<double>(value);
    default:
        break;
    }
    uint32_t hash = 17;
    bool anyField = ForEachValueField(klass, [&](const TarnicField& field, size_t offset) {
        const char* f = static_cast<const char*>(value) + offset;
        int32_t h;
        if (IsReferenceField(field.m_Type)) {
            TarnicObject* x = *reinterpret_cast<TarnicObject* const*>(f);
            h = x != nullptr ? x->GetHashCode() : 0;
        } else if (field.m_Type->m_Class == klass) {
            h = tarnic_hash_bytes(f, klass->m_ValueSize);
        } else {
            h = tarnic_value_hash(field.m_Type->m_Class, f);
        }
        hash = hash * 31u + static_cast<uint32_t>(h);
        return true;
    });
    return anyField ? static_cast<int32_t>(hash) : tarnic_hash_bytes(value, klass->m_ValueSize);
}

// ---- boxing -----------------------------------------------------------------------------

namespace {
uint32_t NullableValueOffset(const TarnicClass* element)
{
    uint32_t align = element->m_ValueAlign == 0 ? 1 : element->m_ValueAlign;
    return (1 + align - 1) / align * align;
}
} // namespace

TarnicClass* tarnic_class_get_nullable(TarnicClass* element)
{
    TarnicClassReady(element);
    TarnicClass* cached = __atomic_load_n(&element->m_NullableClass, __ATOMIC_ACQUIRE);
    if (cached != nullptr)
        return cached;
    std::lock_guard<std::recursive_mutex> lock(TarnicClassLock());
    if (element->m_NullableClass != nullptr)
        return element->m_NullableClass;
    TarnicClass* klass = NewRuntimeClass("System", "Nullable`1", tarnic_valuetype_class(), kTarnicTypeGenericInst);
    klass->m_RuntimeFlags |=
        kTarnicClassNullable | kTarnicClassGenericInstance | (element->m_RuntimeFlags & kTarnicClassHasReferences);
    klass->m_ElementClass = element;
    uint32_t align = element->m_ValueAlign == 0 ? 1 : element->m_ValueAlign;
    klass->m_ValueAlign = align;
    klass->m_ValueSize = (NullableValueOffset(element) + element->m_ValueSize + align - 1) / align * align;
    klass->m_InstanceSize = kTarnicObjectHeaderSize + klass->m_ValueSize;
    klass->m_Construct = &TarnicConstructRaw<TarnicObject>;
    klass->m_FlagsA = kTarnicClassValueType | kTarnicClassInitialized;
    __atomic_store_n(&element->m_NullableClass, klass, __ATOMIC_RELEASE);
    return klass;
}

TarnicObject* tarnic_value_box(TarnicClass* klass, void* value)
{
    if (klass == nullptr)
        return nullptr;
    TarnicClassReady(klass);
    if (!IsValueType(klass))
        return static_cast<TarnicObject*>(value);
    if ((klass->m_RuntimeFlags & kTarnicClassNullable) != 0) {
        if (!*static_cast<const bool*>(value))
            return nullptr;
        return tarnic_value_box(klass->m_ElementClass,
                                static_cast<char*>(value) + NullableValueOffset(klass->m_ElementClass));
    }
    TarnicObject* boxed = tarnic_object_new(klass);
    std::memcpy(tarnic_object_unbox(boxed), value, klass->m_ValueSize);
    return boxed;
}

void tarnic_value_unbox_checked(TarnicObject* boxed, TarnicClass* klass, void* out)
{
    if (boxed == nullptr)
        tarnic_codegen_raise_null_reference_exception();
    if (boxed->m_Class != klass)
        tarnic_codegen_raise_exception(tarnic_codegen_get_invalid_cast_exception(
            tarnic_codegen_format_invalid_cast_message(boxed->m_Class, klass)));
    std::memcpy(out, tarnic_object_unbox(boxed), klass->m_ValueSize);
}
