// The result screen's "Keep replay": the replay the play wrote, copied under the name typed beside
// the button into the kept replays, which are never removed. Hidden when the play wrote none.
#pragma once

#include "engine/Component.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/InputField.hpp"

#include <filesystem>
#include <optional>

namespace tovi {

class KeepReplayControl final : public Behaviour {
public:
    Ref<ui::InputField> name;
    Ref<ui::Text> status;
    // The replay the play wrote, if it wrote one.
    std::optional<std::filesystem::path> saved;

    void Start() override;
    // Keeps the replay under the typed name and says so, or says why it cannot.
    void Keep();

private:
    bool kept_{false};
};

} // namespace tovi
