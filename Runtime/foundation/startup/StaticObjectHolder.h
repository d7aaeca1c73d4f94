// Holder of an engine singleton that lives on the labelled heap: created at once or by
// a start-up callback, destroyed by a shut-down callback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/foundation/memory/MemoryLabels.h"

class InitCleanupCallbackTable;

class StaticObjectHolder
{
public:
    enum CreateMode
    {
        kCreateNow = 0,
        kCreateAtStartup = 1,
        kCreateManually = 2, // no init callback: the owner calls Create
    };
    enum
    {
        kNameLength = 32
    };

    typedef void (*ConstructFunction)(void* memory);
    typedef void (*DestructFunction)(void* object);

    StaticObjectHolder(MemoryLabel label, size_t size, size_t alignment, ConstructFunction construct,
                       DestructFunction destruct);

    // Names are kept to 31 characters. createMode 0 creates now, 1 registers an init
    // callback that creates; every mode registers the destroying cleanup callback.
    void Initialize(const char* areaName, const char* objectName, int createMode, int32_t order);
    void Initialize(const char* areaName, const char* objectName, int createMode, int32_t order,
                    InitCleanupCallbackTable& table);

    // Allocates and constructs the object unless it exists.
    void Create();
    // Destructs and frees the object when it exists.
    void Destroy();

    void* GetObject() const { return m_Object; }
    MemoryLabel GetLabel() const { return m_Label; }
    int32_t GetAlignment() const { return m_Alignment; }
    const char* GetAreaName() const { return m_AreaName; }
    const char* GetObjectName() const { return m_ObjectName; }

private:
    static void InitCallback(void* holder);
    static void CleanupCallback(void* holder);

    void* m_Object;
    MemoryLabel m_Label;
    int32_t m_Alignment;
    char m_AreaName[kNameLength];
    char m_ObjectName[kNameLength];
    size_t m_Size;
    size_t m_AllocAlignment;
    ConstructFunction m_Construct;
    DestructFunction m_Destruct;
};

// Typed form: StaticObject<T> holder(label, "Area", "Name", createMode, order).
template <class T> class StaticObject : public StaticObjectHolder
{
public:
    StaticObject(MemoryLabel label, const char* areaName, const char* objectName, int createMode, int32_t order)
        : StaticObjectHolder(label, sizeof(T), alignof(T), &Construct, &Destruct)
    {
        Initialize(areaName, objectName, createMode, order);
    }
    StaticObject(MemoryLabel label, const char* areaName, const char* objectName, int createMode, int32_t order,
                 InitCleanupCallbackTable& table)
        : StaticObjectHolder(label, sizeof(T), alignof(T), &Construct, &Destruct)
    {
        Initialize(areaName, objectName, createMode, order, table);
    }

    // Null before creation and after destruction.
    T* Get() const { return static_cast<T*>(GetObject()); }

private:
    static void Construct(void* memory) { new (memory) T(); }
    static void Destruct(void* object) { static_cast<T*>(object)->~T(); }
};
