// SDL events to the engine's input: fingers and the left mouse button become touches, keys
// become held keys, typed text becomes the frame's text, and window events become notices. Kept
// apart from the window so that tests can feed it synthetic events.
//
// Touches are listed in the order their contacts went down (later ones move up when an earlier
// one ends), which is the order the platform lists its fingers; the mouse is one more contact.
// Each contact gets the lowest finger id that is free when it goes down, so the mouse alone is
// touch 0 with id 0. A contact that goes down and up between two frames still shows as Began in
// one frame and Ended in the next; a key pressed and released between two frames is held for one
// frame. Losing focus cancels every contact and lets go of every key, because their releases
// would go to another window.
//
// Besides, every contact's down, move and up, every key's down (repeats marked) and up, and every
// piece of typed text is kept as an event, in order, with SDL's timestamp for it (the event clock
// is SDL's tick count in seconds), so that nothing between two frames is lost.
#pragma once

#include "engine/Application.hpp"
#include "engine/Input.hpp"

#include <SDL.h>
#include <array>
#include <bitset>
#include <string>
#include <vector>

namespace tovi {

// The engine's key for an SDL key, KeyCode::None for keys the engine does not name.
KeyCode KeyFromSdl(SDL_Keycode key);

class SdlInput {
public:
    SdlInput();

    // The window's size in points and its drawable size in pixels (they differ on high-density
    // displays); mouse positions are in points, touches in pixels with the origin bottom left.
    void SetSizes(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);

    void Handle(const SDL_Event& event);

    // Everything since the last call: this frame's touches, keys, text and events into input,
    // notices appended; `ticksNow` is SDL's tick count now (the frame's event time). input is
    // expected cleared.
    void TakeFrame(InputFrame& input, std::vector<AppNotice>& notices, Uint32 ticksNow = SDL_GetTicks());

    // Requests seen since the last call; reading clears them.
    bool TakeFullscreenToggle();
    bool TakeSizeChanged();
    bool TakeTexturesLost();

    int activeContacts() const { return contactCount_; }

private:
    enum class Source { Mouse, Finger };
    struct Contact {
        Source source{Source::Mouse};
        SDL_TouchID touch{0};
        SDL_FingerID finger{0};
        int id{0};
        Vector2 position;
        Vector2 reported;
        bool fresh{true};
        bool released{false};
        bool canceled{false};
    };

    void Press(Source source, SDL_TouchID touch, SDL_FingerID finger, Vector2 position);
    void Move(Source source, SDL_TouchID touch, SDL_FingerID finger, Vector2 position);
    void Release(Source source, SDL_TouchID touch, SDL_FingerID finger, Vector2 position);
    bool IdTaken(int id) const;
    Contact* Find(Source source, SDL_TouchID touch, SDL_FingerID finger);
    Vector2 FromMouse(int x, int y) const;
    Vector2 FromFinger(float x, float y) const;
    void LoseFocus();
    void AddEvent(InputEvent event);
    void AddTouchEvent(const Contact& contact, TouchPhase phase);
    void AddKeyEvent(KeyCode key, TouchPhase phase, bool repeat = false);
    void HandleWindow(const SDL_WindowEvent& window);

    std::array<Contact, InputFrame::kMaxTouches> contacts_{};
    int contactCount_{0};
    std::bitset<InputFrame::kKeyCount> held_;
    // Pressed since the last frame, so a press and release in between still shows once.
    std::bitset<InputFrame::kKeyCount> pressed_;
    std::string text_;
    std::vector<InputEvent> events_;
    // The timestamp of the SDL event being handled, in seconds.
    double eventTime_{0};
    Vector2 scroll_;
    std::vector<std::string> dropped_;
    std::vector<AppNotice> notices_;
    bool minimized_{false};
    bool fullscreenToggle_{false};
    bool sizeChanged_{false};
    bool texturesLost_{false};
    int windowWidth_{1};
    int windowHeight_{1};
    int pixelWidth_{1};
    int pixelHeight_{1};
};

} // namespace tovi
