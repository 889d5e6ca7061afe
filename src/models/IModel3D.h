#pragma once

#include <string>

#include "core/ISerializable.h"

namespace velmur {

class IHandler3D;
class IObject3D;
class ModelManager;

// A reusable object kept at up to four levels of detail (0 full, 1 to 3 each about half the
// detail of the one before), owned by the model and shared by the clones it makes.
class IModel3D : public ISerializable {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    static constexpr int levelCount = 4;

    explicit IModel3D(ModelManager* owner);
    IModel3D(const IModel3D&) = delete;
    IModel3D& operator=(const IModel3D&) = delete;
    ~IModel3D() override;

    void dump() const override;
    // A new clone drawing the object of level lod; the caller owns it.
    virtual IObject3D* createClone(short lod) = 0;

    // Null outside 0..3.
    IObject3D* getObject(int lod) const;
    // Stores o (owned) at lod; ignored outside 0..3.
    void addObject(int lod, IObject3D* o);
    IObject3D* createClone() { return createClone(0); }
    // A new handler owning one clone per level.
    IHandler3D* createClones();
    // A new handler showing the model's own objects, which it does not own.
    IHandler3D* getObjects();
    // Fills the empty levels 1 to 3 with reduced copies of the level before.
    [[nodiscard]] bool generateLOD();
    void releaseElementLOD();

    std::string name;
    IObject3D* objects[levelCount] = {nullptr, nullptr, nullptr, nullptr};  // owned
    ModelManager* manager = nullptr;                                        // not owned
};

}  // namespace velmur
