// Class registration: each managed class registers its record once, in its own source
// file, with TARNIC_DEFINE_CLASS (or _INTERFACE, _STRUCT). The record is built from the
// registration on first use (tarnic_class_init); the metadata file is written from the
// registrations and checked against them at start.
//
//   TARNIC_DEFINE_CLASS(Game::Ship, "Game", "Ship", [](TarnicClassBuilder& b) {
//       b.Field("m_Speed", &Game::Ship::m_Speed);
//       b.Method<&Game::Ship::Update>("Update");
//   })
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicClass.h"
#include "Platform/tarnic/TarnicInvoker.h"
#include "Platform/tarnic/TarnicObject.h"
#include "Platform/tarnic/TarnicRuntime.h"

const TarnicType* tarnic_void_type();

template <class T> struct TarnicTypeOf
{
    static const TarnicType* Get()
    {
        typedef std::remove_cv_t<std::remove_reference_t<T>> Value;
        if constexpr (std::is_void_v<Value>)
            return tarnic_void_type();
        else
            return TarnicClassOf<Value>::Get()->m_TypeRecord;
    }
};

// Byte offset of a data member from the start of its class (a data member pointer holds
// exactly that in the Itanium C++ ABI used here; offsetof is not defined for these classes).
template <class C, class F> size_t TarnicMemberOffset(F C::*member)
{
    static_assert(sizeof(member) == sizeof(ptrdiff_t));
    ptrdiff_t offset;
    std::memcpy(&offset, &member, sizeof(offset));
    return static_cast<size_t>(offset);
}

// ---- compile-time layout checks ----------------------------------------------------------

// A base that can be cast down from is not a virtual base.
template <class C, class Base> constexpr bool TarnicIsNonVirtualBase = requires(Base* p)
{
    static_cast<C*>(p);
};

// System::Object sits at offset 0 of every managed class: its class word is the first word
// after the dispatch pointer.
template <class T> constexpr bool TarnicObjectAtStart()
{
    _Pragma("GCC diagnostic push")
            _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") return offsetof(T, m_Class) == sizeof(void*);
    _Pragma("GCC diagnostic pop")
}

// An engine-object wrapper (a class with m_NativeObject) holds it right after the header.
template <class T> constexpr bool TarnicNativeObjectFirst()
{
    if constexpr (requires { &T::m_NativeObject; }) {
        _Pragma("GCC diagnostic push")
                _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") return offsetof(T, m_NativeObject) ==
            kTarnicObjectHeaderSize;
        _Pragma("GCC diagnostic pop")
    } else {
        return true;
    }
}

