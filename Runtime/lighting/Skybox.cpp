#include "Runtime/lighting/Skybox.h"

void RenderSkybox(Material*, Camera&) {}
