// The game's pictures, drawn by code: the line pixel, the notes and their highlight forms, the
// hold parts, the hit bursts, the difficulty badges and plain fills for the interface.
#pragma once

#include "chart/Chart.hpp"
#include "engine/Color.hpp"
#include "engine/Sprite.hpp"

#include <memory>

namespace tovi::pictures {

using SpritePtr = std::shared_ptr<const Sprite>;

// A 1 x 1 white pixel at 100 pixels per unit.
SpritePtr LinePixel();
// A note picture about 1000 x 100 pixels: 10 x 1 units before the note scale.
SpritePtr NotePicture(NoteType kind, bool highlight);
// Hold parts: the head and end cap (pivot at the centre and at the bottom), and the body, 19 /
// 0.844 units tall with its pivot at the bottom.
SpritePtr HoldHead(bool highlight);
SpritePtr HoldBody(bool highlight);
SpritePtr HoldEnd(bool highlight);
// Bursts: a glowing square for Perfect (gold) and Good (blue) with its sparks, and the note's own
// shape in red for Bad.
SpritePtr Burst(bool perfect);
SpritePtr Spark(bool perfect);
SpritePtr BadFlash(NoteType kind);
// Difficulty badges by class: EZ, HD, IN, AT, SP.
SpritePtr DifficultyBadge(int harder);
// A small white square, stretched by interface images.
SpritePtr WhiteSquare();
// A white rounded box for sliced interface images: its corners of `radius` pixels stay round at
// any size.
SpritePtr RoundedBox(int radius);
// A white outline of a rounded box, `thickness` pixels wide, for focus and selection frames.
SpritePtr RoundedFrame(int radius, int thickness);
// The menu's own backdrop: a dark diagonal gradient, for when there is no illustration to show.
SpritePtr MenuBackdrop();
// The play screen's backdrop for a level without an illustration: a dark gradient with a faint
// glow low in the middle, where the lines usually sit.
SpritePtr PlayBackdrop();
// A white strip that brightens from left to right, for a progress bar's fill.
SpritePtr ProgressFill();
// A soft white glow fading from its middle.
SpritePtr SoftDot();
// A ring for the pause button, and a filled disc.
SpritePtr Ring();
SpritePtr Disc();

Color NoteColor(NoteType kind);

} // namespace tovi::pictures