#define TARNIC_CHECK_CLASS_LAYOUT(Type)                                                                                \
    static_assert(std::is_base_of_v<TarnicObject, Type>, #Type " must derive from System::Object");                    \
    static_assert(TarnicObjectAtStart<Type>(),                                                                         \
                  #Type ": System::Object must be at offset 0 (derive from the class first, interfaces virtual)");     \
    static_assert(TarnicNativeObjectFirst<Type>(), #Type ": m_NativeObject must be the first field, after the "        \
                                                         "header");

typedef TarnicClass* (*TarnicClassGetter)();
typedef const TarnicType* (*TarnicTypeGetter)();

class TarnicClassRegistration;

// Collects a class's members while its record is built.
class TarnicClassBuilder
{
public:
    TarnicClassBuilder(TarnicClassRegistration& registration, void* pending)
        : m_Registration(registration), m_Pending(pending)
    {
    }

    // An instance field (offset from the object start, header included).
    template <class C, class F> void Field(const char* name, F C::*member, uint16_t attributes = kTarnicFieldPublic)
    {
        AddField(name, MemberOffset(member), &TarnicTypeOf<F>::Get, attributes);
    }
    // A field of a value type: its offset in the boxed layout.
    template <class C, class F>
    void StructField(const char* name, F C::*member, uint16_t attributes = kTarnicFieldPublic)
    {
        AddField(name, kTarnicObjectHeaderSize + MemberOffset(member), &TarnicTypeOf<F>::Get, attributes);
    }
    // The static-field block: a struct S, zero-filled, scanned by the collector.
    template <class S> void Statics() { SetStatics(sizeof(S)); }
    template <class S, class F>
    void StaticField(const char* name, F S::*member, uint16_t attributes = kTarnicFieldPublic)
    {
        AddField(name, MemberOffset(member), &TarnicTypeOf<F>::Get, attributes | kTarnicFieldStatic);
    }
    // A method with its invoker; virtual methods take or override a slot of the
    // virtual-call table by name and parameter count.
    template <auto M> void Method(const char* name, const TarnicClassGetter* attributes = nullptr)
    {
        AddMethodOf<M>(name, 0, attributes);
    }
    template <auto M> void VirtualMethod(const char* name, const TarnicClassGetter* attributes = nullptr)
    {
        AddMethodOf<M>(name, kTarnicMethodVirtual, attributes);
    }
    // A declared method without compiled code.
    void MethodWithoutCode(const char* name, uint8_t parameterCount, uint8_t flags);
    void Interface(TarnicClassGetter interfaceClass);
    void StaticConstructor(void (*constructor)());
    void Finalizer();
    void Image(const char* imageName);
    // Makes the class a nested class of the outer one ("Outer/Inner"): lookups by namespace
    // and name no longer find it.
    void DeclaringClass(TarnicClassGetter outerClass);
    void Attribute(TarnicClassGetter attributeClass);
    // An attribute with constructor arguments: `make` builds the instance (one per query).
    void Attribute(TarnicClassGetter attributeClass, TarnicObject* (*make)());
    void FieldAttribute(const char* fieldName, TarnicClassGetter attributeClass);
    // A field attribute with constructor arguments: `make` builds the instance (one per query).
    void FieldAttribute(const char* fieldName, TarnicClassGetter attributeClass, TarnicObject* (*make)());
    // An attribute on every method of that name declared so far (made by `make` when it has
    // constructor arguments, one instance per query).
    void MethodAttribute(const char* methodName, TarnicClassGetter attributeClass, TarnicObject* (*make)() = nullptr);
    void TypeAttributes(uint32_t attributes);
    // Enums: the underlying integer class and the named constants.
    void EnumUnderlying(TarnicClassGetter underlying);
    void EnumValue(const char* name, int64_t value);

    // Internal: used by the templates above.
    void AddField(const char* name, size_t offset, TarnicTypeGetter type, uint16_t attributes);
    void AddMethod(const char* name, void* code, TarnicInvoker invoker, uint8_t parameterCount, uint8_t flags,
                   TarnicTypeGetter returnType, const TarnicTypeGetter* parameterTypes,
                   const TarnicClassGetter* attributes, uintptr_t nativeCode = 0);
    void SetStatics(size_t size);

private:
    template <class C, class F> static size_t MemberOffset(F C::*member) { return TarnicMemberOffset(member); }
    template <class Sig> struct ParameterTypes;
    template <class C, class R, class... A> struct ParameterTypes<R (C::*)(A...)>
    {
        static constexpr TarnicTypeGetter kTypes[sizeof...(A) + 1] = {&TarnicTypeOf<A>::Get..., nullptr};
    };
    template <class C, class R, class... A> struct ParameterTypes<R (C::*)(A...) const> : ParameterTypes<R (C::*)(A...)>
    {
    };
    template <class R, class... A> struct ParameterTypes<R (*)(A...)>
    {
        static constexpr TarnicTypeGetter kTypes[sizeof...(A) + 1] = {&TarnicTypeOf<A>::Get..., nullptr};
    };
    template <auto M> void AddMethodOf(const char* name, uint8_t flags, const TarnicClassGetter* attributes)
    {
        typedef TarnicSignature<decltype(M)> S;
        TarnicInvoker invoker = &TarnicInvokeThunk<M>;
        AddMethod(name, reinterpret_cast<void*>(invoker), invoker, S::kParameterCount,
                  flags | (S::kStatic ? kTarnicMethodStatic : 0), &TarnicTypeOf<typename S::Return>::Get,
                  ParameterTypes<decltype(M)>::kTypes, attributes, NativeCodeOf(M));
    }
    // The first word of a function or member pointer (Itanium C++ ABI): the address, or
    // 1 + the slot offset for a virtual member. Members that adjust `this` are not mapped.
    template <class P> static uintptr_t NativeCodeOf(P pointer)
    {
        if constexpr (std::is_member_function_pointer_v<P>) {
            static_assert(sizeof(P) == 2 * sizeof(uintptr_t));
            uintptr_t words[2];
            std::memcpy(words, &pointer, sizeof(words));
            return words[1] == 0 ? words[0] : 0;
        } else {
            return reinterpret_cast<uintptr_t>(pointer);
        }
    }

    TarnicClassRegistration& m_Registration;
    void* m_Pending;
};

enum TarnicRegistrationKind : uint8_t
{
    kTarnicRegisterClass,
    kTarnicRegisterInterface,
    kTarnicRegisterStruct,
};

// One per managed class: constant-initialised, so a record is usable whatever the order of
// static initialisation; a small registrar links it into the runtime's list at start.
class TarnicClassRegistration
{
public:
    typedef void (*Setup)(TarnicClassBuilder& builder);
    typedef void (*Construct)(void* memory);

    constexpr TarnicClassRegistration(const char* nameSpace, const char* name, TarnicClassGetter parent,
                                      TarnicRegistrationKind kind, uint8_t typeKind, uint32_t instanceSize,
                                      uint32_t valueSize, uint32_t valueAlign, uint16_t runtimeFlags,
                                      Construct construct, Construct constructArray, Setup setup,
                                      Construct defaultConstruct = nullptr)
        : m_Class(), m_NameSpace(nameSpace), m_Name(name), m_ParentGetter(parent), m_Setup(setup),
          m_Construct(construct), m_ConstructArray(constructArray), m_DefaultConstruct(defaultConstruct),
          m_InstanceSize(instanceSize), m_ValueSize(valueSize), m_ValueAlign(valueAlign), m_RuntimeFlags(runtimeFlags),
          m_Kind(kind), m_TypeKind(typeKind), m_Next(nullptr), m_Linked(false)
    {
        m_Class.m_Name = name;
        m_Class.m_Namespace = nameSpace;
        m_Class.m_Registration = this;
    }

    TarnicClass* Record() { return TarnicClassReady(&m_Class); }

    TarnicClass m_Class;
    const char* m_NameSpace;
    const char* m_Name;
    TarnicClassGetter m_ParentGetter;
    Setup m_Setup;
    Construct m_Construct;
    Construct m_ConstructArray;
    Construct m_DefaultConstruct;
    uint32_t m_InstanceSize;
    uint32_t m_ValueSize;
    uint32_t m_ValueAlign;
    uint16_t m_RuntimeFlags;
    TarnicRegistrationKind m_Kind;
    uint8_t m_TypeKind;
    TarnicClassRegistration* m_Next;
    bool m_Linked;
};

// Links a registration into the runtime's list (dynamic initialisation).
struct TarnicClassRegistrar
{
    explicit TarnicClassRegistrar(TarnicClassRegistration& registration);
};

template <class T> void TarnicConstructRaw(void* memory)
{
    ::new (memory) T(TarnicRawInit());
}

template <class T> constexpr TarnicClassRegistration::Construct TarnicRawConstructorOf()
{
    if constexpr (std::is_abstract_v<T>)
        return nullptr;
    else
        return &TarnicConstructRaw<T>;
}

// Default-initialises (no value-initialisation: members without initialisers keep what the
// object holds, such as a wrapper's m_NativeObject set before the constructor runs).
template <class T> void TarnicConstructDefault(void* memory)
{
    ::new (memory) T;
}

template <class T> constexpr TarnicClassRegistration::Construct TarnicDefaultConstructorOf()
{
    if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>)
        return nullptr;
    else
        return &TarnicConstructDefault<T>;
}

template <class T> TarnicClass* TarnicParentOf()
{
    return T::TarnicBaseType::StaticClass();
}

#define TARNIC_CAT_INNER(a, b) a##b
#define TARNIC_CAT(a, b) TARNIC_CAT_INNER(a, b)

#define TARNIC_DEFINE_WITH(Accessor, NameSpace, Name, Parent, Kind, TypeKind, InstanceSize, ValueSize, ValueAlign,     \
                           Flags, Construct, ConstructArray, ...)                                                      \
    TARNIC_DEFINE_WITH_DEFAULT(Accessor, NameSpace, Name, Parent, Kind, TypeKind, InstanceSize, ValueSize, ValueAlign, \
                               Flags, Construct, ConstructArray, nullptr, __VA_ARGS__)

