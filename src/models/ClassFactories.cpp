#include "models/Clone3D.h"
#include "models/CompoundClone3D.h"
#include "scene/Shape3D.h"
#include "scene/ShapeIndexed3D.h"

// The scene factories register themselves before main and nothing names them, so a static
// library would drop their translation units. The build asks the linker for this table, which
// keeps it, and with it every factory it lists.
extern "C" const void* const velmur_scene_factories[] = {
    &velmur::Shape3D::factory, &velmur::ShapeIndexed3D::factory, &velmur::Clone3D::factory,
    &velmur::CompoundClone3D::factory};
