#include "Game/framework/actors/ObjectId.h"

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"

namespace Game {

namespace {
const char kIdFormat[] = "0x{0:X16}";
}

ObjectId::Statics& ObjectId::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void ObjectId::NewSerial()
{
    Statics& s = GetStatics();
    s.Serial = static_cast<int32_t>(static_cast<uint32_t>(s.Serial) + 1u);
    m_Raw = (m_Raw & 0xFFFFFFFF00000000ull) | static_cast<uint32_t>(s.Serial);
}

bool ObjectId::Equals(Ref<System::Object> other) const
{
    if (!other)
        return false;
    return TarnicUnbox<ObjectId>(other.Get()).m_Raw == m_Raw;
}

Ref<System::String> ObjectId::ToString() const
{
    return System::String::Format(tarnic_string_new(kIdFormat), Ref<System::Object>(TarnicBox(m_Raw)));
}

} // namespace Game

TARNIC_DEFINE_STRUCT(Game::ObjectId, "Game", "ObjectId", [](TarnicClassBuilder& b) {
    typedef Game::ObjectId V;
    typedef Game::ObjectId::Statics S;
    b.StructField("raw", &V::m_Raw, kTarnicFieldPrivate);
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, None);
    TARNIC_STATIC_FIELD(b, S, Serial, kTarnicFieldPrivate);
    TARNIC_METHOD(b, V, MakeKind);
    TARNIC_METHOD(b, V, MakeSubKind);
    TARNIC_METHOD(b, V, MakeIndex);
    TARNIC_METHOD(b, V, FromRaw);
    TARNIC_METHOD(b, V, get_None);
    TARNIC_METHOD(b, V, GetKind);
    TARNIC_METHOD(b, V, GetSubKind);
    TARNIC_METHOD(b, V, GetIndex);
    TARNIC_METHOD(b, V, GetSerial);
    TARNIC_METHOD(b, V, GetRaw);
    TARNIC_METHOD(b, V, GetHashCode);
    TARNIC_METHOD(b, V, ToString);
    TARNIC_METHOD(b, V, NewSerial);
    TARNIC_METHOD(b, V, SetIndex);
    b.Method<static_cast<bool (V::*)(V) const>(&V::Equals)>("Equals");
    b.Method<static_cast<bool (V::*)(Ref<System::Object>) const>(&V::Equals)>("Equals");
    b.Method<static_cast<bool (*)(V, V)>(&V::Equals)>("Equals");
    TARNIC_METHOD(b, V, NotEquals);
    TARNIC_METHOD(b, V, op_Equality);
    TARNIC_METHOD(b, V, op_Inequality);
    b.Method<static_cast<uint64_t (*)(V, V)>(&V::op_BitwiseAnd)>("op_BitwiseAnd");
    b.Method<static_cast<uint64_t (*)(V, uint64_t)>(&V::op_BitwiseAnd)>("op_BitwiseAnd");
})
