#include "Platform/uikit/UIView.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include "Platform/eagl/EAGLContext.h"
#include "Platform/eagl/EAGLWindow.h"

namespace {
// Renderbuffer names that are drawables, with their layers (one GL object space: the
// contexts of a share group).
std::vector<std::pair<unsigned, CAEAGLLayer*>>& Drawables()
{
    static std::vector<std::pair<unsigned, CAEAGLLayer*>>* drawables =
        new std::vector<std::pair<unsigned, CAEAGLLayer*>>();
    return *drawables;
}

void ForgetLayer(CAEAGLLayer* layer)
{
    auto& drawables = Drawables();
    drawables.erase(std::remove_if(drawables.begin(), drawables.end(),
                                   [layer](const auto& entry) { return entry.second == layer; }),
                    drawables.end());
}

unsigned BoundRenderbuffer()
{
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    return static_cast<unsigned>(bound);
}
} // namespace

CAEAGLLayer::~CAEAGLLayer()
{
    ForgetLayer(this);
}

UIView::UIView(CGSize bounds, bool eaglLayer)
    : m_Layer(eaglLayer ? static_cast<CALayer*>(new CAEAGLLayer()) : new CALayer())
{
    m_Layer->bounds = bounds;
}

void UIView::SetContentScaleFactor(double scale)
{
    m_ContentScaleFactor = scale;
    if (CAEAGLLayer* layer = GetEAGLLayer())
        layer->contentsScale = scale;
}

bool EAGLRenderbufferStorageFromDrawable(EAGLContext* context, CAEAGLLayer* layer)
{
    if (context == nullptr || EAGLContext::CurrentContext() != context)
        return false;
    const unsigned renderbuffer = BoundRenderbuffer();
    if (renderbuffer == 0)
        return false;
    auto& drawables = Drawables();
    drawables.erase(std::remove_if(drawables.begin(), drawables.end(),
                                   [renderbuffer](const auto& entry) { return entry.first == renderbuffer; }),
                    drawables.end());
    if (layer == nullptr)
        return true;
    ForgetLayer(layer);
    const GLsizei width = static_cast<GLsizei>(std::lround(layer->bounds.width * layer->contentsScale));
    const GLsizei height = static_cast<GLsizei>(std::lround(layer->bounds.height * layer->contentsScale));
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, std::max(width, 1), std::max(height, 1));
    layer->storageRenderbuffer = renderbuffer;
    drawables.emplace_back(renderbuffer, layer);
    return true;
}

bool EAGLPresentRenderbuffer(EAGLContext* context)
{
    if (context == nullptr || EAGLContext::CurrentContext() != context)
        return false;
    const unsigned renderbuffer = BoundRenderbuffer();
    CAEAGLLayer* layer = nullptr;
    for (const auto& entry : Drawables()) {
        if (entry.first == renderbuffer)
            layer = entry.second;
    }
    if (layer == nullptr)
        return false;
    ++layer->presentCount;
    if (layer->window == nullptr && !layer->keepPresentedFrame)
        return true;

    GLint width = 0, height = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
    // Read through a framebuffer of our own; the caller's read binding is restored.
    GLint previousRead = 0, previousPack = 0, previousRowLength = 0, previousAlignment = 4;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &previousPack);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &previousRowLength);
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    glDeleteFramebuffers(1, &framebuffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(previousPack));
    glPixelStorei(GL_PACK_ROW_LENGTH, previousRowLength);
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);

    if (layer->window != nullptr)
        layer->window->ShowPixels(pixels.data(), width, height);
    if (layer->keepPresentedFrame) {
        layer->presentedFrame = std::move(pixels);
        layer->presentedWidth = width;
        layer->presentedHeight = height;
    }
    return true;
}
