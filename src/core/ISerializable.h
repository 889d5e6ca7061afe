#pragma once

#include <istream>
#include <ostream>

#include "core/Object.h"

namespace velmur {

// Something that can be written to and read from the object text stream: the class name on a
// line of its own, then one value per line; loads read in the same order and skip the name.
class ISerializable : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    // Reads nothing: the class name line is read by whoever chooses the object.
    [[nodiscard]] virtual bool load(std::istream& is);
    // Writes the dynamic class name line; false when the stream has failed.
    [[nodiscard]] virtual bool save(std::ostream& os) const;

    bool serializable = true;
};

}  // namespace velmur
