/*
 * Gathers SDL's events as they come and hands them over a frame at a time. Handle sorts each event
 * into the contacts, the key sets, the text, the event list or a one-shot flag; TakeFrame turns
 * the contacts into touches, copies the rest out and empties what it copied. Contacts and held
 * keys live on between frames, and an ended contact leaves the list only when TakeFrame has passed
 * it. Positions are turned into pixels when their event is handled, so SetSizes has to come before
 * the events that rely on it.
 */
#include "engine/sdl/SdlInput.hpp"

#include <algorithm>
#include <utility>

namespace tovi {

// The three ranges are mapped by offset, so KeyCode must keep its letters, digits and function
// keys in unbroken runs in SDL's order: SDLK_c is 2 past SDLK_a and gives A + 2.
KeyCode KeyFromSdl(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    }
    switch (key) {
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_RETURN:
    // Both Enter keys give Return, so the rest of the input cannot tell them apart.
    case SDLK_KP_ENTER:
        return KeyCode::Return;
    case SDLK_ESCAPE:
        return KeyCode::Escape;
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_DELETE:
        return KeyCode::Delete;
    case SDLK_HOME:
        return KeyCode::Home;
    case SDLK_END:
        return KeyCode::End;
    case SDLK_LEFTBRACKET:
        return KeyCode::LeftBracket;
    case SDLK_RIGHTBRACKET:
        return KeyCode::RightBracket;
    case SDLK_COMMA:
        return KeyCode::Comma;
    case SDLK_PERIOD:
        return KeyCode::Period;
    case SDLK_LEFT:
        return KeyCode::LeftArrow;
    case SDLK_RIGHT:
        return KeyCode::RightArrow;
    case SDLK_UP:
        return KeyCode::UpArrow;
    case SDLK_DOWN:
        return KeyCode::DownArrow;
    case SDLK_LSHIFT:
        return KeyCode::LeftShift;
    case SDLK_RSHIFT:
        return KeyCode::RightShift;
    case SDLK_LCTRL:
        return KeyCode::LeftControl;
    case SDLK_RCTRL:
        return KeyCode::RightControl;
    case SDLK_LALT:
        return KeyCode::LeftAlt;
    case SDLK_RALT:
        return KeyCode::RightAlt;
    default:
        return KeyCode::None;
    }
}

SdlInput::SdlInput() {
    // TakeFrame clears these rather than replacing them, so the room reserved here serves later
    // frames too.
    notices_.reserve(16);
    text_.reserve(64);
    events_.reserve(256);
}

void SdlInput::AddEvent(InputEvent event) {
    // Handle sets eventTime_ before anything else, so all the events that one SDL event causes,
    // such as the cancels and key releases of a lost focus, carry the same time.
    event.time = eventTime_;
    events_.push_back(event);
}

void SdlInput::AddTouchEvent(const Contact& contact, TouchPhase phase) {
    InputEvent event;
    event.kind = InputEvent::Kind::Touch;
    event.phase = phase;
    event.fingerId = contact.id;
    event.position = contact.position;
    AddEvent(event);
}

void SdlInput::AddKeyEvent(KeyCode key, TouchPhase phase, bool repeat) {
    InputEvent event;
    event.kind = InputEvent::Kind::Key;
    event.phase = phase;
    event.key = key;
    event.repeat = repeat;
    AddEvent(event);
}

void SdlInput::SetSizes(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
    // FromMouse divides by the window's size, so a size of 0 is raised to 1.
    windowWidth_ = std::max(windowWidth, 1);
    windowHeight_ = std::max(windowHeight, 1);
    pixelWidth_ = std::max(pixelWidth, 1);
    pixelHeight_ = std::max(pixelHeight, 1);
}

// Scales points to pixels, then flips y, which SDL counts from the top. In a 1280 x 720 window
// with 2560 x 1440 pixels, the mouse at (100, 50) gives (200, 1440 - 100) = (200, 1340).
Vector2 SdlInput::FromMouse(int x, int y) const {
    const float sx = static_cast<float>(pixelWidth_) / static_cast<float>(windowWidth_);
    const float sy = static_cast<float>(pixelHeight_) / static_cast<float>(windowHeight_);
    return {static_cast<float>(x) * sx, static_cast<float>(pixelHeight_) - static_cast<float>(y) * sy};
}

