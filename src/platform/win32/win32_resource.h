#pragma once
// Resource ids shared by orvane.rc and the code (plain defines: windres reads this too).

#define ORVANE_ICON 1
