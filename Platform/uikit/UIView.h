// Views and their layers, the part the display surfaces use: a view with bounds in points
// and a content scale, backed by a plain layer or by a CAEAGLLayer whose drawable an EAGL
// context can give renderbuffer storage and present.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/uikit/UIKit.h"

class EAGLContext;
class EAGLWindow;

class CALayer
{
public:
    virtual ~CALayer() = default;
    // In points.
    CGSize bounds;
    bool opaque = false;
};

// The drawable of OpenGL ES: its storage is an RGBA8 renderbuffer of the layer's pixel size
// (bounds times contentsScale).
class CAEAGLLayer : public CALayer
{
public:
    ~CAEAGLLayer() override;
    double contentsScale = 1.0;
    bool retainedBacking = false;
    // The only colour format here: "kEAGLColorFormatRGBA8".
    const char* colorFormat = "kEAGLColorFormatRGBA8";

    // Where presented frames go: the desktop window when there is one; the bytes are kept
    // only when keepPresentedFrame is set (tests, screen captures).
    EAGLWindow* window = nullptr;
    bool keepPresentedFrame = false;
    // The last presented frame, RGBA8 rows bottom first (kept frames only).
    std::vector<uint8_t> presentedFrame;
    int presentedWidth = 0;
    int presentedHeight = 0;
    int presentCount = 0;

    // The renderbuffer whose storage is this drawable (0 when none).
    unsigned storageRenderbuffer = 0;
};

class UIView
{
public:
    // A view with a CAEAGLLayer when eaglLayer is set, else a plain layer.
    explicit UIView(CGSize bounds, bool eaglLayer = true);
    CGSize GetBounds() const { return m_Layer->bounds; }
    void SetBounds(CGSize bounds) { m_Layer->bounds = bounds; }
    CALayer* GetLayer() const { return m_Layer.get(); }
    // Null for a plain layer.
    CAEAGLLayer* GetEAGLLayer() const { return dynamic_cast<CAEAGLLayer*>(m_Layer.get()); }
    // Also the EAGL layer's contentsScale.
    void SetContentScaleFactor(double scale);
    double GetContentScaleFactor() const { return m_ContentScaleFactor; }

private:
    std::unique_ptr<CALayer> m_Layer;
    double m_ContentScaleFactor = 1.0;
};

// renderbufferStorage:fromDrawable: on the context: RGBA8 storage of the layer's pixel size
// for the renderbuffer bound to GL_RENDERBUFFER; a null layer detaches the drawable (the
// storage stays until the renderbuffer goes). False without a current context.
bool EAGLRenderbufferStorageFromDrawable(EAGLContext* context, CAEAGLLayer* layer);
// presentRenderbuffer: the bound renderbuffer's drawable is shown in its layer's window and
// kept when asked. False when the bound renderbuffer has no drawable.
bool EAGLPresentRenderbuffer(EAGLContext* context);
