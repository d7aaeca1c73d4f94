// The in-game controller's particle holders as its Initialize makes them: `count` holder
// objects of three particle systems each (no emission of their own), which the controller's Emit calls place and fire
// (a hit's flash and sparks, a removed shot's burst). Header-only, for the game tests that
// read where and how much a burst emitted.
#pragma once

#include <cstdint>
#include <vector>

#include "Game/InGame/control/InGameControl.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"

namespace GameTests {

// Gives `control` its holders; each holder is a scene root whose instance id goes into
// `roots` for the fixture to destroy.
inline void MakeParticleHolders(Game::InGame::InGameControl& control, std::vector<int32_t>& roots, int32_t count = 10)
{
    using VorlaEngine::GameObject;
    using VorlaEngine::ParticleSystem;
    control.holderCount = count;
    control.holderParticles = Array<Ref<Array<Ref<ParticleSystem>>>>::New(count);
    control.holderTransforms = Array<Ref<VorlaEngine::Transform>>::New(count);
    control.holderParticleCounts = Array<int32_t>::New(count);
    for (int32_t i = 0; i < count; ++i) {
        Ref<GameObject> holder = TarnicNew<GameObject>(tarnic_string_new("Holder"));
        roots.push_back(holder->GetInstanceID());
        Ref<Array<Ref<ParticleSystem>>> systems = Array<Ref<ParticleSystem>>::New(3);
        for (int32_t j = 0; j < 3; ++j) {
            Ref<GameObject> child = TarnicNew<GameObject>(tarnic_string_new("System"));
            child->get_transform()->SetParent(holder->get_transform(), false);
            systems[j] = child->AddComponent<ParticleSystem>();
            systems[j]->set_emissionRate(0); // bursts only, as the controller's holders
        }
        control.holderParticles[i] = systems;
        control.holderTransforms[i] = holder->get_transform();
        control.holderParticleCounts[i] = 3;
    }
}

// Particles alive in system `system` of holder `holder`.
inline int32_t HolderParticles(Game::InGame::InGameControl& control, int32_t holder, int32_t system)
{
    return control.holderParticles[holder][system]->get_particleCount();
}

} // namespace GameTests
