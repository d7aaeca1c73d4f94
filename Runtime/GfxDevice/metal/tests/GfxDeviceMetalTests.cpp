#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/shell/MetalGlue.h"
#include "Runtime/GfxDevice/metal/tests/MetalDeviceFixture.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageView.h"

namespace {

TEST_F(MetalDevice, NoShellDeviceMeansNoMetalDevice)
{
    EXPECT_EQ(nullptr, CreateDirectGfxDevice(kGfxRendererMetal, false));
}

TEST_F(MetalDevice, SameTargetsKeepTheEncoderAndAClearWithoutAPassClearsThroughLoadActions)
{
    Start();
    RenderSurfaceHandle target = ColorSurface(8, 8, 0);
    RenderTargetSetup setup = Targets(target);
    device->SetRenderTargets(setup);
    device->EnsureRenderPass();
    MTLCommandBuffer* buffer = device->GetCurrentCommandBuffer();
    setup.colorLoadAction[0] = 1;
    device->SetRenderTargets(setup);
    EXPECT_TRUE(device->IsRenderPassOpen());
    EXPECT_EQ(1, buffer->GetRenderEncoderCount()) << "other load actions on the same targets keep the encoder";

    // The back buffer, no pass open: the clear opens one with clear load actions.
    device->SetRenderTargets(Targets(device->GetBackBufferColorSurface(), device->GetBackBufferDepthSurface()));
    device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA(1.0f, 0.0f, 0.0f, 1.0f), 0.5f, 0);
    MTLRenderCommandEncoder* encoder = LastEncoder(buffer);
    ASSERT_NE(nullptr, encoder);
    EXPECT_EQ(2, buffer->GetRenderEncoderCount());
    EXPECT_TRUE(encoder->GetDraws().empty());
    EXPECT_EQ(uint32_t(MTLLoadActionClear), encoder->GetDescriptor().colorAttachments[0]->loadAction);
    EXPECT_EQ(uint32_t(MTLLoadActionClear), encoder->GetDescriptor().depthAttachment->loadAction);
    MTLRef<MTLTexture> back(BackBufferTexture());
    Flush();
    std::vector<uint8_t> pixels(kWidth * kHeight * 4);
    ASSERT_TRUE(back->GetBytes(pixels.data(), kWidth * 4, MTLRegionMake2D(0, 0, kWidth, kHeight), 0));
    for (int i = 0; i < kWidth * kHeight; ++i) {
        ASSERT_EQ(0, pixels[i * 4 + 0]) << "BGRA: blue";
        ASSERT_EQ(255, pixels[i * 4 + 2]) << "red";
        ASSERT_EQ(255, pixels[i * 4 + 3]);
    }
}

TEST_F(MetalDevice, PresentClearsTheNextBackBufferPassAndBeginFrameCopiesOncePerFrame)
{
    Start();
    MTLTexture* first = BackBufferTexture();
    device->BeginFrame();
    EXPECT_EQ(first, BackBufferTexture()) << "a second BeginFrame in the frame acquires no new drawable";
    const uint32_t frame = GetMetalBackendState().frameCounter.load();
    device->PresentFrame();
    EXPECT_EQ(frame + 1, GetMetalBackendState().frameCounter.load());
    device->BeginFrame();
    EXPECT_NE(first, BackBufferTexture());
    device->EnsureRenderPass();
    MTLRenderCommandEncoder* encoder = device->GetCurrentEncoder();
    ASSERT_NE(nullptr, encoder);
    EXPECT_EQ(BackBufferTexture(), encoder->GetDescriptor().colorAttachments[0]->texture.Get());
    EXPECT_EQ(uint32_t(MTLLoadActionClear), encoder->GetDescriptor().colorAttachments[0]->loadAction);
    EXPECT_EQ(uint32_t(MTLLoadActionClear), encoder->GetDescriptor().depthAttachment->loadAction);
    Queue().WaitUntilIdle();
    EXPECT_EQ(1, ShellGetMainDisplayLayerMetal()->GetPresentedCount());
    EXPECT_EQ(frame, GetMetalBackendState().completedFrameCounter.load());
}

