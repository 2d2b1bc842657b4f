#include "screens/settings/NameEntry.h"

#include "data/GameData.h"
#include "data/PlayerName.h"
#include "data/PreferenceKeys.h"
#include "data/Transport.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Preferences.h"

#include <utility>

bool NameEntry::Asked() { return engine::Preferences::GetInt(PrefKeys::NameAsked, 0) != 0; }

bool NameEntry::open() const { return gameObject().activeSelf(); }

void NameEntry::Open(bool firstTime, std::function<void()> onClosed) {
    onClosed_ = std::move(onClosed);
    call_.reset();
    engine::Log::Info(firstTime ? "Name: asked before the first match" : "Name: to be changed");
    gameObject().SetActive(true);
    gameObject().SetAsLastSibling();
    if (skipLabel) skipLabel->text = firstTime ? "SKIP" : "CANCEL";
    if (confirm) confirm->SetInteractable(true);
    std::string hint;
    if (firstTime)
        hint = GameData::playerId ? "Skip, and you play as " +
                                        online::MadeUpName(*GameData::playerId) + "."
                                  : "Skip, and a name is made up for you.";
    Say(hint);
    if (field) {
        field->SetValue(engine::Preferences::GetString(PrefKeys::PlayerName));
        field->Focus();
    }
}

void NameEntry::Say(const std::string& text) {
    if (reason) reason->text = text;
}

void NameEntry::Confirm() {
    if (call_ || !field) return;  // the name on its way is answered first
    const online::NameCheck check = online::CheckPlayerName(field->value());
    if (!check.accepted()) {
        Say(check.reason);
        return;
    }
    field->SetValue(check.name);
    sending_ = check.name;
    call_ = online::SendPlayerName(sending_);
    if (!call_) {
        // No player on the services yet: their registration writes the kept name.
        online::KeepPlayerName(sending_, false);
        return Close();
    }
    Say("Saving...");
    if (confirm) confirm->SetInteractable(false);
}

void NameEntry::Skip() {
    if (call_) return;
    engine::Preferences::SetInt(PrefKeys::NameAsked, 1);
    Close();
}

void NameEntry::Update() {
    if (!call_ || !call_->Done()) return;
    const online::NameAnswer answer = online::ReadNameAnswer(call_->response());
    call_.reset();
    if (confirm) confirm->SetInteractable(true);
    switch (answer.kind) {
        case online::NameAnswer::Kind::Refused:
            engine::Log::Info("Name: the services refuse it: " + answer.reason);
            Say(answer.reason);
            return;
        case online::NameAnswer::Kind::Accepted:
            engine::Log::Info("Name: kept on the services");
            online::KeepPlayerName(sending_, false);
            break;
        case online::NameAnswer::Kind::NotHeard:
            engine::Log::Warning("Name: no answer from the services; it goes with the next writes");
            online::KeepPlayerName(sending_, true);
            break;
    }
    Close();
}

void NameEntry::Close() {
    if (field) field->Blur();
    gameObject().SetActive(false);
    if (auto done = std::exchange(onClosed_, nullptr)) done();
}
