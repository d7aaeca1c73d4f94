// Framebuffer operations of the OpenGL ES layer: deletion with a replacement binding,
// reported completeness checks, draw buffers, blits and resolves.
#include <cstdio>
#include <string>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/foundation/log/LogAssert.h"

namespace {
const char* StatusName(GLenum status)
{
    switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        return "INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        return "INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS:
        return "INCOMPLETE_DIMENSIONS";
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS:
        return "INCOMPLETE_FORMATS";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER:
        return "INCOMPLETE_DRAW_BUFFER";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER:
        return "INCOMPLETE_READ_BUFFER";
    case GL_FRAMEBUFFER_UNSUPPORTED:
        return "UNSUPPORTED";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
        return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
    default:
        return "unknown error";
    }
}

const char* ObjectTypeName(GLint type)
{
    if (type == GL_RENDERBUFFER)
        return "GL_RENDERBUFFER";
    if (type == GL_TEXTURE)
        return "GL_TEXTURE";
    return "GL_NONE";
}
} // namespace

void GLESApi::DeleteFramebuffer(GLESName& framebuffer, GLESName replacement)
{
    if (framebuffer == 0 || framebuffer == kGLInvalidName)
        return;
    if (replacement == framebuffer)
        replacement = 0;
    for (int index = 0; index < 2; ++index) {
        if (m_Framebuffers[index] == framebuffer)
            BindFramebuffer(index, replacement);
    }
    gl.glDeleteFramebuffers(1, &framebuffer);
    framebuffer = kGLInvalidName;
}

bool GLESApi::CheckFramebuffer(GLESName framebuffer, uint32_t flags)
{
    const GLESName previous = m_Framebuffers[0];
    BindFramebuffer(0, framebuffer);
    const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE && (flags & 1)) {
        char line[128];
        std::snprintf(line, sizeof(line), "Framebuffer fail: %s\nDetailed description:\n", StatusName(status));
        std::string report = line;
        auto describe = [&](GLenum attachment, const char* name, int index) {
            GLint type = GL_NONE, object = 0;
            gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                                     &type);
            if (type != GL_NONE)
                gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                                         GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &object);
            if (object == 0)
                return;
            if (index >= 0)
                std::snprintf(line, sizeof(line), "GL_COLOR_ATTACHMENT%d Type:%s Value:%d\n", index,
                              ObjectTypeName(type), object);
            else
                std::snprintf(line, sizeof(line), "%s Type:%s Value:%d\n", name, ObjectTypeName(type), object);
            report += line;
        };
        const int colors = GetGraphicsCapabilities().maxRenderTargets;
        for (int i = 0; i < colors; ++i)
            describe(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i), "", i);
        describe(GL_DEPTH_ATTACHMENT, "GL_DEPTH_ATTACHMENT", -1);
        describe(GL_STENCIL_ATTACHMENT, "GL_STENCIL_ATTACHMENT", -1);
        ErrorString(report.c_str());
    }
    BindFramebuffer(0, previous == kGLInvalidName ? 0 : previous);
    return status == GL_FRAMEBUFFER_COMPLETE;
}

void GLESApi::DrawBuffers(int count, const uint32_t* attachments)
{
    if (count > 1 || !IsGLContextDesktop(m_Level)) {
        if (gl.glDrawBuffers != nullptr)
            gl.glDrawBuffers(count, attachments);
    } else if (gl.glDrawBuffer != nullptr && count == 1) {
        gl.glDrawBuffer(attachments[0]);
    }
}

void GLESApi::BlitFramebuffer(GLESName source, int readBufferIndex, GLESName destination, GLESName intermediate,
                              const RectInt& from, const RectInt& to, int maskIndex)
{
    const GLESName previousDraw = m_Framebuffers[0];
    const GLESName previousRead = m_Framebuffers[1];
    BindFramebuffer(0, source);
    const int samples = GetInteger(GL_SAMPLES);

    const bool sameSize = from.width == to.width && from.height == to.height;
    const uint32_t filter = sameSize ? GL_NEAREST : (samples == 0 ? GL_LINEAR : GL_SCALED_RESOLVE_NICEST_EXT);
    const GLint previousReadBuffer = GetInteger(GL_READ_BUFFER);
    BindFramebuffer(1, source);
    if (readBufferIndex != 1 && gl.glReadBuffer != nullptr)
        gl.glReadBuffer(GLESTables::GetReadBuffer(source == 0 ? 2 : readBufferIndex));

    const uint32_t mask = GLESTables::GetBlitMask(maskIndex);
    if (samples == 0 || sameSize || GetGraphicsCapabilities().gles.hasBlitScaled) {
        BindFramebuffer(0, destination);
        gl.glBlitFramebuffer(from.x, from.y, from.x + from.width, from.y + from.height, to.x, to.y, to.x + to.width,
                             to.y + to.height, mask, filter);
    } else {
        // Resolve at the source size first; only single-sampled blits may scale.
        BindFramebuffer(0, intermediate);
        gl.glBlitFramebuffer(from.x, from.y, from.x + from.width, from.y + from.height, from.x, from.y,
                             from.x + from.width, from.y + from.height, mask, GL_NEAREST);
        BindFramebuffer(1, intermediate);
        BindFramebuffer(0, destination);
        gl.glBlitFramebuffer(from.x, from.y, from.x + from.width, from.y + from.height, to.x, to.y, to.x + to.width,
                             to.y + to.height, mask, GL_LINEAR);
    }
    BindFramebuffer(1, previousRead == kGLInvalidName ? 0 : previousRead);
    if (readBufferIndex != 1 && gl.glReadBuffer != nullptr)
        gl.glReadBuffer(static_cast<GLenum>(previousReadBuffer));
    BindFramebuffer(0, previousDraw == kGLInvalidName ? 0 : previousDraw);
}

void GLESApi::ResolveFramebuffer(GLESName source, int readBufferIndex, GLESName destination, int width, int height,
                                 int maskIndex)
{
    if (!GetGraphicsCapabilities().gles.hasBlitFramebuffer)
        return;
    const RectInt rect{0, 0, width, height};
    BlitFramebuffer(source, readBufferIndex, destination, 0, rect, rect, maskIndex);
}
