// The Quillex codes now live in formats/quillex.h; this header only forwards
// to it for code that still includes it by its old name.
#pragma once

#include "formats/quillex.h"
