#include "play/OverUI.hpp"

namespace tovi {

void OverUI::Initialize(bool isAuto) {
    PerfectCount = 0;
    GoodCount = 0;
    BadCount = 0;
    MissCount = 0;
    GoodEarly = 0;
    GoodLate = 0;
    NewScore = 0;
    MAXCombo = 0;
    IsAuto = isAuto;
}

void OverUI::Start() {
    ++shownCount;
}

} // namespace tovi
