// The program's visual language in one place: the type scale, colours, corner radii, spacing and
// the timing of its movements, used by the play screen, the result screen, the menu and its
// panels alike. Sizes are in reference-canvas units (1920 x 1080).
#pragma once

#include "engine/Color.hpp"

namespace tovi::style {

// The type scale, one font family throughout: each step about 1.15 to 1.35 times the one below.
constexpr int kTypeMicro = 18;   // the version line
constexpr int kTypeCaption = 22; // hints, fine print
constexpr int kTypeSmall = 26;   // secondary lines, labels under numbers
constexpr int kTypeLabel = 30;   // buttons, badges, list entries
constexpr int kTypeBody = 34;    // most text
constexpr int kTypeLead = 40;    // the main call to action
constexpr int kTypeHeading = 48; // headings, the result's accuracy and combo
constexpr int kTypeTitle = 54;   // screen titles
constexpr int kTypeBanner = 64;  // the play score, large notices
constexpr int kTypeDisplay = 88; // the combo, the title card's title
constexpr int kTypeHero = 116;   // the result's score

// Colours.
constexpr Color kText{1, 1, 1, 1};
constexpr Color kTextDim{0.72f, 0.74f, 0.82f, 1};
constexpr Color kAccent{0.36f, 0.5f, 1, 1};
// Perfect and the simultaneous-note halo, Good, and Bad.
constexpr Color kGold{1.0f, 0.84f, 0.36f, 1};
constexpr Color kSky{0.45f, 0.78f, 1.0f, 1};
constexpr Color kDanger{0.95f, 0.3f, 0.28f, 1};
// Surfaces: a faint panel, a raised control, a panel's box, the shade over a screen that a panel
// covers.
constexpr Color kSurface{1, 1, 1, 0.06f};
constexpr Color kControl{1, 1, 1, 0.1f};
// A favourite's star.
constexpr Color kFavourite{1, 0.8f, 0.25f, 1};
constexpr Color kPanelFill{0.09f, 0.09f, 0.16f, 0.96f};
constexpr Color kScrim{0.02f, 0.02f, 0.05f, 0.86f};

// Corner radii.
constexpr int kRadiusSmall = 12;
constexpr int kRadius = 18;
constexpr int kRadiusLarge = 28;

// Spacing: a grid of 8.
constexpr float kSpace = 8;
constexpr float kMargin = 6 * kSpace;

// Movements, in seconds.
constexpr float kSceneFade = 0.25f;
constexpr float kSlide = 0.4f;

} // namespace tovi::style
