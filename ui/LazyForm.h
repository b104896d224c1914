#pragma once
// A window made when it is first needed instead of at start-up: building a
// window's widgets is most of a program's start-up, and most windows stay
// hidden for a whole session. The program arms the slot with how to make the
// window (with the windows it is wired to); the first ->, * or get() makes
// it. Changes the program makes to every window before that (Apply) wait in
// the slot and run on the window right after it is made, so a window made
// late ends up as it would have been had it been made at start-up.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ui {

class Form;

// What every slot has, whatever its window's class.
class LazyFormBase {
public:
    LazyFormBase() = default;
    LazyFormBase(const LazyFormBase&) = delete;
    LazyFormBase& operator=(const LazyFormBase&) = delete;

    // Armed or made: the window exists for the program.
    explicit operator bool() const { return form_ != nullptr || static_cast<bool>(make_); }
    bool Made() const { return form_ != nullptr; }
    // Makes the window if it is not made yet (null when never armed).
    Form* MakeForm() {
        MakeIfArmed();
        return form_;
    }
    // Runs step on the window now when it is made, else right after it is.
    void ApplyToForm(std::function<void(Form&)> step) {
        if (form_) {
            step(*form_);
        } else {
            pending_.push_back(std::move(step));
        }
    }
    // Called by the maker once the window is made and wired: runs the steps
    // that waited for it, in the order they came.
    void RunWaitingSteps() {
        auto steps = std::move(pending_);
        pending_.clear();
        for (auto& step : steps) step(*form_);
    }

protected:
    void MakeIfArmed() {
        if (form_ == nullptr && make_) make_();
    }

    Form* form_ = nullptr;
    std::function<void()> make_;
    std::vector<std::function<void(Form&)>> pending_;
};

template <class F>
class LazyForm : public LazyFormBase {
public:
    // make must Adopt this slot's window (and may make others with it).
    void Arm(std::function<void()> make) { make_ = std::move(make); }
    // Takes the made window; F must be a complete type here.
    void Adopt(std::unique_ptr<F> form) {
        owned_ = std::move(form);
        form_ = owned_.get();
    }

    F* get() {
        MakeIfArmed();
        return owned_.get();
    }
    F& operator*() { return *get(); }
    F* operator->() { return get(); }
    // The window if it is made; never makes it.
    F* IfMade() const { return owned_.get(); }

    // Runs step on the window now when it is made, else right after it is.
    void Apply(std::function<void(F&)> step) {
        ApplyToForm([step = std::move(step)](Form& form) { step(static_cast<F&>(form)); });
    }

private:
    std::unique_ptr<F> owned_;
};

}  // namespace ui
