// Physics2DSettings: the project's 2D physics settings (global manager 19, context slot 16):
// gravity, solver iterations and tolerances, the query and callback switches and the 32 x 32
// layer collision matrix. Its class set-up creates the 2D world state; its load applies the
// gravity to that world and pushes the tuning values.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

class Physics2DSettings : public GlobalGameManager
{
    VORLA_OBJECT_CLASS(Physics2DSettings, GlobalGameManager, 19)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    enum
    {
        kLayerCount = 32,
    };

    Physics2DSettings(MemoryLabel label, CreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    // Applies the gravity, then pushes the tuning values.
    void AwakeAfterLoad(int mode) override;

    // True when bit layerB of word layerA is clear; outside 0..31 an error and false.
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    void PushTuningValues();
    // The world's gravity becomes m_Gravity; a non-zero gravity wakes the dynamic bodies
    // whose gravity scale is not 0.
    void ApplyGravity();

    static void InitializeClass();
    static void CleanupClass();

    dynamic_array<uint32_t> m_LayerCollisionMatrix;
    int32_t m_DefaultMaterial; // instance id of the default material; only carried
    Vector2f m_Gravity;
    int32_t m_VelocityIterations;
    int32_t m_PositionIterations;
    float m_VelocityThreshold;
    float m_MaxLinearCorrection;
    float m_MaxAngularCorrection;
    float m_MaxTranslationSpeed;
    float m_MaxRotationSpeed;
    float m_MinPenetrationForPenalty;
    float m_BaumgarteScale;
    float m_BaumgarteTimeOfImpactScale;
    float m_TimeToSleep;
    float m_LinearSleepTolerance;
    float m_AngularSleepTolerance;
    bool m_QueriesHitTriggers;
    bool m_QueriesStartInColliders;
    bool m_ChangeStopsCallbacks;
};

// The manager in slot 16 of the manager context; the pointer form is null when absent.
Physics2DSettings* GetPhysics2DSettingsPtr();
Physics2DSettings& GetPhysics2DSettings();
