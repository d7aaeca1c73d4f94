// Writes the test videos with libavcodec: FFV1 frames in Matroska, each frame one flat
// colour, and a PCM audio track beside them.
#pragma once

#include <cstdint>
#include <string>

struct VideoColour
{
    uint8_t r, g, b;
};

// The colour of frame i.
VideoColour FrameColour(int index);

// width x height, `frames` frames at `fps` frames a second; false when writing failed.
bool WriteTestVideo(const std::string& path, int width, int height, int frames, int fps);
