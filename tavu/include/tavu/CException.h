#pragma once
#include "tavu/CObject.h"
#include "tavu/P.h"
#include "tavu/String.h"

#include <exception>

namespace tavu {

// The root of the library's exceptions: a standard exception and a counted object with a
// type name (the kind of error) and a message. Thrown by value, caught by reference.
class CException : public std::exception, public CObject {
public:
    CException(const String& message, const String& typeName);

    // The message as narrow (code-page) text. It stays valid until this thread's next what()
    // on an exception whose message is not already terminated code-page text.
    const char* what() const noexcept override;
    virtual String getTypeName() const;
    virtual String getMessage() const;
    // A plain CException with the same type name and message.
    virtual P<CException> clone() const;

protected:
    String typeName_;
    String message_;
};

} // namespace tavu
