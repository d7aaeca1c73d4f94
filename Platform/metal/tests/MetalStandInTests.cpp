#include <gtest/gtest.h>

#include <pthread.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/metal/Metal.h"

namespace {

class MetalStandIn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MTLGetFrameworkBundle(); // the process's one bundle lives on
        m_Live = MTLGetLiveObjectCount();
        MTLAutoreleasePoolPush();
        device = MTLRef<MTLDevice>::Adopt(MTLCreateSystemDefaultDevice());
        queue = MTLRef<MTLCommandQueue>::Adopt(device->NewCommandQueue());
    }
    void TearDown() override
    {
        MTLAutoreleasePoolPop();
        queue.Reset(nullptr);
        device.Reset(nullptr);
        EXPECT_EQ(m_Live, MTLGetLiveObjectCount()) << "every reference is given back";
    }
    MTLRef<MTLTexture> MakeTexture(uint32_t format, int width, int height)
    {
        MTLTextureDescriptor descriptor;
        descriptor.pixelFormat = format;
        descriptor.width = width;
        descriptor.height = height;
        return MTLRef<MTLTexture>::Adopt(device->NewTextureWithDescriptor(&descriptor));
    }

    MTLRef<MTLDevice> device;
    MTLRef<MTLCommandQueue> queue;

private:
    int m_Live = 0;
};

TEST_F(MetalStandIn, BuffersRunOnTheNamedThreadInCommitOrderThenTheirHandlers)
{
    std::vector<std::string> order;
    std::mutex mutex;
    auto note = [&](std::string what) {
        std::lock_guard<std::mutex> lock(mutex);
        order.push_back(std::move(what));
    };
    queue->SetHeld(true);
    MTLCommandBuffer* first = queue->CommandBuffer();
    MTLCommandBuffer* second = queue->CommandBuffer();
    first->Enqueue();
    second->Enqueue();
    second->AddCompletedHandler([&](MTLCommandBuffer*) {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        note(std::string("second on ") + name);
    });
    first->AddCompletedHandler([&](MTLCommandBuffer*) { note("first"); });
    second->Commit();
    first->Commit();
    EXPECT_EQ(MTLCommandBufferStatusCommitted, first->GetStatus()) << "a held queue runs nothing";
    EXPECT_TRUE(order.empty());
    queue->SetHeld(false);
    first->WaitUntilCompleted();
    queue->WaitUntilIdle();
    ASSERT_EQ(2u, order.size());
    EXPECT_EQ("second on VorlaMetalQueue", order[0]);
    EXPECT_EQ("first", order[1]);
    EXPECT_EQ(MTLCommandBufferStatusCompleted, second->GetStatus());
}

TEST_F(MetalStandIn, ClearLoadActionsFillTheBytesAndResolveStoresCopy)
{
    MTLRef<MTLTexture> color = MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 2);
    MTLRef<MTLTexture> resolved = MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 2);
    MTLRef<MTLTexture> depth = MakeTexture(MTLPixelFormatDepth32Float, 4, 2);
    MTLRenderPassDescriptor* pass = new MTLRenderPassDescriptor();
    pass->colorAttachments[0] =
        MTLRef<MTLRenderPassColorAttachmentDescriptor>::Adopt(new MTLRenderPassColorAttachmentDescriptor());
    pass->colorAttachments[0]->texture = color;
    pass->colorAttachments[0]->resolveTexture = resolved;
    pass->colorAttachments[0]->loadAction = MTLLoadActionClear;
    pass->colorAttachments[0]->storeAction = MTLStoreActionMultisampleResolve;
    pass->colorAttachments[0]->clearColor = {1.0, 0.0, 0.5, 1.0};
    pass->depthAttachment =
        MTLRef<MTLRenderPassDepthAttachmentDescriptor>::Adopt(new MTLRenderPassDepthAttachmentDescriptor());
    pass->depthAttachment->texture = depth;
    pass->depthAttachment->loadAction = MTLLoadActionClear;
    pass->depthAttachment->clearDepth = 0.25;
    MTLCommandBuffer* buffer = queue->CommandBuffer();
    MTLRenderCommandEncoder* encoder = buffer->RenderCommandEncoderWithDescriptor(pass);
    pass->Release();
    encoder->SetViewport(MTLViewport{0, 0, 4, 2, 0, 1});
    encoder->DrawPrimitives(3, 0, 4);
    encoder->EndEncoding();
    buffer->Commit();
    buffer->WaitUntilCompleted();

    ASSERT_EQ(1u, encoder->GetDraws().size());
    EXPECT_EQ(4.0, encoder->GetDraws()[0].state.viewport.width) << "the draw keeps the state bound at it";
    uint8_t pixels[4 * 2 * 4];
    ASSERT_TRUE(resolved->GetBytes(pixels, 16, MTLRegionMake2D(0, 0, 4, 2), 0));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(255, pixels[i * 4 + 0]);
        EXPECT_EQ(0, pixels[i * 4 + 1]);
        EXPECT_EQ(128, pixels[i * 4 + 2]);
        EXPECT_EQ(255, pixels[i * 4 + 3]);
    }
    float depths[8];
    ASSERT_TRUE(depth->GetBytes(depths, 16, MTLRegionMake2D(0, 0, 4, 2), 0));
    EXPECT_EQ(0.25f, depths[7]);
}

