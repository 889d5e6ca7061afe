#pragma once

#include <string>
#include <vector>

#include "math/Matrix4D.h"
#include "scene/IObject3D.h"

namespace velmur::test {

// A scene object that records what a container asks of it, in a journal shared by the test.
class ProbeObject : public IObject3D {
public:
    static const char* className;
    const char* getInstanceClassName() const override { return className; }

    ProbeObject(std::string label, std::vector<std::string>* journal, bool answer = true)
        : label(std::move(label)), journal(journal), answer(answer) {}
    // The destructor notes itself too, so a test can see when a container deletes a component.
    ~ProbeObject() override { note("deleted"); }

    bool make() override {
        note("make");
        return answer;
    }
    void draw() override { note("draw"); }
    bool reduceDetail(float) override {
        note("reduce");
        return answer;
    }
    void transform(const Matrix4D& m) override {
        note("transform");
        // Keeps the last matrix received, so a test can check what a container passed down.
        transformed = m;
    }
    bool isMade() const override { return answer; }

    std::string label;
    std::vector<std::string>* journal;
    bool answer;
    Matrix4D transformed;

private:
    // With a null journal nothing is recorded.
    void note(const std::string& what) {
        if (journal != nullptr) journal->push_back(label + " " + what);
    }
};

inline const char* ProbeObject::className = "ProbeObject";

}  // namespace velmur::test
