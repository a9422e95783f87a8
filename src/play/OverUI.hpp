// The result screen. Its static hand-over record is filled by the play scene (title, difficulty
// text and pictures at play start, the grade counts as notes are judged, score and longest combo
// at the end) and read when the result scene opens.
#pragma once

#include "engine/Component.hpp"
#include "engine/Sprite.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace tovi {

class OverUI : public Behaviour {
public:
    static inline std::string Level;
    // The difficulty class name followed by "  Lv.", such as "IN  Lv.".
    static inline std::string Harder;
    static inline std::shared_ptr<const Sprite> Illustration;
    static inline std::shared_ptr<const Sprite> IllustrationBlur;
    static inline bool IsAuto{false};
    static inline int32_t PerfectCount{0};
    static inline int32_t GoodCount{0};
    static inline int32_t BadCount{0};
    static inline int32_t MissCount{0};
    static inline int32_t GoodEarly{0};
    static inline int32_t GoodLate{0};
    static inline int32_t NewScore{0};
    static inline int32_t MAXCombo{0};

    // Every count, the score and the combo to 0; IsAuto as given.
    static void Initialize(bool isAuto);

    // How many result screens have opened in this run.
    static inline int shownCount{0};

    void Start() override;
};

} // namespace tovi
