// The GI system debug view's selection: which mapped renderer (and its system) is shown,
// stepping through the scene mapping's renderers on a timer while enabled, and the debug
// texture of the selection, rebuilt when its key changes and drawn after a camera renders.
#pragma once

#include <cstdint>

#include "Runtime/serialization/transfer/Hash128.h"

class Texture;

class GISystemDebugVisualiser
{
public:
    // Each camera that asks for it, after rendering.
    void Update();
    // Moves the selection by step entries of the active scene mapping.
    void Select(int32_t step);

    int32_t m_SelectedRenderer = 0;
    int32_t m_TextureType = 3;
    Hash128 m_SelectedSystemHash;
    Hash128 m_TextureKey;
    Texture* m_Texture = nullptr;
    int32_t m_FilterMode = 0;
    bool m_Enabled = false;
    bool m_Paused = false;
    int32_t m_SelectedIndex = 0;
    float m_SwitchInterval = 2.0f;
    double m_NextSwitchTime = 0.0;
    // How many times Update was called (the cameras' post-render steps call it).
    uint32_t m_UpdateCalls = 0;
};

bool HasGISystemDebugVisualiser();
GISystemDebugVisualiser& GetGISystemDebugVisualiser();
// Whether a GI runtime exists to show; set by the runtime as it starts and ends.
void SetGIRuntimeAvailable(bool available);
bool IsGIRuntimeAvailable();
