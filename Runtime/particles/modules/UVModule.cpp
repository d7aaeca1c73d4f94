#include "Runtime/particles/modules/UVModule.h"

UVModule::UVModule()
    : ParticleSystemModule(false), tilesX(1), tilesY(1), animationType(0), rowIndex(0), cycles(1.0f), randomRow(true),
      uvChannelMask(-1)
{
    frameOverTime.minMaxState = kMinMaxCurve;
    frameOverTime.scalar = 0.9999f;
    MakeLinearRampCurve(frameOverTime.maxCurve, frameOverTime.maxForm);
    MakeLinearRampCurve(frameOverTime.minCurve, frameOverTime.minForm);
    // The ramp's forms are rebuilt with the scalar, so a new module evaluates 0.9999 at the
    // end of a particle's life through its optimized forms.
    frameOverTime.BuildOptimized();
    startFrame.SetConstant(0.0f);
}
