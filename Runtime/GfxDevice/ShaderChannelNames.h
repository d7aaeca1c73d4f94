// Vertex channel names as shader text writes them ("Vertex", "TexCoord1", ...).
#pragma once

// The channel index 0-7 of the name ("VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1",
// "TEXCOORD2", "TEXCOORD3", "TANGENT"), compared after ASCII letters are upper-cased; -1
// for any other text.
int GetShaderChannelFromName(const char* name);
