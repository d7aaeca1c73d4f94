// The start-up splash (the logo on a plain background for the first four seconds after the
// first scene began loading, fading out at the end) and the development build's
// watermark, drawn over the finished frame in the player loop's overlay step.
#pragma once

#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Rect.h"

class Texture;

// Draws a texture in a screen rectangle (pixels, y up; a negative height flips it) with
// a tint, under the pixel matrix the splash sets. By default the engine's GUI texture draw
// with the GUI texture material; null puts the default back.
typedef void (*SplashTextureDrawFunction)(const Rectf& screenRect, Texture* texture, const ColorRGBA& tint);
void SetSplashTextureDrawFunction(SplashTextureDrawFunction draw);

// The clock the splash reads (seconds since start-up); tests set their own.
typedef double (*SplashClockFunction)();
void SetSplashClock(SplashClockFunction clock);

void StartSplashScreen();
void DrawSplashAndWatermarks();
// True once the fade has run its 0.5 s, once 4.0 s have passed since the start, or when
// the splash is switched off.
bool IsSplashScreenFinished();

// The logo's rectangle on a width x height screen for a logo image of the given size.
Rectf GetSplashLogoRect(int screenWidth, int screenHeight, int logoWidth, int logoHeight);
// The logo's alpha at a time (seconds since the splash start), beginning the fade at the
// first call at or after 3.8 s.
float GetSplashLogoAlpha(double elapsed);

const char* const kSplashLogoName = "VorlaSplash-cube.png";
const char* const kWatermarkName = "VorlaWaterMark-dev.png";
