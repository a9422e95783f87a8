// The debug overlay's object for a run: persistent from the start, its play-scene buttons wired
// to the level record and the level controller's lines.
#pragma once

namespace tovi {

class MyDebugger;

// Made enabled when `enabled`; otherwise it removes itself on its first frame.
MyDebugger& AddDebugOverlay(bool enabled);

} // namespace tovi
