#pragma once
// The one font the windows name themselves; every other control keeps the toolkit's
// Japanese-capable default.

#include "platform/window_layout.h"

namespace orvane {

// Bold MS P Gothic, 9.75 pt, Shift JIS character set.
inline constexpr FontSpec kBoldPGothic{
    .face = "ＭＳ Ｐゴシック",
    .points = 9.75,
    .weight = 700,
    .charset = 128,
};

}  // namespace orvane
