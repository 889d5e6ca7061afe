#pragma once

#include "core/ISerializable.h"

namespace velmur {

// One entry of the class factory: makes default instances and copies of one class.
class IFactory : public Object {
public:
    using CreateFunction = ISerializable* (*)();
    using CreateCopyFunction = ISerializable* (*)(const ISerializable&);

    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    // Registers itself with the factory manager under className (the name is not kept).
    IFactory(const char* className, CreateFunction create, CreateCopyFunction createCopy);
    ~IFactory() override;
    IFactory(const IFactory&) = delete;
    IFactory& operator=(const IFactory&) = delete;

    virtual ISerializable* create();
    virtual ISerializable* createCopy(const ISerializable& source);

    CreateFunction createFunction;
    CreateCopyFunction createCopyFunction;
};

}  // namespace velmur