// SDL gives finger positions as fractions of the window from the top left, so the window's size in
// points is not needed: (0.25, 0.25) on 2560 x 1440 pixels gives (640, 1080).
Vector2 SdlInput::FromFinger(float x, float y) const {
    return {x * static_cast<float>(pixelWidth_), (1.0f - y) * static_cast<float>(pixelHeight_)};
}

SdlInput::Contact* SdlInput::Find(Source source, SDL_TouchID touch, SDL_FingerID finger) {
    for (int i = 0; i < contactCount_; ++i) {
        Contact& c = contacts_[static_cast<size_t>(i)];
        // A contact that has ended but still waits for TakeFrame is passed over, so the same
        // finger going down again gets a contact of its own and the old one keeps its end.
        if (c.released || c.canceled || c.source != source) {
            continue;
        }
        if (source == Source::Mouse || (c.touch == touch && c.finger == finger)) {
            return &c;
        }
    }
    return nullptr;
}

// Contacts that have ended count too while they are in the list, so two touches of one frame
// cannot share an id.
bool SdlInput::IdTaken(int id) const {
    for (int i = 0; i < contactCount_; ++i) {
        if (contacts_[static_cast<size_t>(i)].id == id) {
            return true;
        }
    }
    return false;
}

void SdlInput::Press(Source source, SDL_TouchID touch, SDL_FingerID finger, Vector2 position) {
    // A second down without an up between is taken as a move, which keeps one contact for each
    // finger and one for the mouse.
    if (Contact* existing = Find(source, touch, finger)) {
        existing->position = position;
        AddTouchEvent(*existing, TouchPhase::Moved);
        return;
    }
    // With the list full the press is dropped whole; its later moves and release find no contact
    // and do nothing.
    if (contactCount_ >= InputFrame::kMaxTouches) {
        return;
    }
    int id = 0;
    // With ids 0 and 2 taken this stops at 1. Fewer than kMaxTouches contacts are in the list
    // here, so the id found is below kMaxTouches.
    while (IdTaken(id)) {
        ++id;
    }
    Contact& c = contacts_[static_cast<size_t>(contactCount_++)];
    // The slot may still hold a contact that TakeFrame dropped; resetting it brings back fresh and
    // clears the released and canceled marks.
    c = Contact{};
    c.source = source;
    c.touch = touch;
    c.finger = finger;
    c.id = id;
    c.position = position;
    c.reported = position;
    AddTouchEvent(c, TouchPhase::Began);
}

void SdlInput::Move(Source source, SDL_TouchID touch, SDL_FingerID finger, Vector2 position) {
    // A mouse that moves with no button down has no contact, so hovering leaves no trace.
    if (Contact* c = Find(source, touch, finger)) {
        if (c->position != position) {
            c->position = position;
            AddTouchEvent(*c, TouchPhase::Moved);
        }
    }
}

void SdlInput::Release(Source source, SDL_TouchID touch, SDL_FingerID finger, Vector2 position) {
    if (Contact* c = Find(source, touch, finger)) {
        c->position = position;
        // Only marked here: the contact stays in the list so that TakeFrame can still report its
        // end, and its last position goes out with the Ended event.
        c->released = true;
        AddTouchEvent(*c, TouchPhase::Ended);
    }
}

// May run twice for one loss, as when a window is minimised and loses focus: the second run finds
// no live contact and no held key, so nothing is sent twice. pressed_ is left alone, so a key
// pressed just before still shows for one frame.
void SdlInput::LoseFocus() {
    for (int i = 0; i < contactCount_; ++i) {
        Contact& c = contacts_[static_cast<size_t>(i)];
        if (!c.released && !c.canceled) {
            c.canceled = true;
            AddTouchEvent(c, TouchPhase::Canceled);
        }
    }
    for (size_t k = 0; k < held_.size(); ++k) {
        if (held_.test(k)) {
            AddKeyEvent(static_cast<KeyCode>(k), TouchPhase::Ended);
        }
    }
    held_.reset();
}

