#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <thread>

#include "Platform/eagl/EAGLContext.h"

namespace {

TEST(EAGLContext, ContextsOfOneShareGroupSeeEachOthersTextures)
{
    std::unique_ptr<EAGLContext> first(EAGLContext::Create(kEAGLRenderingAPIOpenGLES3));
    ASSERT_NE(nullptr, first);
    std::unique_ptr<EAGLContext> second(EAGLContext::Create(kEAGLRenderingAPIOpenGLES2, first->GetSharegroup()));
    ASSERT_NE(nullptr, second);
    std::unique_ptr<EAGLContext> loner(EAGLContext::Create(kEAGLRenderingAPIOpenGLES3));
    ASSERT_NE(nullptr, loner);

    ASSERT_TRUE(EAGLContext::SetCurrentContext(first.get()));
    EXPECT_EQ(first.get(), EAGLContext::CurrentContext());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const uint8_t pixel[4] = {10, 20, 30, 40};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glFinish();

    ASSERT_TRUE(EAGLContext::SetCurrentContext(second.get()));
    EXPECT_EQ(GL_TRUE, glIsTexture(texture));
    // Read the texel back through a framebuffer of the second context.
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
    uint8_t read[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, read);
    EXPECT_EQ(10, read[0]);
    EXPECT_EQ(40, read[3]);
    glDeleteFramebuffers(1, &framebuffer);

    ASSERT_TRUE(EAGLContext::SetCurrentContext(loner.get()));
    EXPECT_EQ(GL_FALSE, glIsTexture(texture)) << "another group does not share";
    EAGLContext::SetCurrentContext(nullptr);
    EXPECT_EQ(nullptr, EAGLContext::CurrentContext());
}

TEST(EAGLContext, CurrentContextIsPerThread)
{
    std::unique_ptr<EAGLContext> context(EAGLContext::Create(kEAGLRenderingAPIOpenGLES3));
    ASSERT_NE(nullptr, context);
    ASSERT_TRUE(EAGLContext::SetCurrentContext(context.get()));
    EAGLContext* seenOnOtherThread = context.get();
    std::thread other([&] { seenOnOtherThread = EAGLContext::CurrentContext(); });
    other.join();
    EXPECT_EQ(nullptr, seenOnOtherThread);
    EXPECT_EQ(context.get(), EAGLContext::CurrentContext());
    context.reset();
    EXPECT_EQ(nullptr, EAGLContext::CurrentContext()) << "destroying the current context releases it";
}

TEST(EAGLContext, UnsupportedAPIGivesNoContext)
{
    EXPECT_EQ(nullptr, EAGLContext::Create(static_cast<EAGLRenderingAPI>(1)));
}

} // namespace