TEST_F(MetalStandIn, BlitsCopyBytesAndWritesOutsideATextureAreRefused)
{
    MTLRef<MTLTexture> source = MakeTexture(MTLPixelFormatR32Float, 4, 4);
    MTLRef<MTLTexture> destination = MakeTexture(MTLPixelFormatR32Float, 2, 2);
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = float(i);
    ASSERT_TRUE(source->ReplaceRegion(MTLRegionMake2D(0, 0, 4, 4), 0, values, 16));
    EXPECT_FALSE(destination->ReplaceRegion(MTLRegionMake2D(1, 1, 2, 2), 0, values, 8));
    MTLCommandBuffer* buffer = queue->CommandBuffer();
    MTLBlitCommandEncoder* blit = buffer->BlitCommandEncoder();
    blit->CopyFromTexture(source.Get(), 0, 0, MTLOrigin{1, 2, 0}, MTLSize{2, 2, 1}, destination.Get(), 0, 0,
                          MTLOrigin{});
    blit->EndEncoding();
    buffer->Commit();
    buffer->WaitUntilCompleted();
    float out[4];
    ASSERT_TRUE(destination->GetBytes(out, 8, MTLRegionMake2D(0, 0, 2, 2), 0));
    EXPECT_EQ(9.0f, out[0]);
    EXPECT_EQ(10.0f, out[1]);
    EXPECT_EQ(13.0f, out[2]);
    EXPECT_EQ(14.0f, out[3]);
}

// The layer's owner lets go while a present of its drawable is still queued (a screen
// detached mid-frame): the drawable keeps the layer, and the present reaches it.
TEST_F(MetalStandIn, AQueuedPresentKeepsTheDrawablesLayer)
{
    CAMetalLayer* layer = new CAMetalLayer();
    layer->device = device;
    layer->drawableWidth = 4;
    layer->drawableHeight = 2;
    MTLRef<CAMetalDrawable> drawable;
    queue->SetHeld(true);
    MTLAutoreleasePoolPush();
    drawable.Reset(layer->NextDrawable());
    ASSERT_TRUE(drawable);
    EXPECT_EQ(2, layer->GetRetainCount()) << "the drawable holds its layer";
    MTLCommandBuffer* buffer = queue->CommandBuffer();
    buffer->PresentDrawable(drawable.Get());
    buffer->Commit();
    MTLAutoreleasePoolPop();
    layer->Release();
    EXPECT_EQ(0, drawable->GetLayer().GetPresentedCount());
    queue->SetHeld(false);
    queue->WaitUntilIdle();
    EXPECT_EQ(1, drawable->GetLayer().GetPresentedCount());
    EXPECT_EQ(drawable->GetTexture(), drawable->GetLayer().GetLastPresentedTexture().Get());
    drawable.Reset(nullptr); // the layer goes with its last drawable
}

TEST(MetalPixelFormats, CompressedImagesTakeWholeBlocks)
{
    EXPECT_EQ(16u, MTLPixelFormatImageBytes(212, 8, 8)) << "ASTC 8x8: one block";
    EXPECT_EQ(64u, MTLPixelFormatImageBytes(190, 12, 12)) << "ASTC 6x6 sRGB: four blocks";
    EXPECT_EQ(32u, MTLPixelFormatImageBytes(162, 4, 4)) << "PVRTC 4 bpp: at least 2 x 2 blocks";
    EXPECT_EQ(16u, MTLPixelFormatImageBytes(178, 3, 3)) << "EAC RGBA8: a 16-byte block";
    EXPECT_EQ(8u * 4u * 2u, MTLPixelFormatImageBytes(MTLPixelFormatRGBA16Float, 4, 2));
}