void SdlInput::HandleWindow(const SDL_WindowEvent& window) {
    switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        LoseFocus();
        notices_.push_back(AppNotice::FocusLost);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        notices_.push_back(AppNotice::FocusGained);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // The flag pairs each Paused with one Resumed: a window that is maximised without having
        // been minimised sends no Resumed.
        if (!minimized_) {
            minimized_ = true;
            LoseFocus();
            notices_.push_back(AppNotice::Paused);
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (minimized_) {
            minimized_ = false;
            notices_.push_back(AppNotice::Resumed);
        }
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        sizeChanged_ = true;
        break;
    default:
        break;
    }
}

void SdlInput::Handle(const SDL_Event& event) {
    // SDL's timestamps are in milliseconds: 1500 becomes 1.5.
    eventTime_ = static_cast<double>(event.common.timestamp) / 1000.0;
    switch (event.type) {
    case SDL_QUIT:
        notices_.push_back(AppNotice::Quit);
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        LoseFocus();
        notices_.push_back(AppNotice::Paused);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        notices_.push_back(AppNotice::Resumed);
        break;
    case SDL_WINDOWEVENT:
        HandleWindow(event.window);
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        texturesLost_ = true;
        break;
    case SDL_KEYDOWN: {
        const KeyCode key = KeyFromSdl(event.key.keysym.sym);
        if (event.key.repeat != 0) {
            // After LoseFocus a key still held down may go on repeating; as it is no longer in
            // held_, those repeats are dropped. Leaving here also keeps a held F11 from switching
            // fullscreen over and over.
            if (key != KeyCode::None && held_.test(static_cast<size_t>(key))) {
                AddKeyEvent(key, TouchPhase::Began, true);
            }
            break;
        }
        if (key == KeyCode::F11) {
            fullscreenToggle_ = true;
        }
        if (key != KeyCode::None) {
            held_.set(static_cast<size_t>(key));
            pressed_.set(static_cast<size_t>(key));
            AddKeyEvent(key, TouchPhase::Began);
        }
        break;
    }
    case SDL_KEYUP: {
        const KeyCode key = KeyFromSdl(event.key.keysym.sym);
        // A key that LoseFocus has let go of has had its Ended event, so its real release adds no
        // second one.
        if (key != KeyCode::None && held_.test(static_cast<size_t>(key))) {
            held_.reset(static_cast<size_t>(key));
            AddKeyEvent(key, TouchPhase::Ended);
        }
        break;
    }
    case SDL_TEXTINPUT: {
        InputEvent typed;
        typed.kind = InputEvent::Kind::Text;
        // The range counts bytes of text_, not characters: after "ab", a typed "é" takes two bytes
        // of UTF-8 and gets begin 2 and length 2.
        typed.textBegin = static_cast<uint32_t>(text_.size());
        text_.append(event.text.text);
        typed.textLength = static_cast<uint32_t>(text_.size()) - typed.textBegin;
        AddEvent(typed);
        break;
    }
    case SDL_MOUSEWHEEL: {
        // SDL reports flipped wheels with the sign turned, so this turns it back; the steps then
        // add up until the next frame.
        const float direction = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        scroll_.x += event.wheel.preciseX * direction;
        scroll_.y += event.wheel.preciseY * direction;
        break;
    }
    case SDL_DROPFILE:
        if (event.drop.file != nullptr) {
            dropped_.emplace_back(event.drop.file);
        }
        break;
    // Mouse events that SDL makes up from touches are left out: the fingers themselves count.
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
            Press(Source::Mouse, 0, 0, FromMouse(event.button.x, event.button.y));
        }
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID) {
            Move(Source::Mouse, 0, 0, FromMouse(event.motion.x, event.motion.y));
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
            Release(Source::Mouse, 0, 0, FromMouse(event.button.x, event.button.y));
        }
        break;
    // Likewise touches that SDL makes up from the mouse.
    case SDL_FINGERDOWN:
        if (event.tfinger.touchId != SDL_MOUSE_TOUCHID) {
            Press(Source::Finger, event.tfinger.touchId, event.tfinger.fingerId,
                  FromFinger(event.tfinger.x, event.tfinger.y));
        }
        break;
    case SDL_FINGERMOTION:
        if (event.tfinger.touchId != SDL_MOUSE_TOUCHID) {
            Move(Source::Finger, event.tfinger.touchId, event.tfinger.fingerId,
                 FromFinger(event.tfinger.x, event.tfinger.y));
        }
        break;
    case SDL_FINGERUP:
        if (event.tfinger.touchId != SDL_MOUSE_TOUCHID) {
            Release(Source::Finger, event.tfinger.touchId, event.tfinger.fingerId,
                    FromFinger(event.tfinger.x, event.tfinger.y));
        }
        break;
    default:
        break;
    }
}

