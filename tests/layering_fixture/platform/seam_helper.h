// An OS header in a helper of the seam: the layering check must name it.
#pragma once
#include <windows.h>
