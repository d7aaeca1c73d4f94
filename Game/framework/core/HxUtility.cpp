#include "Game/framework/core/HxUtility.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace HxLib {

using System::Text::RegularExpressions::Regex;

HxUtility::Statics& HxUtility::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void HxUtility::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.namePattern = TarnicNew<Regex>(tarnic_string_new(kNamePattern));
    s.digitsPattern = TarnicNew<Regex>(tarnic_string_new(kDigitsPattern));
}

void HxUtility::BindParticleHooks()
{
    BindParticleHooksFrom(System::Type::GetType(tarnic_string_new(kParticleSystemType)));
}

void HxUtility::BindParticleHooksFrom(Ref<System::Type> particleSystem)
{
    Statics& s = GetStatics();
    Ref<Game::GameCallback>* hooks[4] = {&s.PlayParticle, &s.StopParticle, &s.IsParticleAlive, &s.ClearParticle};
    if (!particleSystem)
        return;
    TarnicClass* parameter = particleSystem->GetClassRecord();
    Ref<Array<Ref<System::Type>>> types = Array<Ref<System::Type>>::New(1);
    types[0] = particleSystem;
    const int32_t flags = System::Reflection::kBindingStatic | System::Reflection::kBindingNonPublic;
    for (int32_t i = 0; i < 4; ++i) {
        Ref<System::Reflection::MethodInfo> method =
            particleSystem->GetMethod(tarnic_string_new(kHookMethods[i]), flags, nullptr, types, nullptr);
        if (!method)
            continue;
        // The delegate's parameter is a component; the method's is checked against the class.
        *hooks[i] = static_cast<Game::GameCallback*>(tarnic_delegate_create_checked(
            Game::GameCallback::StaticClass(), nullptr, method->GetRecord(), &parameter));
    }
}

Ref<System::String> HxUtility::MatchOrEmpty(Ref<System::String> input)
{
    return GetStatics().namePattern->IsMatch(input) ? input : Ref<System::String>(System::String::get_Empty());
}

Ref<System::String> HxUtility::MatchDigitsOrEmpty(Ref<System::String> input)
{
    return GetStatics().digitsPattern->IsMatch(input) ? input : Ref<System::String>(System::String::get_Empty());
}

bool HxUtility::Internal_Play(Ref<VorlaEngine::Component> system)
{
    typedef bool (*Native)(TarnicObject*);
    return TARNIC_ICALL(Native, "HxLib.HxUtility::Internal_Play(VorlaEngine.ParticleSystem)")(system.Get());
}

bool HxUtility::Internal_Stop(Ref<VorlaEngine::Component> system)
{
    typedef bool (*Native)(TarnicObject*);
    return TARNIC_ICALL(Native, "HxLib.HxUtility::Internal_Stop(VorlaEngine.ParticleSystem)")(system.Get());
}

bool HxUtility::Internal_IsAlive(Ref<VorlaEngine::Component> system)
{
    typedef bool (*Native)(TarnicObject*);
    return TARNIC_ICALL(Native, "HxLib.HxUtility::Internal_IsAlive(VorlaEngine.ParticleSystem)")(system.Get());
}

bool HxUtility::Internal_Clear(Ref<VorlaEngine::Component> system)
{
    typedef bool (*Native)(TarnicObject*);
    return TARNIC_ICALL(Native, "HxLib.HxUtility::Internal_Clear(VorlaEngine.ParticleSystem)")(system.Get());
}

} // namespace HxLib

using HxLib::HxUtility;

TARNIC_DEFINE_DELEGATE(Game::GameCallback, "Game", "GameCallback")
TARNIC_DEFINE_CLASS(HxLib::HxUtility, "HxLib", "HxUtility", [](TarnicClassBuilder& b) {
    b.Statics<HxUtility::Statics>();
    TARNIC_STATIC_FIELD(b, HxUtility::Statics, PlayParticle, kTarnicFieldPublic);
    TARNIC_STATIC_FIELD(b, HxUtility::Statics, StopParticle, kTarnicFieldPublic);
    TARNIC_STATIC_FIELD(b, HxUtility::Statics, IsParticleAlive, kTarnicFieldPublic);
    TARNIC_STATIC_FIELD(b, HxUtility::Statics, ClearParticle, kTarnicFieldPublic);
    TARNIC_STATIC_FIELD(b, HxUtility::Statics, namePattern, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, HxUtility::Statics, digitsPattern, kTarnicFieldPrivate);
    b.StaticConstructor(&HxUtility::StaticConstructor);
    TARNIC_METHOD(b, HxUtility, BindParticleHooks);
    TARNIC_METHOD(b, HxUtility, MatchOrEmpty);
    TARNIC_METHOD(b, HxUtility, MatchDigitsOrEmpty);
    TARNIC_METHOD(b, HxUtility, Internal_Play);
    TARNIC_METHOD(b, HxUtility, Internal_Stop);
    TARNIC_METHOD(b, HxUtility, Internal_IsAlive);
    TARNIC_METHOD(b, HxUtility, Internal_Clear);
})
