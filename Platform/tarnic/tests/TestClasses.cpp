#include "Platform/tarnic/tests/TestClasses.h"

#include <thread>

#include "Platform/tarnic/TarnicRegistration.h"

namespace Tests {

int g_TrackedFinalized = 0;
int g_SuppressedTrackedFinalized = 0;
int g_CounterConstructorRuns = 0;
int g_BrokenConstructorRuns = 0;

void Tracked::Finalize()
{
    __atomic_add_fetch(&g_TrackedFinalized, 1, __ATOMIC_RELAXED);
    if (m_Payload == kSuppressedPayload)
        __atomic_add_fetch(&g_SuppressedTrackedFinalized, 1, __ATOMIC_RELAXED);
}

CounterStatics* Counter::Statics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return static_cast<CounterStatics*>(klass->m_StaticFields);
}

void Counter::StaticConstructor()
{
    __atomic_add_fetch(&g_CounterConstructorRuns, 1, __ATOMIC_RELAXED);
    // Reaching the class's own statics from its constructor must not recurse.
    Statics()->s_SeenDuringInit = Statics()->s_Value;
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield(); // widen the window for a second thread
    Statics()->s_Text = tarnic_string_new("ready");
    Statics()->s_Value = 42;
}

void Broken::StaticConstructor()
{
    ++g_BrokenConstructorRuns;
    tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(), "broken on purpose");
}

} // namespace Tests

TARNIC_DEFINE_INTERFACE(Tests::INamed, "Tests", "INamed",
                        [](TarnicClassBuilder& b) { b.Method<&Tests::INamed::GetName>("GetName"); })
TARNIC_DEFINE_INTERFACE(Tests::IShape, "Tests", "IShape", [](TarnicClassBuilder& b) {
    b.Interface(&Tests::INamed::StaticClass);
    b.Method<&Tests::IShape::Corners>("Corners");
})
TARNIC_DEFINE_CLASS(Tests::Animal, "Tests", "Animal", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, Tests::Animal, Tests::INamed);
    b.Field("m_Name", &Tests::Animal::m_Name);
    b.Field("m_Age", &Tests::Animal::m_Age);
    b.VirtualMethod<&Tests::Animal::GetName>("GetName");
    b.VirtualMethod<&Tests::Animal::Legs>("Legs");
    b.Method<&Tests::Animal::Add>("Add");
    b.Method<&Tests::Animal::Advance>("Advance");
    b.MethodWithoutCode("Jump", 0, 0);
})
TARNIC_DEFINE_CLASS(Tests::Dog, "Tests", "Dog", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, Tests::Dog, Tests::IShape);
    b.Field("m_Friend", &Tests::Dog::m_Friend);
    b.VirtualMethod<&Tests::Dog::GetName>("GetName");
    b.VirtualMethod<&Tests::Dog::Legs>("Legs");
    b.VirtualMethod<&Tests::Dog::Corners>("Corners");
})
TARNIC_DEFINE_CLASS(Tests::Rock, "Tests", "Rock",
                    [](TarnicClassBuilder& b) { b.Field("m_Weight", &Tests::Rock::m_Weight); })
TARNIC_DEFINE_CLASS(Tests::Tracked, "Tests", "Tracked", [](TarnicClassBuilder& b) { b.Finalizer(); })
TARNIC_DEFINE_CLASS(Tests::Counter, "Tests", "Counter", [](TarnicClassBuilder& b) {
    b.Statics<Tests::CounterStatics>();
    b.StaticField("s_Value", &Tests::CounterStatics::s_Value);
    b.StaticField("s_Text", &Tests::CounterStatics::s_Text);
    b.StaticConstructor(&Tests::Counter::StaticConstructor);
})
TARNIC_DEFINE_CLASS(Tests::Broken, "Tests", "Broken",
                    [](TarnicClassBuilder& b) { b.StaticConstructor(&Tests::Broken::StaticConstructor); })
TARNIC_DEFINE_STRUCT(Tests::Point, "Tests", "Point", [](TarnicClassBuilder& b) {
    b.StructField("x", &Tests::Point::x);
    b.StructField("y", &Tests::Point::y);
})