TEST_F(MetalDevice, EndingAPassLeavesTheBackBufferAlone)
{
    Start();
    RenderTargetSetup setup = Targets(ColorSurface(8, 8, 0));
    setup.color[1] = ColorSurface(8, 8, 0);
    setup.colorCount = 2;
    device->SetRenderTargets(setup);
    device->EnsureRenderPass();
    device->EndRenderPass();
    EXPECT_EQ(1, device->GetActiveRenderTargetCount());
    EXPECT_EQ(device->GetBackBufferColorSurface(), device->GetActiveRenderColorSurface(0));
    EXPECT_EQ(nullptr, device->GetActiveRenderColorSurface(1));
    device->EnsureRenderPass();
    EXPECT_EQ(nullptr, device->GetCurrentEncoder()->GetDescriptor().colorAttachments[1].Get());
}

TEST_F(MetalDevice, SlicesOfCubeAnd3DTargetsAndResolvedMultisampleTargets)
{
    Start();
    RenderTargetSetup cube = Targets(ColorSurface(8, 8, 0, 4));
    device->SetRenderTargets(cube);
    device->EnsureRenderPass();
    EXPECT_EQ(0, device->GetCurrentEncoder()->GetDescriptor().colorAttachments[0]->slice) << "face -1 is slice 0";

    RenderTargetSetup volume = Targets(ColorSurface(8, 8, 0, 3, 1, 4));
    volume.depthSlice = 3;
    device->SetRenderTargets(volume);
    device->EnsureRenderPass();
    EXPECT_EQ(3, device->GetCurrentEncoder()->GetDescriptor().colorAttachments[0]->depthPlane);

    RenderSurfaceHandle msaa = ColorSurface(8, 8, 0, 2, 4);
    const RenderSurfaceMetal* record = static_cast<RenderSurfaceMetal*>(msaa);
    ASSERT_NE(nullptr, record->secondTexture);
    device->SetRenderTargets(Targets(msaa));
    device->EnsureRenderPass();
    const MTLRenderPassColorAttachmentDescriptor* a =
        device->GetCurrentEncoder()->GetDescriptor().colorAttachments[0].Get();
    EXPECT_EQ(record->texture, a->texture.Get());
    EXPECT_EQ(record->secondTexture, a->resolveTexture.Get());
    EXPECT_EQ(uint32_t(MTLStoreActionMultisampleResolve), a->storeAction);

    device->SetRenderTargets(Targets(device->GetBackBufferColorSurface(), device->GetBackBufferDepthSurface()));
    device->ModifyRenderSurfaceFlags(msaa, kMetalSurfaceResolvedFlag, ~0);
    device->SetRenderTargets(Targets(msaa));
    device->EnsureRenderPass();
    a = device->GetCurrentEncoder()->GetDescriptor().colorAttachments[0].Get();
    EXPECT_EQ(record->secondTexture, a->texture.Get()) << "drawn single-sampled into the resolve texture";
    EXPECT_EQ(nullptr, a->resolveTexture.Get());
    EXPECT_EQ(uint32_t(MTLStoreActionStore), a->storeAction);
}

