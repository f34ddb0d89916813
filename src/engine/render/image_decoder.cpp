// The picture library's decoder of PNG and JPEG files, compiled here from its system header. It is built on its own,
// so that a sanitizer's build can build it as it finds the system's other libraries: optimised and without the
// sanitizers' checks, which made reading the menu's pictures a quarter of what starting the game cost there.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>
