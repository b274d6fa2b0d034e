// An OS header in the core: the layering check must name it.
#include <string>
#include <unistd.h>
