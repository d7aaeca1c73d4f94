// HxLib.HxUtility: the particle hooks that effect and gameplay code call (play, stop,
// is-alive and clear of one particle system, its children left alone), bound at boot from
// the engine's particle-system class, and two pattern checks on strings.
#pragma once

#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Platform/tarnic/reflection/TarnicSystemType.h"
#include "Platform/tarnic/text/Regex.h"
#include "Scripting/VorlaEngine/objects/Component.h"

namespace Game {

// One particle system (as a component: the class comes from the particle API) to a flag.
class GameCallback : public System::DelegateOf<bool(Ref<VorlaEngine::Component>)>
{
    TARNIC_DELEGATE(GameCallback, bool(Ref<VorlaEngine::Component>))
};

} // namespace Game

namespace HxLib {

class HxUtility final : public System::Object
{
    TARNIC_CLASS(HxUtility, System::Object)

    struct Statics
    {
        Ref<Game::GameCallback> PlayParticle;
        Ref<Game::GameCallback> StopParticle;
        Ref<Game::GameCallback> IsParticleAlive;
        Ref<Game::GameCallback> ClearParticle;
        Ref<System::Text::RegularExpressions::Regex> namePattern;
        Ref<System::Text::RegularExpressions::Regex> digitsPattern;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    static constexpr const char* kParticleSystemType = "VorlaEngine.ParticleSystem";
    // The particle system's static single-system operations, in the order of the hooks.
    static constexpr const char* kHookMethods[4] = {"Internal_PlaySingle", "Internal_StopSingle",
                                                    "Internal_IsAliveSingle", "Internal_ClearSingle"};
    static constexpr const char* kNamePattern = "^[A-Za-z0-9_]{1,16}$";
    static constexpr const char* kDigitsPattern = "^[0-9]{1,9}$";

    // Binds the four hooks from the engine's particle-system class. While the engine has no
    // such class, or lacks one of the operations, that hook stays null.
    static void BindParticleHooks();
    // The same from a given class (the hooks' targets take one object of it).
    static void BindParticleHooksFrom(Ref<System::Type> particleSystem);

    // The input when it is a name (1-16 letters, digits or underscores), else "".
    static Ref<System::String> MatchOrEmpty(Ref<System::String> input);
    // The input when it is a number of 1-9 digits, else "".
    static Ref<System::String> MatchDigitsOrEmpty(Ref<System::String> input);

    // Declared engine calls without native code: each raises the missing-method error.
    static bool Internal_Play(Ref<VorlaEngine::Component> system);
    static bool Internal_Stop(Ref<VorlaEngine::Component> system);
    static bool Internal_IsAlive(Ref<VorlaEngine::Component> system);
    static bool Internal_Clear(Ref<VorlaEngine::Component> system);
};

} // namespace HxLib
