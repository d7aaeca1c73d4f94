// The runtime's records of classes, fields, methods and type descriptors. The leading
// members of TarnicClass and TarnicMethodInfo are read directly by compiled code and by
// the engine, so their order and widths are fixed; the members after them are private
// to the runtime.
#pragma once

#include <cstddef>
#include <cstdint>

class TarnicObject;
struct TarnicClass;
struct TarnicMethodInfo;
struct TarnicImage;
class TarnicClassRegistration;

// Element-kind codes of type records.
enum TarnicTypeKind : uint8_t
{
    kTarnicTypeVoid = 0x01,
    kTarnicTypeBoolean = 0x02,
    kTarnicTypeChar = 0x03,
    kTarnicTypeI1 = 0x04,
    kTarnicTypeU1 = 0x05,
    kTarnicTypeI2 = 0x06,
    kTarnicTypeU2 = 0x07,
    kTarnicTypeI4 = 0x08,
    kTarnicTypeU4 = 0x09,
    kTarnicTypeI8 = 0x0a,
    kTarnicTypeU8 = 0x0b,
    kTarnicTypeR4 = 0x0c,
    kTarnicTypeR8 = 0x0d,
    kTarnicTypeString = 0x0e,
    kTarnicTypePtr = 0x0f,
    kTarnicTypeValueType = 0x11,
    kTarnicTypeClass = 0x12,
    kTarnicTypeVar = 0x13,
    kTarnicTypeGenericInst = 0x15,
    kTarnicTypeI = 0x18,
    kTarnicTypeU = 0x19,
    kTarnicTypeObject = 0x1c,
    kTarnicTypeSzArray = 0x1d,
    kTarnicTypeMVar = 0x1e,
};

// Flag byte A.
enum : uint8_t
{
    kTarnicClassValueType = 0x01,
    kTarnicClassInitialized = 0x02,
};
// Flag byte B.
enum : uint8_t
{
    kTarnicClassHasStaticConstructor = 0x01,
};
// The runtime's own class flags.
enum : uint16_t
{
    kTarnicClassInterface = 0x0001,
    kTarnicClassAbstract = 0x0002,
    kTarnicClassSealed = 0x0004,
    kTarnicClassArray = 0x0008,
    kTarnicClassNullable = 0x0010,
    kTarnicClassHasReferences = 0x0020,
    kTarnicClassRuntimeCreated = 0x0040, // array and nullable classes: not in the metadata file
    kTarnicClassEnum = 0x0080,
    kTarnicClassHasFinalizer = 0x0100,
    kTarnicClassGenericDefinition = 0x0200,
    kTarnicClassGenericInstance = 0x0400,
};
// Method flags.
enum : uint8_t
{
    kTarnicMethodStatic = 0x01,
    kTarnicMethodVirtual = 0x02,
    kTarnicMethodAbstract = 0x04,
    kTarnicMethodGenericDefinition = 0x08,
};
// Field attribute bit for static fields (the standard field attribute values).
enum : uint16_t
{
    kTarnicFieldStatic = 0x0010,
    kTarnicFieldPublic = 0x0006,
    kTarnicFieldPrivate = 0x0001,
    kTarnicFieldNotSerialized = 0x0080,
};

// Describes a value of a type: its element kind and the class behind it.
struct TarnicType
{
    TarnicClass* m_Class;
    uint8_t m_Kind;
    uint8_t m_ByRef;
};

// Null-terminated list of attribute classes.
typedef TarnicClass* const* TarnicAttributeList;

struct TarnicField
{
    const char* m_Name;
    const TarnicType* m_Type;
    TarnicClass* m_Parent;
    // Byte offset from the object start (header included); for a static field, from the
    // start of the static-field block.
    int32_t m_Offset;
    uint16_t m_Attributes;
    TarnicAttributeList m_CustomAttributes;
    // Beside m_CustomAttributes: the maker of an attribute with constructor arguments, or null
    // for one made by its default constructor. Null when no attribute has arguments.
    TarnicObject* (*const* m_AttributeMakers)();
};

// Calls a method: object (ignored when static), argument pointers (the object itself for
// a reference argument, the address of the value otherwise). Returns the returned
// reference, a boxed value, or null.
typedef TarnicObject* (*TarnicInvoker)(const TarnicMethodInfo* method, void* object, void** args);

