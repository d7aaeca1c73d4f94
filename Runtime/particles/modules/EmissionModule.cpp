#include "Runtime/particles/modules/EmissionModule.h"

EmissionModule::EmissionModule() : ParticleSystemModule(true), m_Type(0), m_BurstCount(0)
{
    rate.SetConstant(10.0f);
    for (int i = 0; i < kMaxBursts; ++i) {
        burstTime[i] = 0.0f;
        burstMin[i] = 30;
        burstMax[i] = 30;
    }
}
