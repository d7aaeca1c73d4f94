// Game.RendererInfo: a renderer and a factor (1.0 unless set) that game code reads.
#pragma once

#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Renderer;
}

namespace Game {

class RendererInfo : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(RendererInfo, VorlaEngine::ScriptBehaviour)
    RendererInfo() { m_Factor = 1.0f; }

    float GetFactor() { return m_Factor; }
    // A missing renderer raises the null-reference error.
    bool IsRendererEnabled();

    Ref<VorlaEngine::Renderer> m_Renderer;
    float m_Factor;
};

} // namespace Game
