// The program's visual language in one place: the type scale, colours, corner radii, spacing and
// the timing of its movements, used by the play screen, the result screen, the menu and its
// panels alike. Sizes are in reference-canvas units (1920 x 1080).
#pragma once

#include "engine/Color.hpp"

namespace tovi::style {

// The type scale: each step about 1.3 times the one below, one font family throughout.
constexpr int kTypeHero = 116;   // the result's score
constexpr int kTypeDisplay = 88; // the combo, the title card's title
constexpr int kTypeTitle = 60;   // the play score, screen titles
constexpr int kTypeHeading = 44; // section heads, large buttons
constexpr int kTypeBody = 34;    // most text
constexpr int kTypeLabel = 28;   // labels under numbers, small buttons
constexpr int kTypeCaption = 24; // fine print

// Colours.
constexpr Color kText{1, 1, 1, 1};
constexpr Color kTextDim{0.72f, 0.74f, 0.82f, 1};
constexpr Color kTextFaint{0.55f, 0.57f, 0.66f, 1};
constexpr Color kAccent{0.36f, 0.5f, 1, 1};
constexpr Color kGold{1.0f, 0.84f, 0.36f, 1};
constexpr Color kSky{0.45f, 0.78f, 1.0f, 1};
constexpr Color kDanger{0.95f, 0.3f, 0.28f, 1};
// Surfaces: a faint panel, a raised control, a control under the pointer, the shade over a
// screen that a panel covers.
constexpr Color kSurface{1, 1, 1, 0.06f};
constexpr Color kControl{1, 1, 1, 0.1f};
constexpr Color kControlHover{1, 1, 1, 0.18f};
constexpr Color kPanelFill{0.09f, 0.09f, 0.16f, 0.96f};
constexpr Color kScrim{0.02f, 0.02f, 0.05f, 0.86f};
constexpr Color kFocus{0.36f, 0.5f, 1, 0.9f};

// Corner radii.
constexpr int kRadiusSmall = 12;
constexpr int kRadius = 18;
constexpr int kRadiusLarge = 28;

// Spacing: a grid of 8.
constexpr float kSpace = 8;
constexpr float kGap = 2 * kSpace;
constexpr float kMargin = 6 * kSpace;

// Movements, in seconds.
constexpr float kFadeQuick = 0.2f;
constexpr float kSceneFade = 0.25f;
constexpr float kSlide = 0.4f;

} // namespace tovi::style
