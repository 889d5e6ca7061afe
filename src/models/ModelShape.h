#pragma once

#include "models/IModel3D.h"

namespace velmur {

// A model whose object is read from a file: only OBJ descriptions load anything.
class ModelShape : public IModel3D {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    static constexpr int descriptionRaw = 0;
    static constexpr int descriptionOBJ = 1;
    static constexpr int descriptionXML = 2;

    explicit ModelShape(ModelManager* owner) : IModel3D(owner) {}

    // Reads the description type, then the description.
    [[nodiscard]] bool load(std::istream& is) override;
    [[nodiscard]] bool save(std::ostream& os) const override;
    IObject3D* createClone(short lod) override;

    [[nodiscard]] virtual bool loadRAW(std::istream& is);
    [[nodiscard]] virtual bool loadXML(std::istream& is);
    // Reads the OBJ file name, loads the file and derives the levels of detail.
    [[nodiscard]] virtual bool loadOBJ(std::istream& is);

    bool compound = false;
};

}  // namespace velmur
