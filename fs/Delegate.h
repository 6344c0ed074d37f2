#pragma once
// A callable with an integer argument and a bool result, bound to a member function of an
// object: the progress callbacks of the long file-system operations.
#include <memory>

namespace fs::dg {

class CInterface {
public:
    virtual ~CInterface() = default;
    virtual std::unique_ptr<CInterface> Clone() const = 0;
    virtual bool Invoke(int value) = 0;
};

template <class T> class CMember final : public CInterface {
public:
    using Function = bool (T::*)(int);

    CMember(T* object, Function function) : object_(object), function_(function) {}

    std::unique_ptr<CInterface> Clone() const override { return std::make_unique<CMember>(object_, function_); }
    bool Invoke(int value) override { return (object_->*function_)(value); }

private:
    T* object_;
    Function function_;
};

} // namespace fs::dg
