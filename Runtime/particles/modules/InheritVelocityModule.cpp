#include "Runtime/particles/modules/InheritVelocityModule.h"

InheritVelocityModule::InheritVelocityModule() : ParticleSystemModule(false), m_Mode(0)
{
    m_Curve.SetConstant(0.0f);
}
