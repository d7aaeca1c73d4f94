// Image filters: post-processing steps that components on a camera's GameObject provide
// (script behaviours with "OnRenderImage"). Each reads the image rendered so far from a
// source render texture and writes a destination. A camera keeps two ordered lists, one
// run after the opaque objects and one at the end of its render, chained through
// temporaries so that the last filter of a list writes the camera's real target. The same
// file holds the blits filters, command buffers and scripts use: a texture drawn through a
// material pass as a full-screen quad, and a plain copy through "Hidden/BlitCopy".
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Vector2.h"

class Component;
class Material;
class RenderTexture;
class Shader;
class ShaderPassState;
class SharedMaterialData;
class Texture;

// A filter's work: read source, write destination (null: the back buffer).
typedef void (*ImageFilterCallback)(Component* target, RenderTexture* source, RenderTexture* destination);

struct ImageFilterEntry
{
    // The filter's owner; with the callback, the entry's identity.
    Component* target = nullptr;
    ImageFilterCallback callback = nullptr;
    // The filter turns a high-dynamic-range image into a low-dynamic-range one.
    bool transformsToLDR = false;
    // The entry runs after the opaque objects, else at the end of the render.
    bool afterOpaque = false;
};

class ImageFilters
{
public:
    ImageFilters();
    ~ImageFilters();
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    // Replaces an entry with the same target and callback; the list stays ordered by the
    // target's position among its GameObject's components (equal positions in the order
    // of addition).
    void AddImageFilter(const ImageFilterEntry& entry);
    // Every entry with that target and callback, from both lists.
    void RemoveImageFilter(Component* target, ImageFilterCallback callback);
    // The two temporary targets of a render (nothing while both lists are empty, unless
    // forced).
    void Prepare(bool force, bool useHDR, int antiAliasing);
    RenderTexture* GetFirstTarget() const { return m_FirstTarget; }
    RenderTexture* GetTargetFor(bool needsIntermediate, bool finalStage) const;
    RenderTexture* GetLastTarget() const { return m_LastTarget; }
    // Runs one list into the final target (null: the back buffer).
    void DoRender(ShaderPassState& state, RenderTexture* finalTarget, bool needsIntermediate, bool afterOpaque,
                  bool rendersDirectlyToScreen, bool usesHDR);

    const dynamic_array<ImageFilterEntry>& GetAfterOpaqueFilters() const { return m_AfterOpaqueFilters; }
    const dynamic_array<ImageFilterEntry>& GetFinalFilters() const { return m_FinalFilters; }
    bool HasFilters() const { return !m_AfterOpaqueFilters.empty() || !m_FinalFilters.empty(); }

    // The source drawn through the material's pass (-1: every pass) as a full-screen quad
    // into the destination (null: the back buffer), with the source's texture scale and
    // offset when they are not (1, 1) and (0, 0).
    static void Blit(ShaderPassState& state, Texture* source, RenderTexture* destination, Material* material, int pass,
                     bool setTarget, int cubeFace, const Vector2f& scale, const Vector2f& offset);
    // A copy through "Hidden/BlitCopy"; without a source the current target is grabbed into
    // the destination.
    static void BlitCopy(ShaderPassState& state, Texture* source, RenderTexture* destination);
    // The command buffers' form: the material data (its "_MainTex" already set) drawn with
    // the shader's first subshader.
    static void BlitWithMaterialData(ShaderPassState& state, Texture* source, RenderTexture* destination,
                                     const SharedMaterialData& material, Shader* shader, int pass, bool setTarget,
                                     int cubeFace);

private:
    dynamic_array<ImageFilterEntry> m_AfterOpaqueFilters;
    dynamic_array<ImageFilterEntry> m_FinalFilters;
    RenderTexture* m_FirstTarget = nullptr;
    RenderTexture* m_SecondTarget = nullptr;
    RenderTexture* m_LastTarget = nullptr;
    // A filter destroyed a target of this render: the runs after it have no image to use.
    bool m_ImageLost = false;
};

// The copy material on "Hidden/BlitCopy", made on first use (null while the shader cannot
// be found) and kept until shut-down.
Material* GetBlitCopyMaterial();
