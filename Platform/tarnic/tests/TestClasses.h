// A small managed hierarchy used by the runtime tests:
//   interfaces INamed, IShape (IShape extends INamed)
//   Animal : Object, INamed      Dog : Animal, IShape (sealed)      Rock : Object
//   Counter: statics with a static constructor; Broken: a throwing static constructor.
#pragma once

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRef.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicString.h"

namespace Tests {

class INamed
{
    TARNIC_INTERFACE(INamed)
    virtual Ref<System::String> GetName() = 0;
};

class IShape : public virtual INamed
{
    TARNIC_INTERFACE(IShape)
    virtual int32_t Corners() = 0;
};

class Animal : public System::Object, public virtual INamed
{
    TARNIC_CLASS(Animal, System::Object)
    Ref<System::String> GetName() override { return m_Name; }
    virtual int32_t Legs() { return 0; }
    int32_t Add(int32_t a, int32_t b) { return a + b + m_Age; }
    static void* Advance(void* address, int32_t bytes) { return static_cast<char*>(address) + bytes; }

    Ref<System::String> m_Name;
    int32_t m_Age;
};

class Dog final : public Animal, public virtual IShape
{
    TARNIC_CLASS(Dog, Animal)
    Ref<System::String> GetName() override { return tarnic_string_new("dog"); }
    int32_t Legs() override { return 4; }
    int32_t Corners() override { return 0; }

    Ref<Animal> m_Friend;
};

class Rock : public System::Object
{
    TARNIC_CLASS(Rock, System::Object)
    double m_Weight;
};

// Counts finalizations.
class Tracked : public System::Object
{
    TARNIC_CLASS(Tracked, System::Object)
    void Finalize() override;
    int64_t m_Payload;
};
extern int g_TrackedFinalized; // atomically updated
// Payload of objects whose finalizer was suppressed, counted apart so that stale objects
// from other tests finalized late do not count against them.
constexpr int64_t kSuppressedPayload = -1;
extern int g_SuppressedTrackedFinalized; // atomically updated

struct CounterStatics
{
    int32_t s_Value;
    int32_t s_SeenDuringInit;
    Ref<System::String> s_Text;
};
class Counter : public System::Object
{
    TARNIC_CLASS(Counter, System::Object)
    static CounterStatics* Statics();
    static void StaticConstructor();
};
extern int g_CounterConstructorRuns;

class Broken : public System::Object
{
    TARNIC_CLASS(Broken, System::Object)
    static void StaticConstructor();
};
extern int g_BrokenConstructorRuns;

struct Point
{
    TARNIC_STRUCT(Point)
    int32_t x;
    int32_t y;
};

} // namespace Tests