// The same with the class's parameterless constructor (run over an existing instance). The
// registration's names take a per-translation-unit counter, not the line, so two sources compiled
// in one batch may define classes on the same line.
#define TARNIC_DEFINE_WITH_DEFAULT(Accessor, NameSpace, Name, Parent, Kind, TypeKind, InstanceSize, ValueSize,         \
                                   ValueAlign, Flags, Construct, ConstructArray, DefaultConstruct, ...)                \
    TARNIC_DEFINE_NUMBERED(__COUNTER__, Accessor, NameSpace, Name, Parent, Kind, TypeKind, InstanceSize, ValueSize,    \
                           ValueAlign, Flags, Construct, ConstructArray, DefaultConstruct, __VA_ARGS__)
#define TARNIC_DEFINE_NUMBERED(Id, Accessor, NameSpace, Name, Parent, Kind, TypeKind, InstanceSize, ValueSize,         \
                               ValueAlign, Flags, Construct, ConstructArray, DefaultConstruct, ...)                    \
    namespace {                                                                                                        \
    constinit TarnicClassRegistration TARNIC_CAT(g_TarnicRegistration, Id)(NameSpace, Name, Parent, Kind, TypeKind,    \
                                                                           InstanceSize, ValueSize, ValueAlign, Flags, \
                                                                           Construct, ConstructArray, __VA_ARGS__,     \
                                                                           DefaultConstruct);                          \
    TarnicClassRegistrar TARNIC_CAT(g_TarnicRegistrar, Id)(TARNIC_CAT(g_TarnicRegistration, Id));                      \
    }                                                                                                                  \
    TarnicClass* Accessor()                                                                                            \
    {                                                                                                                  \
        return TARNIC_CAT(g_TarnicRegistration, Id).Record();                                                          \
    }

