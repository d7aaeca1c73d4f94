// Screenshots that scripts request: the request names a file in the documents folder; the
// player loop takes the frame from the back buffer before it is presented and writes it
// there as a PNG.
#pragma once

#include <cstdint>
#include <string>

// Requests a capture of the next frame into the documents folder joined with `fileName`
// by one '/', the super-size clamped to 0..16. A name that is empty, ".", ".." or holds
// '/' or '\\' would leave the folder: it is logged as an error and nothing is requested.
bool RequestScreenshot(const char* fileName, int32_t superSize);
// The shell's capture of the next frame into `path` as given on its command line (any
// folder: the user names it).
void RequestScreenCaptureToPath(const char* path);
bool IsScreenCapturePending();
// Whether the last capture that ran was read and written (false before any).
bool LastScreenCaptureSucceeded();
// The pending file's path ("" when none).
std::string GetPendingScreenCapturePath();
// Reads the current target (the back buffer at the end of the frame) and writes it as
// PNG to the pending path; the request ends either way. Failures are logged.
void CaptureScreenFromBackBuffer();
// Writes RGBA rows (the first row is the bottom of the image) as a PNG file.
bool WriteRGBAToPNGFile(const char* path, int32_t width, int32_t height, const uint8_t* bottomUpRows);
