// The base of every component: ownership (an owner destroys what it owns, newest first),
// names, and the event types that forms bind their handlers to.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ShiftState.h"

namespace orv::vcl {

using Word = std::uint16_t;

class TObject {
public:
    virtual ~TObject() = default;
};

enum class TCloseAction { caNone, caHide, caFree, caMinimize };

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    std::string Name;
    TComponent* Owner() const { return owner_; }
    const std::vector<TComponent*>& Components() const { return components_; }

protected:
    // Destroys the owned components, the most recently created first.
    void DestroyComponents();

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
};

}  // namespace orv::vcl