void SdlInput::TakeFrame(InputFrame& input, std::vector<AppNotice>& notices, Uint32 ticksNow) {
    // Contacts that stay are moved down over those that ended, in order. kept is at most i, so no
    // contact is overwritten before it has been read: if the first of two ends, the second moves
    // to slot 0.
    int kept = 0;
    for (int i = 0; i < contactCount_; ++i) {
        Contact c = contacts_[static_cast<size_t>(i)];
        Touch touch;
        touch.fingerId = c.id;
        touch.position = c.position;
        bool keep = true;
        // A first report is Began even if the contact is already released. It is kept with that
        // mark, and the next frame reports Ended.
        if (c.fresh) {
            if (c.canceled) {
                // Went down and was cancelled before any frame saw it.
                continue;
            }
            touch.phase = TouchPhase::Began;
            c.fresh = false;
        } else {
            // The delta spans all moves since the last report: from (100, 100) to (130, 90) it is
            // (30, -10). A contact that moved away and came back counts as Stationary, though its
            // moves are among the events.
            touch.deltaPosition = c.position - c.reported;
            if (c.canceled) {
                touch.phase = TouchPhase::Canceled;
                keep = false;
            } else if (c.released) {
                touch.phase = TouchPhase::Ended;
                keep = false;
            } else {
                touch.phase = c.position == c.reported ? TouchPhase::Stationary : TouchPhase::Moved;
            }
        }
        c.reported = c.position;
        input.AddTouch(touch);
        if (keep) {
            contacts_[static_cast<size_t>(kept++)] = c;
        }
    }
    contactCount_ = kept;

    input.heldKeys = held_ | pressed_;
    pressed_.reset();
    // The text events' ranges count from the frame's text as it stood.
    const auto textBase = static_cast<uint32_t>(input.text.size());
    input.eventTime = static_cast<double>(ticksNow) / 1000.0;
    for (InputEvent event : events_) {
        // The base is taken before this frame's text is appended below: with 3 bytes there
        // already, a range that began at 2 begins at 5.
        event.textBegin += textBase;
        // Nothing that happened can lie after the frame that took it.
        event.time = std::min(event.time, input.eventTime);
        input.events.push_back(event);
    }
    events_.clear();
    input.text.append(text_);
    text_.clear();
    input.scroll = scroll_;
    scroll_ = {};
    // Swapping hands the paths over without copying them; whatever input held before comes back
    // and is cleared.
    input.droppedFiles.swap(dropped_);
    dropped_.clear();
    notices.insert(notices.end(), notices_.begin(), notices_.end());
    notices_.clear();
}

bool SdlInput::TakeFullscreenToggle() {
    // Reads and clears in one step; several requests between two reads count as one.
    return std::exchange(fullscreenToggle_, false);
}

bool SdlInput::TakeSizeChanged() {
    return std::exchange(sizeChanged_, false);
}

bool SdlInput::TakeTexturesLost() {
    return std::exchange(texturesLost_, false);
}

} // namespace tovi
