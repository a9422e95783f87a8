// Raised by an object used after it released its resources; names the kind of object.
#pragma once

#include "engine/Error.hpp"

#include <string>

namespace tovi {

class DisposedObjectError final : public Error {
public:
    explicit DisposedObjectError(const std::string& objectName)
        : Error("Cannot access a disposed object: " + objectName), objectName_(objectName) {}
    std::string_view Kind() const noexcept override { return "DisposedObjectError"; }
    const std::string& objectName() const { return objectName_; }

private:
    std::string objectName_;
};

} // namespace tovi
