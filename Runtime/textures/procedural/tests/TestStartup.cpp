// The engine with its file system and caching manager, as the player starts it. The
// player leaves the procedural texture class unregistered; this program registers it so
// that stored procedural textures can be loaded through the persistent manager.
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/testing/TestProgram.h"
#include "Runtime/textures/procedural/ProceduralTexture.h"

namespace {
void RegisterProceduralTexture()
{
    RegisterClassID(ProceduralTexture::kClassID, &ProceduralTexture::RegisterTypeOnce, nullptr, nullptr, nullptr);
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine, .registerClasses = &RegisterProceduralTexture});
