// Feeds arbitrary bytes to the GI data-file reader of the visibility data (vis): the bytes become that
// file of the sample box, which is then loaded with the rest and solved once.
// Seeds: the sample's file and damaged forms of it (written by test_lighting_gi_fuzz).
#include "Runtime/lighting/gi/fuzz/GIFileFuzzing.h"

VORLA_GI_FUZZ_TARGET(kGIFuzzVisibility)
