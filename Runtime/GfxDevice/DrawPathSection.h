// Marks the functions that every mesh draw runs, from the forward loop's draw record to the
// GL draw call. They are placed together in the compiler's hot text section: between two GL
// calls the driver's own code pushes the engine's out of the instruction caches, and the
// draw path then comes back from a few adjacent lines and pages instead of from wherever
// each file's code lies.
#pragma once

#if defined(__GNUC__)
#define VORLA_DRAW_PATH __attribute__((hot))
#else
#define VORLA_DRAW_PATH
#endif
