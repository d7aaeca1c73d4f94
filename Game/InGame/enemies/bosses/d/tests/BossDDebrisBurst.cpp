// The engine's particle renderer for the defeat test's debris bursts: a particle system emits
// only with one. Kept apart from the tests, whose game namespaces hide the engine's classes.
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/particles/rendering/ParticleSystemRenderer.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"

namespace BossDTests {

void AddParticleRenderer(Ref<VorlaEngine::GameObject> object)
{
    AddComponent(*static_cast<::GameObject*>(object->GetNativeObjectPtr()), ::ParticleSystemRenderer::kClassID);
}

} // namespace BossDTests
