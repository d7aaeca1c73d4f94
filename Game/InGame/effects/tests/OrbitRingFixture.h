// Scene helpers for the orbit ring and the displays that carry it: live objects destroyed with
// the test, script components on them, and a ring of satellites each with a beam sprite 2
// texels wide as its child 0.
#pragma once

#include <cstdint>

#include "Game/InGame/dialogue/tests/PresentationFixture.h"
#include "Game/InGame/effects/OrbitRing.h"
#include "Game/InGame/effects/OrbitSatellite.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

template <class Base> class OrbitRingSceneOf : public PresentationTestOf<Base>
{
protected:
    template <class T> Ref<T> AddScript(Ref<VorlaEngine::GameObject> object)
    {
        auto* type = static_cast<System::Type*>(ManagedClassGetSystemType(T::StaticClass()));
        return TarnicCast<T>(object->AddComponent(type).Get());
    }
    template <class T> Ref<T> Child(const char* name, Ref<VorlaEngine::Transform> parent)
    {
        return AddScript<T>(this->NewObject(name, parent));
    }

    // A ring of `count` satellites below parent (a root of its own without one).
    Ref<Game::InGame::OrbitRing> MakeOrbitRing(Ref<VorlaEngine::Transform> parent, int32_t count = 24)
    {
        Ref<Game::InGame::OrbitRing> ring = parent ? Child<Game::InGame::OrbitRing>("Orbit Ring", parent)
                                                   : AddScript<Game::InGame::OrbitRing>(this->NewObject("Orbit Ring"));
        if (!m_Beam)
            m_Beam = this->SolidSprite(VorlaEngine::Color32(255, 255, 255, 255), 2, 1);
        for (int32_t i = 0; i < count; ++i) {
            Ref<Game::InGame::OrbitSatellite> satellite =
                Child<Game::InGame::OrbitSatellite>("Satellite", ring->get_transform());
            satellite->get_gameObject()->template AddComponent<VorlaEngine::SpriteRenderer>();
            this->NewObject("Beam", satellite->get_transform())
                ->template AddComponent<VorlaEngine::SpriteRenderer>()
                ->set_sprite(m_Beam);
        }
        return ring;
    }

    Ref<VorlaEngine::Sprite> m_Beam;
};
