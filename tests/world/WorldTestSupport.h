#pragma once

#include <string>
#include <vector>

#include "geometry/Shape.h"
#include "math/Matrix4D.h"
#include "math/Vector4D.h"
#include "scene/IObject3D.h"
#include "scene/Shape3D.h"
#include "world/IInteractor.h"

namespace velmur::test {

// A scene object that writes its label into a journal when it is drawn or told the view, so
// tests see what the world did to it and in which order.
class JournalObject : public IObject3D {
public:
    JournalObject(std::string label, std::vector<std::string>* journal, int type = 1)
        : label(std::move(label)), journal(journal) {
        elementType = type;
    }
    void draw() override { journal->push_back(label); }
    void changeView(const Matrix4D& view) override {
        journal->push_back("view " + label);
        lastView = view;
    }
    // Places the object's box at world coordinates.
    void setBox(const Vector4D& min, const Vector4D& max) {
        limitMin = min;
        limitMax = max;
        computeWorldLimits();
    }

    std::string label;
    std::vector<std::string>* journal;
    Matrix4D lastView;
};

// The unit cube moved so that its corner with the least coordinates is at `at`.
inline Shape3D* makeCube(const Vector4D& at) {
    auto* cube = new Shape3D(Shape::generateCube());
    Matrix4D* m = cube->getMatrixObjectChange();
    m->setPosition(at.x, at.y, at.z);
    cube->changeMatrixObject();
    return cube;
}

// The tool of the tests: records each call with its arguments; suppress answers as told.
class JournalInteractor : public IInteractor {
public:
    struct Call {
        std::string operation;
        IObject3D* object;
        const Triangle* triangle;
        const Vector4D* origin;
        const Vector4D* direction;
        float amount;
    };

    bool release(IObject3D* o, const Triangle* t, const Vector4D* a, const Vector4D* d) override {
        return record("release", o, t, a, d);
    }
    bool move(IObject3D* o, const Triangle* t, const Vector4D* a, const Vector4D* d) override {
        return record("move", o, t, a, d);
    }
    bool rot(IObject3D* o, const Triangle* t, float amount) override {
        calls.push_back({"rot", o, t, nullptr, nullptr, amount});
        return true;
    }
    bool increase(IObject3D* o, const Triangle* t, const Vector4D* a, const Vector4D* d) override {
        return record("increase", o, t, a, d);
    }
    bool decrease(IObject3D* o, const Triangle* t, const Vector4D* a, const Vector4D* d) override {
        return record("decrease", o, t, a, d);
    }
    bool suppress(IObject3D* o, const Triangle* t, const Vector4D* a, const Vector4D* d) override {
        record("suppress", o, t, a, d);
        return suppressAnswer;
    }
    bool add(IObject3D* o, const Triangle* t, const Vector4D* a, const Vector4D* d) override {
        return record("add", o, t, a, d);
    }
    bool drag(IObject3D* o, const Triangle* t, const Vector4D* a) override {
        return record("drag", o, t, a, nullptr);
    }

    std::vector<Call> calls;
    bool suppressAnswer = false;

private:
    bool record(const char* operation, IObject3D* o, const Triangle* t, const Vector4D* a,
                const Vector4D* d) {
        calls.push_back({operation, o, t, a, d, 0.0f});
        return true;
    }
};

}  // namespace velmur::test