TEST_F(MetalDevice, CapabilitiesTable)
{
    m_Kit->SetSupportsFeatureSet(4, false);
    m_Kit->SetSampleCountAnswers(true, 1u << 4);
    Start();
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    EXPECT_EQ(30, caps.shaderCapsLevel);
    EXPECT_EQ(134, caps.requiredVertexChannels);
    EXPECT_EQ(4096, caps.maxTextureSize);
    EXPECT_EQ(4096, caps.maxCubeMapSize);
    EXPECT_EQ(4096, caps.maxRenderTextureSize);
    EXPECT_EQ(2048, caps.maxTextureArraySlices);
    EXPECT_STREQ("Apple", caps.vendorString.c_str());
    EXPECT_STREQ("Metal", caps.versionString.c_str());
    EXPECT_FALSE(caps.hasMultiSampleDepthResolve);
    EXPECT_FALSE(caps.textureFormatSupported[48]) << "no ASTC without feature set 1";
    uint32_t memory = 1;
    while (memory < GetPhysicalMemoryMB())
        memory <<= 1;
    EXPECT_EQ(float(memory / 4), caps.videoMemoryMB);
    EXPECT_EQ(1 << 4, caps.sampleCountMasks[0]);
    EXPECT_EQ(1 << 4, caps.depthSampleCountMasks[2]);
    // The deferred loops run here: their requirement and a readable depth buffer, so the
    // capabilities as the player's start-up finishes them report deferred shading (the light
    // pre-pass never).
    EXPECT_TRUE(caps.deferredRequirementA);
    EXPECT_TRUE(caps.hasReadableDepthBuffer);
    FinishGraphicsCapsInit(GetGraphicsCapabilities(), 1024);
    EXPECT_TRUE(caps.hasDeferredShading);
    EXPECT_FALSE(caps.hasLegacyDeferredLighting);
}

TEST_F(MetalDevice, SampleCountsAreAllTakenWhenTheDeviceCannotAnswer)
{
    m_Kit->SetSampleCountAnswers(false, 0);
    Start();
    EXPECT_EQ((1 << 2) | (1 << 4) | (1 << 8), GetGraphicsCapabilities().sampleCountMasksSRGB[7]);
}

TEST_F(MetalDevice, TextureFormatsConversionAndReupload)
{
    Start();
    const TextureID id = device->AllocateTextureID();
    // ARGB4444 pixel 0x1234 (a=1, r=2, g=3, b=4) becomes RGBA4444 0x2341.
    const uint16_t argb[4] = {0x1234, 0x1234, 0x1234, 0x1234};
    device->UploadTexture2D(id, 2, reinterpret_cast<const uint8_t*>(argb), sizeof(argb), 2, 2, 2, 1, 0, 0, 0);
    MTLTexture* texture = reinterpret_cast<MTLTexture*>(device->GetNativeTexturePointer(id));
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(42u, texture->GetPixelFormat());
    uint16_t stored[4] = {};
    ASSERT_TRUE(texture->GetBytes(stored, 4, MTLRegionMake2D(0, 0, 2, 2), 0));
    EXPECT_EQ(0x2341, stored[0]);

    device->UploadTexture2D(id, 2, reinterpret_cast<const uint8_t*>(argb), sizeof(argb), 2, 2, 2, 1, 0, 0, 0);
    EXPECT_EQ(texture, reinterpret_cast<MTLTexture*>(device->GetNativeTexturePointer(id))) << "same size: same texture";
    std::vector<uint8_t> larger(4 * 4 * 2, 0);
    device->UploadTexture2D(id, 2, larger.data(), larger.size(), 4, 4, 2, 1, 0, 0, 0);
    MTLTexture* remade = reinterpret_cast<MTLTexture*>(device->GetNativeTexturePointer(id));
    ASSERT_NE(nullptr, remade);
    EXPECT_EQ(4, remade->GetWidth()) << "another size makes the texture anew";

    {
        LogCapture log(LogCapture::kConsoleSilenced);
        device->UploadTexture2D(id, 2, larger.data(), larger.size() - 1, 4, 4, 2, 1, 0, 0, 0);
        EXPECT_EQ(1u, log.Take().size()) << "data shorter than the level is refused";
    }

    const TextureID cube = device->AllocateTextureID();
    size_t faceBytes = 0;
    for (int level = 0; level < 9; ++level)
        faceBytes += CalculateImageSize(std::max(256 >> level, 1), std::max(256 >> level, 1), 32);
    std::vector<uint8_t> pvrtc(faceBytes * 6, 0);
    device->UploadTextureCube(cube, pvrtc.data(), pvrtc.size(), faceBytes, 256, 32, 9, 0, 0);
    MTLTexture* cubeTexture = reinterpret_cast<MTLTexture*>(device->GetNativeTexturePointer(cube));
    ASSERT_NE(nullptr, cubeTexture);
    EXPECT_EQ(5, cubeTexture->GetMipmapLevelCount());
    EXPECT_EQ(uint32_t(MTLTextureTypeCube), cubeTexture->GetTextureType());
    device->DeleteTexture(id);
    device->DeleteTexture(cube);
    EXPECT_EQ(0, device->GetNativeTexturePointer(id));

    RenderSurfaceHandle srgb = ColorSurface(4, 4, 16, 2, 1, 1, kSurfaceCreateSRGB);
    EXPECT_EQ(11u, static_cast<RenderSurfaceMetal*>(srgb)->texture->GetPixelFormat());
}

