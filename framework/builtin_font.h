// The font drawn when no image font is current.
#pragma once

#include "image.h"

// The built-in font: codes 32 to 127, 8 pixels advance, 16 pixels line height.
const ImageFont& BuiltinFont();
