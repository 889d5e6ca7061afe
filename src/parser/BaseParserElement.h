#pragma once

#include <cstddef>
#include <list>
#include <string>

#include "core/Object.h"

namespace velmur {

class Vector4D;

// One element of a parsed tag-language document: a name and either a raw text value (a leaf) or
// child elements. Reads go through a cursor over the children: named queries search forward from
// it and leave it past what they looked at, so a second query finds the next child of a name.
class BaseParserElement : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    BaseParserElement();
    // The element owns its children, so copies would share them.
    BaseParserElement(const BaseParserElement&) = delete;
    BaseParserElement& operator=(const BaseParserElement&) = delete;
    ~BaseParserElement() override;

    // Reads this element from `source` at `position`; `end` becomes true once nothing follows.
    [[nodiscard]] virtual bool extract(const std::string& source, size_t& position, bool& end) = 0;
    void dump() const override;

    // Takes ownership of `child` and appends it; the cursor does not move.
    void addAttribute(BaseParserElement* child);
    void releaseAttributes();
    const std::list<BaseParserElement*>& getAttributes() const { return attributes; }

    void startAttributes();
    BaseParserElement* getCurrentAttribute() const;
    BaseParserElement* getNextAttribute();
    BaseParserElement* getNextAttribute(const std::string& name);
    std::string* getNextAttributeValue(const std::string& name);
    [[nodiscard]] bool getNextAttributeValueString(const std::string& name, std::string& out);
    [[nodiscard]] bool getNextAttributeValueInt(const std::string& name, int& out);
    [[nodiscard]] bool getNextAttributeValueFloat(const std::string& name, float& out);
    [[nodiscard]] bool getNextAttributeValueDouble(const std::string& name, double& out);
    [[nodiscard]] bool getNextAttributeValueVector4D(const std::string& name, Vector4D& out);
    // Deletes the next child of that name; the cursor then stands on the child after it.
    bool deleteNextAttribute(const std::string& name);
    // Lays the children of other over these, tag by tag: the n-th child of a name in other
    // takes the place of the n-th child of that name here, or, when both have children, is laid
    // over it in turn; a child with no counterpart is appended. other is left without children;
    // both cursors start again from the end.
    void overlay(BaseParserElement& other);

    std::string name = "ERRORTAG";
    std::string value;

private:
    template <typename Number>
    bool readNumber(const std::string& name, Number& out);
    std::list<BaseParserElement*>::iterator findNext(const std::string& name);

    std::list<BaseParserElement*> attributes;
    // Starts at the end: a fresh element finds nothing by name until startAttributes().
    std::list<BaseParserElement*>::iterator cursor = attributes.end();
};

}  // namespace velmur
