// Moved to the shared test support.
#pragma once

#include "Runtime/testing/GLESTestHelpers.h"
