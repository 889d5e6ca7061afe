#pragma once

#include "scene/IObject3D.h"

namespace velmur {

// Stands for up to four representations of one thing, one per level of detail, and draws the
// one of the current level. The representative drawn always has the handler's placement.
class IHandler3D : public IObject3D {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    static constexpr short levelCount = 4;

    IHandler3D() = default;
    IHandler3D(const IHandler3D&) = delete;
    // Deletes every distinct representative once, when it owns them.
    ~IHandler3D() override;

    // The current representative takes the handler's matrix.
    void changeMatrixObject() override;
    // Builds nothing: representatives are made by their owner.
    bool make() override;
    bool isMade() const override;
    void draw() override;
    virtual void setLOD(short level);
    // Stores o at level l; an owned representative it replaces, held at no other level, is
    // deleted.
    virtual void setRepresentative(short level, IObject3D* o);
    // Null outside 0..3.
    virtual IObject3D* getRepresentative(short level) const;

    // Re-selects the representative of the stored level.
    void adaptCurrent();
    // Clears every level holding o; o is not deleted.
    void removeRepresentative(IObject3D* o);
    // Clears every level; nothing is deleted.
    void initRepresentatives();
    // Deletes every distinct representative once and clears the levels.
    void releaseRepresentatives();

    bool ownsRepresentatives = true;
    IObject3D* current = nullptr;
    IObject3D* representatives[levelCount] = {nullptr, nullptr, nullptr, nullptr};
    short lod = 0;

private:
    // Prints the range message and returns false when level is not 0..3.
    static bool checkLevel(short level);
    bool holds(const IObject3D* o) const;
};

}  // namespace velmur
