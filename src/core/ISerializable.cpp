/*
 * Default serialization: save writes the object's dynamic class name on one line, and load reads
 * nothing and succeeds.
 */
#include "core/ISerializable.h"

namespace velmur {

const char* ISerializable::className = "ISerializable";

bool ISerializable::load(std::istream&) { return true; }

bool ISerializable::save(std::ostream& os) const {
    os << getInstanceClassName() << '\n';
    return !os.fail();
}

}  // namespace velmur
