#pragma once
// The player's display name for the boards: asked once, before the first tournament match
// (SKIP leaves the made-up "Player 17"), and changed from the settings. Outside any match, so no
// match record ever holds it. The rules are checked here first, so a plain mistake is said at
// once; then the services check it, and their reason is shown as it comes. With no answer the
// name is kept and goes out with the next writes.
#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextField.h"

namespace online {
class Call;
}

class NameEntry : public engine::ComponentOf<NameEntry> {
public:
    engine::Ref<engine::TextField> field;
    engine::Ref<engine::Text> reason;     // why the name cannot be, or that it is being saved
    engine::Ref<engine::Text> skipLabel;  // SKIP the first time, CANCEL from the settings
    engine::Ref<engine::Button> confirm;

    // Whether the player has been asked yet (a name chosen or the asking skipped).
    static bool Asked();
    // Shows the screen over everything; `onClosed` runs once it goes, whichever way.
    void Open(bool firstTime, std::function<void()> onClosed);
    void Confirm();
    void Skip();
    bool open() const;

protected:
    void Update() override;

private:
    void Close();
    void Say(const std::string& text);
    std::function<void()> onClosed_;
    std::shared_ptr<const online::Call> call_;
    std::string sending_;
};
