// A label that shows its text in the menus' language: on its first frame it takes the entry of
// keyZh or keyEn from the table; a key the table lacks leaves the label as authored.
#pragma once

#include "engine/Component.hpp"

#include <string>

namespace tovi {

class Language final : public Behaviour {
public:
    std::string keyZh;
    std::string keyEn;

    void Start() override;
};

} // namespace tovi
