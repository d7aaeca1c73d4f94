// The engine with its graphics start-up, and the stand-in skinned renderer class with its
// mesh messages.
#include "Runtime/meshes/skinning/tests/SkinningTestSupport.h"
#include "Runtime/testing/TestProgram.h"

template <> const char* TestSkinnedMeshRenderer::s_Name = "TestSkinnedMeshRenderer";

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngineGraphics,
                    .registerClasses = &RegisterTestSkinnedMeshRendererWithMessages});
