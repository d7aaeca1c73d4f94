// LensFlare places a Flare asset on its GameObject: while it is added it holds a slot of
// the flare manager, kept in step with its transform and settings. FlareLayer marks its
// GameObject's camera as one that renders flares: while it is added the camera has fade
// values in the manager.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Color.h"
#include "Runtime/objects/behaviour/Behaviour.h"
#include "Runtime/objects/references/PPtr.h"

class Flare;

class LensFlare : public Behaviour
{
    VORLA_OBJECT_CLASS(LensFlare, Behaviour, 123)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    LensFlare(MemoryLabel label, CreationMode mode);

    static void InitializeClass();

    void Reset() override;
    void AwakeAfterLoad(int mode) override;

    // Stores the colour, then updates the slot.
    void SetColor(const ColorRGBA& color);
    const ColorRGBA& GetColor() const { return m_Color; }
    void SetFlare(Flare* flare);
    void SetBrightness(float brightness);
    void SetFadeSpeed(float speed);
    void SetIgnoreLayers(uint32_t mask);
    void SetDirectional(bool directional);
    int32_t GetHandle() const { return m_Handle; }
    // Updates a registered slot with the current settings and transform.
    void UpdateFlareSlot();

    PPtr<Flare> m_Flare;
    ColorRGBA m_Color{1.0f, 1.0f, 1.0f, 0.0f};
    float m_Brightness = 1.0f;
    float m_FadeSpeed = 3.0f;
    uint32_t m_IgnoreLayers = 6;
    bool m_Directional = false;

protected:
    void JoinUpdateManager() override { AddToManager(); }
    void LeaveUpdateManager() override { RemoveFromManager(); }

private:
    void AddToManager();
    void RemoveFromManager();

    int32_t m_Handle = -1;
};

class FlareLayer : public Behaviour
{
    VORLA_OBJECT_CLASS(FlareLayer, Behaviour, 124)

public:
    FlareLayer(MemoryLabel label, CreationMode mode) : Behaviour(label, mode) { SetEnabled(true); }

protected:
    void JoinUpdateManager() override;
    void LeaveUpdateManager() override;

private:
    // The camera whose fades were added, so that they go even when the camera went first.
    int32_t m_CameraID = 0;
};
