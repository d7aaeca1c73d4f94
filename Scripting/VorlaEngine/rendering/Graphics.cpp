#include "Scripting/VorlaEngine/rendering/Graphics.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"

namespace VorlaEngine {

void Graphics::Blit(Ref<Texture> source, Ref<RenderTexture> dest)
{
    typedef void (*Native)(Texture*, RenderTexture*);
    TARNIC_ICALL(Native, "VorlaEngine.Graphics::Blit(VorlaEngine.Texture,VorlaEngine.RenderTexture)")
    (source.Get(), dest.Get());
}

void Graphics::Internal_BlitMaterial(Ref<Texture> source, Ref<RenderTexture> dest, Ref<Material> mat, int32_t pass,
                                     bool setRT)
{
    typedef void (*Native)(Texture*, RenderTexture*, Material*, int32_t, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Graphics::Internal_BlitMaterial(VorlaEngine.Texture,VorlaEngine.RenderTexture,"
                         "VorlaEngine.Material,System.Int32,System.Boolean)")
    (source.Get(), dest.Get(), mat.Get(), pass, setRT ? 1 : 0);
}

} // namespace VorlaEngine

using VorlaEngine::Graphics;
using VorlaEngine::Material;
using VorlaEngine::RenderTexture;
using VorlaEngine::Texture;

TARNIC_DEFINE_CLASS(VorlaEngine::Graphics, "VorlaEngine", "Graphics", [](TarnicClassBuilder& b) {
    VORLA_OVERLOAD(b, Graphics, Blit, void (*)(Ref<Texture>, Ref<RenderTexture>));
    VORLA_OVERLOAD(b, Graphics, Blit, void (*)(Ref<Texture>, Ref<RenderTexture>, Ref<Material>));
    VORLA_OVERLOAD(b, Graphics, Blit, void (*)(Ref<Texture>, Ref<RenderTexture>, Ref<Material>, int32_t));
})
