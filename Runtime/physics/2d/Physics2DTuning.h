// The solver tuning values of 2D physics, pushed from the settings manager. Box2D as the
// system ships it keeps most of them as compile-time constants; this record holds the
// pushed values for engine code that reads them (the camera's 2D query reads the linear
// slop), and the velocity threshold reaches every fixture (see Box2DAdapter.h).
#pragma once

struct Physics2DTuning
{
    float linearSlop;
    float velocityThreshold;
    float maxLinearCorrection;
    float maxAngularCorrection; // radians
    float maxTranslation;
    float maxTranslationSquared;
    float maxRotation; // radians
    float maxRotationSquared;
    float baumgarte;
    float toiBaumgarte;
    float timeToSleep;
    float linearSleepTolerance;
    float angularSleepTolerance; // radians
};

// The one process-wide record (main thread only); it starts at the settings' defaults.
Physics2DTuning& GetPhysics2DTuning();
