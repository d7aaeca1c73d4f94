// Three marker components without behaviour: scenes carry them so that code finds objects
// by component type. SceneMarkerC keeps an int (1 unless the scene stores another).
#pragma once

#include <cstdint>

#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace Game::InGame {

class SceneMarkerA final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(SceneMarkerA, VorlaEngine::ScriptBehaviour)
};

class SceneMarkerB final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(SceneMarkerB, VorlaEngine::ScriptBehaviour)
};

class SceneMarkerC final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(SceneMarkerC, VorlaEngine::ScriptBehaviour)

    SceneMarkerC() : m_Value(1) {}

    int32_t m_Value;
};

} // namespace Game::InGame
