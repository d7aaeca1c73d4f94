// Movement paths as the content authors them: a scene object's "authoredPath" (its points'
// positions, optionally their Euler angles in degrees, and the samples per segment minus one,
// default 4) becomes the stored fields of Game.InGame.MovePath. The curve is a Catmull-Rom
// spline through the points whose tangents point along each point's rotation (x axis); where
// a point has no angles its rotation turns x onto the Catmull-Rom tangent. With "forwardAxis"
// "z" (a camera path) the z axis follows the curve instead, turned about the vertical only. Keys and sample
// parameters are arc-length fractions, so a mover passing distance / length moves at constant
// speed.
#pragma once

#include <nlohmann/json_fwd.hpp>

struct ContentFault;

// Fills the path's stored fields (points, pointCount, subdivisions, length and the four
// sample tables) from the authored description; false with the fault (a JSON path in it).
bool SampleAuthoredPath(const nlohmann::json& authored, nlohmann::json* fields, ContentFault* fault);