struct TarnicMethodInfo
{
    void* m_Code; // null when the method has no ahead-of-time code
    const char* m_Name;
    TarnicClass* m_DeclaringClass;
    const void* m_GenericData;
    uint8_t m_ParameterCount;
    // Runtime's own.
    uint8_t m_Flags;
    int16_t m_Slot; // virtual-call table slot, -1 when not virtual
    TarnicInvoker m_Invoker;
    const TarnicType* m_ReturnType;
    const TarnicType* const* m_ParameterTypes;
    TarnicAttributeList m_CustomAttributes;
    // The compiled function as its member pointer holds it: the code address, or for a
    // virtual member 1 + the byte offset of its slot in the class's dispatch table; 0 when
    // unknown. Stack traces map frames back to methods through it.
    uintptr_t m_NativeCode;
    // Beside m_CustomAttributes: the maker of an attribute with constructor arguments, or null
    // for one made by its default constructor. Null when no attribute has arguments.
    TarnicObject* (*const* m_AttributeMakers)();
};

// A named constant of an enum, as a 64-bit value of its underlying type.
struct TarnicEnumValue
{
    const char* m_Name;
    int64_t m_Value;
};

struct TarnicVirtualEntry
{
    void* m_Code;
    const TarnicMethodInfo* m_Method;
};

struct TarnicInterfaceOffset
{
    TarnicClass* m_Interface;
    int32_t m_Offset;
};

struct TarnicClass
{
    const char* m_Name;
    const char* m_Namespace;
    const TarnicType* m_TypeRecord;
    TarnicClass* m_Parent;
    TarnicVirtualEntry* m_VirtualTable;
    TarnicInterfaceOffset* m_InterfaceOffsets;
    void* m_StaticFields;
    TarnicClass** m_Ancestors;
    uint32_t m_StaticConstructorFinished;
    uint32_t m_InstanceSize;
    uint16_t m_InterfaceCount;
    uint8_t m_AncestorCount;
    uint8_t m_FlagsA;
    uint8_t m_FlagsB;

    // Runtime's own.
    uint16_t m_RuntimeFlags;
    uint16_t m_VirtualCount;
    uint16_t m_FieldCount;
    uint16_t m_MethodCount;
    uint32_t m_TypeAttributes;
    uint32_t m_ValueSize;   // size of an unboxed value (value types), element size (arrays)
    uint32_t m_StaticsSize; // bytes in the static-field block
    uint32_t m_ValueAlign;
    TarnicType m_ByvalType;
    TarnicField* m_Fields;
    const TarnicMethodInfo** m_Methods;
    TarnicClass* m_ElementClass; // arrays and nullables; the underlying type of an enum
    TarnicClass* m_ArrayClass;   // cached one-dimensional array of this class
    TarnicClass* m_NullableClass;
    void (*m_StaticConstructor)();
    void (*m_Construct)(void* memory); // sets the C++ dispatch pointers of a new instance
    const TarnicImage* m_Image;
    TarnicAttributeList m_CustomAttributes;
    TarnicClassRegistration* m_Registration;
    void* m_InitState;                   // type-initialisation state, owned by the runtime
    const TarnicEnumValue* m_EnumValues; // enums: the named constants, in declaration order
    uint16_t m_EnumValueCount;
    // Runs the class's parameterless constructor over an existing instance (its header and
    // the fields the constructor does not set stay); null when the class has none.
    void (*m_DefaultConstruct)(void* object);
    // The class a nested class is declared in; null for a top-level class.
    TarnicClass* m_DeclaringClass;
    // Beside m_CustomAttributes, index by index: the function that makes the attribute with
    // its constructor arguments, or null for an attribute made by its default constructor.
    // Null when no attribute has arguments.
    TarnicObject* (*const* m_AttributeMakers)();
};

// An assembly image: classes compare images by identity.
struct TarnicImage
{
    const char* m_Name;
};

static_assert(sizeof(TarnicVirtualEntry) == 16 && sizeof(TarnicInterfaceOffset) == 16);
static_assert(offsetof(TarnicClass, m_StaticConstructorFinished) == 64 && offsetof(TarnicClass, m_InstanceSize) == 68);
static_assert(offsetof(TarnicClass, m_InterfaceCount) == 72 && offsetof(TarnicClass, m_AncestorCount) == 74);
static_assert(offsetof(TarnicClass, m_FlagsA) == 75 && offsetof(TarnicClass, m_FlagsB) == 76);
static_assert(offsetof(TarnicMethodInfo, m_ParameterCount) == 32);
