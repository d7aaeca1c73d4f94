// IParticleSystem: what other subsystems may ask of the particle module through
// GetParticleSystemInterface (null while the module is absent).
#pragma once

class IParticleSystem
{
public:
    // Completes the running particle update jobs (and waits for the particle geometry).
    virtual void SyncJobs() = 0;

protected:
    ~IParticleSystem() = default;
};
