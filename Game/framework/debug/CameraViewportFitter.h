// Game.CameraViewportFitter: fits its camera's viewport and orthographic size to a design
// resolution once, at start-up, so the design area shows whole and centred with letterbox
// or pillarbox bars. Later changes of the screen or the target texture are not followed.
#pragma once

#include <cstdint>

#include "Scripting/VorlaEngine/math/Rect.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace Game {

class CameraViewportFitter : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(CameraViewportFitter, VorlaEngine::ScriptBehaviour)
    CameraViewportFitter();

    // The viewport (x, y, width, height) that fits the design area with its margins into
    // an output of sw x sh, in single precision.
    static VorlaEngine::Rect FitRect(float designWidth, float designHeight, float marginX, float marginY, float sw,
                                     float sh);

    void Start() { Fit(); }
    // A GameObject without a camera raises System.NullReferenceException; nothing changes.
    void Fit();

    int32_t m_DesignWidth;
    int32_t m_DesignHeight;
    int32_t m_MarginX;
    int32_t m_MarginY;
};

} // namespace Game
