// The exception classes of the runtime layer. Exceptions are TObjects (their
// ClassName shows in logs) and std::exceptions (what() is the message).
#pragma once

#include "Object.h"

#include <exception>
#include <string>

namespace rtl {

class Exception : public TObject, public std::exception {
    RTL_DECLARE_CLASS(Exception)
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    Exception(const Exception& other) : TObject(), std::exception(other), FMessage(other.FMessage) {}

    const std::string& Message() const { return FMessage; }
    void SetMessage(std::string message) { FMessage = std::move(message); }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

// Declares an exception class Name derived from Base with the base's constructors.
// Base may be written with its namespace (rtl::Exception).
#define RTL_DECLARE_EXCEPTION(Name, Base) \
    class Name : public Base {            \
        RTL_DECLARE_CLASS(Name)           \
        using Inherited = Base;           \
                                          \
    public:                               \
        using Inherited::Inherited;       \
    };

RTL_DECLARE_EXCEPTION(EConvertError, Exception)
RTL_DECLARE_EXCEPTION(EInvalidCast, Exception)
RTL_DECLARE_EXCEPTION(EIntfCastError, Exception)
RTL_DECLARE_EXCEPTION(EOverflow, Exception)
RTL_DECLARE_EXCEPTION(EStreamError, Exception)
RTL_DECLARE_EXCEPTION(EReadError, EStreamError)
RTL_DECLARE_EXCEPTION(EWriteError, EStreamError)
RTL_DECLARE_EXCEPTION(EFOpenError, EStreamError)
RTL_DECLARE_EXCEPTION(EFCreateError, EStreamError)
RTL_DECLARE_EXCEPTION(EFilerError, EStreamError)
RTL_DECLARE_EXCEPTION(EListError, Exception)
RTL_DECLARE_EXCEPTION(ERangeError, Exception)
RTL_DECLARE_EXCEPTION(EStringListError, Exception)
RTL_DECLARE_EXCEPTION(EClassNotFound, Exception)
RTL_DECLARE_EXCEPTION(EComponentError, Exception)
RTL_DECLARE_EXCEPTION(EPropertyError, Exception)
RTL_DECLARE_EXCEPTION(EAbort, Exception)
RTL_DECLARE_EXCEPTION(EInvalidPointer, Exception)
// "Out of memory": an allocation the runtime asked for failed.
RTL_DECLARE_EXCEPTION(EOutOfMemory, Exception)

}  // namespace rtl