TEST_F(MetalDevice, ReadingTheBackBufferAtRowZeroReadsItsBottomRows)
{
    Start();
    MTLTexture* back = BackBufferTexture();
    std::vector<uint8_t> rows(kWidth * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            rows[(y * kWidth + x) * 4 + 2] = uint8_t(y); // red channel of BGRA = the Metal row
    ASSERT_TRUE(back->ReplaceRegion(MTLRegionMake2D(0, 0, kWidth, kHeight), 0, rows.data(), kWidth * 4));
    std::vector<uint8_t> rgba(kWidth * 10 * 4);
    ASSERT_TRUE(device->ReadbackImage(0, 0, kWidth, 10, rgba.data()));
    EXPECT_EQ(kHeight - 1, rgba[0]) << "the first row read is the texture's last";
    EXPECT_EQ(kHeight - 10, rgba[9 * kWidth * 4]);
    EXPECT_NE(nullptr, device->GetCurrentCommandBuffer()) << "a new command buffer follows the read";
}

TEST_F(MetalDevice, GrabsBetweenFormatsWaitAndWriteTheDestinationFormat)
{
    Start();
    RenderSurfaceHandle source = ColorSurface(4, 4, 0);      // BGRA8
    RenderSurfaceHandle sameFormat = ColorSurface(4, 4, 0);  // BGRA8
    RenderSurfaceHandle otherFormat = ColorSurface(4, 4, 2); // RGBA16 float
    device->SetRenderTargets(Targets(source));
    device->Clear(kGfxClearColor, ColorRGBA(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);

    const int committed = Queue().GetCommittedCount();
    device->GrabIntoRenderTexture(sameFormat, nullptr, 0, 0, 4, 4);
    EXPECT_EQ(committed, Queue().GetCommittedCount()) << "equal formats: a blit, no wait";
    EXPECT_EQ(1, device->GetCurrentCommandBuffer()->GetBlitEncoderCount());

    device->GrabIntoRenderTexture(otherFormat, nullptr, 0, 0, 4, 4);
    EXPECT_EQ(committed + 1, Queue().GetCommittedCount());
    EXPECT_EQ(uint32_t(MTLCommandBufferStatusCompleted), Queue().GetLastCommitted()->GetStatus());
    MTLTexture* written = static_cast<RenderSurfaceMetal*>(otherFormat)->texture;
    ASSERT_EQ(115u, written->GetPixelFormat());
    uint16_t half[4 * 4 * 4];
    ASSERT_TRUE(written->GetBytes(half, 4 * 8, MTLRegionMake2D(0, 0, 4, 4), 0));
    EXPECT_EQ(0x0000, half[0]) << "red";
    EXPECT_EQ(0x3C00, half[2]) << "blue 1.0 as a half float";
    EXPECT_EQ(0x3C00, half[3]);
    Flush();
    uint8_t copied[4 * 4 * 4];
    ASSERT_TRUE(
        static_cast<RenderSurfaceMetal*>(sameFormat)->texture->GetBytes(copied, 16, MTLRegionMake2D(0, 0, 4, 4), 0));
    EXPECT_EQ(255, copied[0]) << "BGRA blue";
}

TEST_F(MetalDevice, ASamplerChangeWaitsForTheNextBinding)
{
    Start();
    const TextureID id = device->AllocateTextureID();
    const uint32_t pixel = 0xFFFFFFFFu;
    device->UploadTexture2D(id, 2, reinterpret_cast<const uint8_t*>(&pixel), 4, 1, 1, 4, 1, 0, 0, 0);
    const GfxTextureBinding binding{0, id, 0};
    device->SetTextureParams(id, 2, 0, 0, 0, 0.0f, false, 0, 0);
    device->SetTexture(kShaderStageFragment, 1, &binding);
    const MTLSamplerState* first = device->GetCurrentEncoder()->GetState().fragmentSamplers[0];
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0u, first->magFilter);
    device->SetTextureParams(id, 2, 1, 1, 0, 0.0f, false, 0, 0);
    device->SetTexture(kShaderStageFragment, 1, &binding);
    EXPECT_EQ(first, device->GetCurrentEncoder()->GetState().fragmentSamplers[0]);
    device->InvalidateState();
    device->SetTexture(kShaderStageFragment, 1, &binding);
    const MTLSamplerState* second = device->GetCurrentEncoder()->GetState().fragmentSamplers[0];
    EXPECT_NE(first, second);
    EXPECT_EQ(1u, second->magFilter);
    EXPECT_EQ(0u, second->sAddressMode) << "clamp to edge";
    EXPECT_EQ("Sampler_flt1_wrap1", second->GetLabel());
    device->DeleteTexture(id);
}

TEST_F(MetalDevice, SurfaceCopiesKeepTheResolvedFlagOfTheSameSurfaceAndResolvesShareTheTexture)
{
    Start();
    RenderSurfaceHandle msaa = ColorSurface(8, 8, 0, 2, 4);
    RenderSurfaceHandle copy = device->AllocRenderSurface(true);
    device->CopyRenderSurfaceDesc(copy, msaa);
    device->ModifyRenderSurfaceFlags(copy, kMetalSurfaceResolvedFlag, ~0);
    device->CopyRenderSurfaceDesc(copy, msaa);
    EXPECT_NE(0, static_cast<RenderSurfaceMetal*>(copy)->deviceFlags & kMetalSurfaceResolvedFlag);
    RenderSurfaceHandle other = ColorSurface(4, 4, 0);
    device->CopyRenderSurfaceDesc(copy, other);
    EXPECT_EQ(0, static_cast<RenderSurfaceMetal*>(copy)->deviceFlags & kMetalSurfaceResolvedFlag);
    device->DestroyRenderSurfacePlatform(copy);
    device->DeallocRenderSurface(copy);

    const TextureID id = device->AllocateTextureID();
    RenderSurfaceHandle resolved = device->CreateRenderColorSurface(id, 8, 8, 1, 1, 2, 0, kSurfaceCreateNeverUsed);
    m_Surfaces.push_back(resolved);
    device->ResolveColorSurface(msaa, resolved);
    EXPECT_EQ(reinterpret_cast<intptr_t>(static_cast<RenderSurfaceMetal*>(msaa)->secondTexture),
              device->GetNativeTexturePointer(id));
}

TEST_F(MetalDevice, TheWorkersWrapperRunsEachCallInAPoolOfItsOwn)
{
    int depth = 0;
    MetalRunInAutoreleasePool([](void* out) { *static_cast<int*>(out) = MTLAutoreleasePoolDepth(); }, &depth);
    EXPECT_EQ(MTLAutoreleasePoolDepth() + 1, depth);
}

} // namespace
