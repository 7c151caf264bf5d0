// Placeholder until the OpenGL backend lands: without it only the headless backend runs.
#include "core/internal.h"

namespace engine3d {
std::unique_ptr<Backend> makeGLBackend() { return nullptr; }
}  // namespace engine3d