// A reference class derived (through TarnicBaseType) from System.Object.
#define TARNIC_DEFINE_CLASS(Type, NameSpace, Name, ...)                                                                \
    TARNIC_CHECK_CLASS_LAYOUT(Type)                                                                                    \
    TARNIC_DEFINE_WITH_DEFAULT(Type::StaticClass, NameSpace, Name, &TarnicParentOf<Type>, kTarnicRegisterClass,        \
                               kTarnicTypeClass, sizeof(Type), 0, alignof(Type),                                       \
                               (std::is_abstract_v<Type> ? kTarnicClassAbstract : 0) |                                 \
                                   (std::is_final_v<Type> ? kTarnicClassSealed : 0) | kTarnicClassHasReferences,       \
                               TarnicRawConstructorOf<Type>(), &TarnicConstructRaw<Array<Ref<Type>>>,                  \
                               TarnicDefaultConstructorOf<Type>(), __VA_ARGS__)

// An interface: an abstract class without data, a base beside the class chain.
#define TARNIC_DEFINE_INTERFACE(Type, NameSpace, Name, ...)                                                            \
    TARNIC_DEFINE_WITH(Type::StaticClass, NameSpace, Name, nullptr, kTarnicRegisterInterface, kTarnicTypeClass, 0, 0,  \
                       8, kTarnicClassInterface | kTarnicClassAbstract, nullptr,                                       \
                       &TarnicConstructRaw<Array<Ref<Type>>>, __VA_ARGS__)

// A value type (a plain struct); its fields, given with StructField, decide whether arrays
// and boxes of it are scanned (a struct without declared fields is scanned).
#define TARNIC_DEFINE_STRUCT(Type, NameSpace, Name, ...)                                                               \
    TARNIC_DEFINE_WITH(Type::StaticClass, NameSpace, Name, &tarnic_valuetype_class, kTarnicRegisterStruct,             \
                       kTarnicTypeValueType, sizeof(TarnicBoxed<Type>), sizeof(Type), alignof(Type),                   \
                       kTarnicClassSealed, &TarnicConstructRaw<TarnicBoxed<Type>>, &TarnicConstructRaw<Array<Type>>,   \
                       __VA_ARGS__)

TarnicClass* tarnic_valuetype_class();

inline void TarnicNoMembers(TarnicClassBuilder&) {}

// ---- members named once -------------------------------------------------------------------
// Inside a setup function: the managed name is the member's own name, so the two cannot
// differ by a typo. Members whose managed name differs (get_transform) use the builder.
#define TARNIC_FIELD(builder, Type, Member, ...) (builder).Field(#Member, &Type::Member __VA_OPT__(, ) __VA_ARGS__)
#define TARNIC_STRUCT_FIELD(builder, Type, Member, ...)                                                                \
    (builder).StructField(#Member, &Type::Member __VA_OPT__(, ) __VA_ARGS__)
#define TARNIC_STATIC_FIELD(builder, Statics, Member, ...)                                                             \
    (builder).StaticField(#Member, &Statics::Member __VA_OPT__(, ) __VA_ARGS__)
#define TARNIC_METHOD(builder, Type, Member) (builder).template Method<&Type::Member>(#Member)
#define TARNIC_VIRTUAL_METHOD(builder, Type, Member) (builder).template VirtualMethod<&Type::Member>(#Member)
// An implemented interface, which the C++ class must inherit virtually (so that System::Object
// stays at offset 0 and a class inheriting it twice shares one).
#define TARNIC_IMPLEMENTS(builder, Type, InterfaceType)                                                                \
    do {                                                                                                               \
        static_assert(std::is_base_of_v<InterfaceType, Type>, #Type " does not derive from " #InterfaceType);          \
        static_assert(!TarnicIsNonVirtualBase<Type, InterfaceType>, #Type " must inherit " #InterfaceType " virtual"); \
        (builder).Interface(&InterfaceType::StaticClass);                                                              \
    } while (0)