TEST_F(MetalStandIn, BuffersAbove256MBAreRefused)
{
    EXPECT_EQ(nullptr, device->NewBufferWithLength(kMTLMaxBufferLength + 1));
    MTLRef<MTLBuffer> buffer = MTLRef<MTLBuffer>::Adopt(device->NewBufferWithBytes("abcd", 4));
    ASSERT_TRUE(buffer);
    EXPECT_EQ(0, std::memcmp(buffer->GetContents(), "abcd", 4));
}

TEST_F(MetalStandIn, LibrariesFindDeclaredFunctionsAndFailOnError)
{
    MTLError error;
    MTLRef<MTLLibrary> library = MTLRef<MTLLibrary>::Adopt(device->NewLibraryWithSource(
        "#include <metal_stdlib>\n#warning half precision\nvertex VOut vs_main(VIn in [[stage_in]])\n{ }\n"
        "fragment half4 fs_main(VOut in [[stage_in]]) { }\n",
        nullptr, &error));
    ASSERT_TRUE(library);
    EXPECT_NE(std::string::npos, error.localizedDescription.find("warning: half precision"));
    MTLRef<MTLFunction> vs = MTLRef<MTLFunction>::Adopt(library->NewFunctionWithName("vs_main"));
    MTLRef<MTLFunction> fs = MTLRef<MTLFunction>::Adopt(library->NewFunctionWithName("fs_main"));
    ASSERT_TRUE(vs && fs);
    EXPECT_EQ(1, vs->GetFunctionType());
    EXPECT_EQ(2, fs->GetFunctionType());
    EXPECT_EQ(nullptr, library->NewFunctionWithName("missing"));
    EXPECT_EQ(nullptr, device->NewLibraryWithSource("vertex float4 a() {}\n  #error no such input\n", nullptr, &error));
    EXPECT_NE(std::string::npos, error.localizedDescription.find("error: no such input"));
    EXPECT_EQ(nullptr, device->NewLibraryWithSource(nullptr, nullptr, &error));
    EXPECT_FALSE(error.hasDescription);

    // Pipelines: a vertex function and valid attributes with layouts are required.
    MTLRef<MTLRenderPipelineDescriptor> pipeline =
        MTLRef<MTLRenderPipelineDescriptor>::Adopt(new MTLRenderPipelineDescriptor());
    EXPECT_EQ(nullptr, device->NewRenderPipelineStateWithDescriptor(pipeline.Get(), &error));
    EXPECT_TRUE(error.hasDescription && error.hasFailureReason);
    pipeline->vertexFunction = vs;
    MTLRef<MTLVertexDescriptor> vertex = MTLRef<MTLVertexDescriptor>::Adopt(new MTLVertexDescriptor());
    vertex->attributes[0] = MTLRef<MTLVertexAttributeDescriptor>::Adopt(new MTLVertexAttributeDescriptor());
    vertex->attributes[0]->bufferIndex = 1;
    vertex->layouts[1] = MTLRef<MTLVertexBufferLayoutDescriptor>::Adopt(new MTLVertexBufferLayoutDescriptor());
    pipeline->vertexDescriptor = vertex;
    EXPECT_EQ(nullptr, device->NewRenderPipelineStateWithDescriptor(pipeline.Get(), &error)) << "format 0";
    EXPECT_EQ("Vertex attribute format is invalid.", error.localizedFailureReason);
    vertex->attributes[0]->format = MTLVertexFormatFloat4;
    MTLRef<MTLRenderPipelineState> state =
        MTLRef<MTLRenderPipelineState>::Adopt(device->NewRenderPipelineStateWithDescriptor(pipeline.Get(), &error));
    ASSERT_TRUE(state);
    EXPECT_FALSE(error.hasDescription);
    EXPECT_EQ(uint32_t(MTLVertexFormatFloat4), state->attributes[0].format);
    EXPECT_EQ(1, device->GetPipelineStatesMade());
}

TEST_F(MetalStandIn, TheBundleAnswersTheKitsClassNames)
{
    for (const char* name : {"MTLDepthStencilDescriptor", "MTLRenderPassDescriptor", "MTLTextureDescriptor",
                             "MTLCompileOptions", "MTLVertexBufferLayoutDescriptor"})
        EXPECT_NE(nullptr, MTLGetFrameworkBundle()->ClassNamed(name)) << name;
    EXPECT_EQ(nullptr, MTLGetFrameworkBundle()->ClassNamed("MTLNothing"));
}

} // namespace
