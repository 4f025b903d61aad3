// stb_image's code for the browser build (the desktop links Debian's libstb instead).
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
