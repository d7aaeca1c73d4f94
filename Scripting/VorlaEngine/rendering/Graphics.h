// VorlaEngine.Graphics: blits from scripts, a texture drawn as a full-screen quad into a
// render texture or the screen, plainly or through a material's passes.
#pragma once

#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace VorlaEngine {

class Graphics : public System::Object
{
    TARNIC_CLASS(Graphics, System::Object)
    // A copy of the source into the destination (null: the screen); without a source, the
    // current camera's pixels are grabbed into the destination.
    static void Blit(Ref<Texture> source, Ref<RenderTexture> dest);
    // Every pass of the material.
    static void Blit(Ref<Texture> source, Ref<RenderTexture> dest, Ref<Material> mat)
    {
        Internal_BlitMaterial(source, dest, mat, -1, true);
    }
    static void Blit(Ref<Texture> source, Ref<RenderTexture> dest, Ref<Material> mat, int32_t pass)
    {
        Internal_BlitMaterial(source, dest, mat, pass, true);
    }

    // A null material throws System.ArgumentException; pass -1 draws every pass.
    static void Internal_BlitMaterial(Ref<Texture> source, Ref<RenderTexture> dest, Ref<Material> mat, int32_t pass,
                                      bool setRT);
};

} // namespace VorlaEngine
