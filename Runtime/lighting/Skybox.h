// The skybox around a camera. This player has no skybox geometry or shaders yet: the draw
// leaves the target as the camera's clear made it.
#pragma once

class Camera;
class Material;

void RenderSkybox(Material* material, Camera& camera);
