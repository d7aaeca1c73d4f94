// System.Object: the C++ base of every managed object. After the C++ dispatch pointer it
// holds exactly the managed header, the class pointer and the monitor word; instance
// fields follow in the class's field order.
//
// Objects come zero-filled from the collected heap. A managed class never owns malloc-backed
// members (the collector would not see what they point to), and its constructors are its
// managed constructors; the raw constructor (TarnicRawInit) only sets the dispatch pointers
// and is what the runtime uses to make an object without running a constructor.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicRef.h"

struct TarnicClass;
class TarnicString;

struct TarnicRawInit
{
};

class TarnicObject
{
public:
    // Leaves the header alone: the allocator writes it.
    TarnicObject() {}
    explicit TarnicObject(TarnicRawInit) {}
    virtual ~TarnicObject() {}
    TarnicObject(const TarnicObject&) = delete;
    TarnicObject& operator=(const TarnicObject&) = delete;

    // Called once by the collector when an instance of a class registered with a
    // finalizer becomes unreachable.
    virtual void Finalize() {}

    // The virtuals of System.Object that collections and formatting call: identity equality
    // and hash by default, and the full class name as text.
    virtual bool Equals(Ref<TarnicObject> other);
    virtual int32_t GetHashCode();
    virtual Ref<TarnicString> ToString();

    TarnicClass* GetClass() const { return m_Class; }
    static TarnicClass* StaticClass();

    TarnicClass* m_Class;
    void* m_Monitor;
};

namespace System {
typedef ::TarnicObject Object;
}

// Size of the managed header as laid out here (dispatch pointer, class, monitor): the
// offset of the first instance field.
constexpr uint32_t kTarnicObjectHeaderSize = 3 * sizeof(void*);

// Writes the class word of memory that holds no constructed object yet.
inline void TarnicWriteClassWord(void* memory, TarnicClass* klass)
{
    *reinterpret_cast<TarnicClass**>(static_cast<char*>(memory) + sizeof(void*)) = klass;
}

// Reads the class word of memory that may hold no constructed object yet (an instance a
// constructor is about to run on).
inline TarnicClass* TarnicReadClassWord(const void* memory)
{
    return *reinterpret_cast<TarnicClass* const*>(static_cast<const char*>(memory) + sizeof(void*));
}

// Inside a managed class body: declares the class record accessor and the raw constructor.
// TARNIC_CLASS also declares a defaulted parameterless constructor; classes that write their
// own constructors use TARNIC_CLASS_WITH_CTORS.
#define TARNIC_CLASS_WITH_CTORS(Type, Base)                                                                            \
public:                                                                                                                \
    typedef Base TarnicBaseType;                                                                                       \
    static TarnicClass* StaticClass();                                                                                 \
    explicit Type(TarnicRawInit raw) : Base(raw) {}

#define TARNIC_CLASS(Type, Base)                                                                                       \
    TARNIC_CLASS_WITH_CTORS(Type, Base)                                                                                \
    Type() = default;

// Inside an interface (an abstract class with no data) body.
#define TARNIC_INTERFACE(Type)                                                                                         \
public:                                                                                                                \
    static TarnicClass* StaticClass();                                                                                 \
    virtual ~Type() {}

// Inside a value type (a plain struct) body.
#define TARNIC_STRUCT(Type)                                                                                            \
public:                                                                                                                \
    static TarnicClass* StaticClass();
