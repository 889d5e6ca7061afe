#pragma once

#include "scene/Compound3D.h"

namespace velmur {

// A compound whose components are clones of a source compound's components, under the same
// joint names and relative placements: the source's geometry is shared, not copied.
class CompoundShallow3D : public Compound3D {
public:
    explicit CompoundShallow3D(Compound3D& source);
};

}  // namespace velmur
