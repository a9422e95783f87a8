/*
 * Shows where a preview stands: a bar with playhead, looped section and note density, the time and
 * speed around it, and a notice when a reading went wrong. BuildPreviewView makes the objects and
 * gives the view references to them; Start cuts up the language texts that Update fills in on
 * later frames. Update polls the level and the preview control and compares them with what it last
 * showed, so that texts and density bars are redone only on a change. Places along the bar are
 * fractions of BarLength written into anchors, which makes them independent of the screen's width.
 */
#include "app/PreviewView.hpp"

#include "app/SceneParts.hpp"
#include "app/Style.hpp"
#include "chart/NoteDensity.hpp"
#include "engine/NumberFormat.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Time.hpp"
#include "play/LevelController.hpp"
#include "play/PreviewControl.hpp"
#include "util/LanguageDictionary.hpp"

#include <algorithm>
#include <cstdio>

namespace tovi {
namespace {

using namespace scenes;

constexpr float kBarHeight = 56;
constexpr float kBarBottom = 100;
// How long the word that a save was read stays, seconds.
constexpr float kReadShown = 1.5f;

// Cuts a text at its "{}" marks, n marks giving n + 1 pieces: "{} / {}" becomes "", " / " and "".
// Done once, so that the frames need not search the text again.
std::vector<std::string> Pieces(const std::string& text) {
    std::vector<std::string> pieces;
    size_t from = 0;
    for (size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", from)) {
        pieces.push_back(text.substr(from, at - from));
        from = at + 2;
    }
    pieces.push_back(text.substr(from));
    return pieces;
}

// The pieces with the values between them, into `out` (whose room is kept from frame to frame).
void Fill(std::string& out, const std::vector<std::string>& pieces,
          std::initializer_list<const char*> values) {
    out.clear();
    auto value = values.begin();
    for (size_t i = 0; i < pieces.size(); ++i) {
        out += pieces[i];
        // A value goes between two pieces and never after the last. Values beyond the marks are
        // dropped, and a mark without a value stays blank.
        if (i + 1 < pieces.size() && value != values.end()) {
            out += *value++;
        }
    }
}

// Leaves an equal text untouched and takes null, so callers pass whatever their reference gives.
void SetIfChanged(ui::Text* text, const std::string& value) {
    if (text != nullptr && text->text != value) {
        text->text.assign(value);
    }
}

// The game time the bar spans: the song's, or the chart's notes' while the song is not known.
double BarLength(const Play& play) {
    if (play.musicLength() > 0) {
        return play.musicLength();
    }
    double last = 0;
    for (const JudgeLineSet& line : play.chart().judgeLineList) {
        for (const std::vector<NoteData>* side : {&line.notesAbove, &line.notesBelow}) {
            for (const NoteData& note : *side) {
                // A hold counts up to its end, so a long early hold may outlast the last note to
                // begin.
                last = std::max(last, note.time + note.holdTime);
            }
        }
    }
    // The extra second keeps the length above 0 for a chart without notes, as Update divides by
    // it. A last hold from 30 lasting 2 gives a bar of 33.
    return last + 1;
}

// Moves the horizontal anchors and keeps the vertical ones as the layout set them.
void SpanX(ui::RectTransform& rect, float from, float to) {
    rect.anchorMin = {from, rect.anchorMin.y};
    rect.anchorMax = {to, rect.anchorMax.y};
}

} // namespace

void PreviewView::Start() {
    timePieces_ = Pieces(Tr("PREVIEW_TIME"));
    speedPieces_ = Pieces(Tr("PREVIEW_SPEED"));
    paused_ = Tr("PAUSED");
    // Room for the time and speed lines, which are put together here again and again without a new
    // allocation while they fit.
    scratch_.reserve(128);
}

void PreviewView::Update() {
    const LevelController* controller = level.get();
    const PreviewControl* control = preview.get();
    if (controller == nullptr || control == nullptr || controller->failed()) {
        return;
    }
    const Play& play = controller->play();
    const double length = BarLength(play);
    // A chart read anew is told by its address. The length is compared as well, because it changes
    // when the song's length becomes known after the bars were first drawn.
    if (&play.chart() != densityOf_ || length != densityLength_) {
        ShowDensity(play.chart(), length);
    }
    const double now = play.state().nowTime;
    // Time to a fraction of the bar: 60 of 240 gives 0.25. Times before the start or past the end
    // are held at the bar's edges.
    const auto place = [length](double t) { return static_cast<float>(std::clamp(t / length, 0.0, 1.0)); };
    if (ui::RectTransform* rect = head.get()) {
        // With both anchors at one place the playhead keeps the width it was built with.
        SpanX(*rect, place(now), place(now));
    }
    if (ui::RectTransform* rect = loop.get()) {
        const bool shown = control->loopStart().has_value();
        rect->object().SetActive(shown);
        if (shown) {
            const double start = *control->loopStart();
            // With no end marked yet the section reaches to the playhead, but never back past its
            // start when the play stands before it.
            SpanX(*rect, place(start), place(control->loopEnd().value_or(std::max(now, start))));
        }
    }

    char nowText[32];
    char lengthText[32];
    std::snprintf(nowText, sizeof nowText, "%.2f", now);
    // The length is written 0.1 s shorter than the bar spans, and not below 0: a bar of 120.1
    // reads 120.00.
    std::snprintf(lengthText, sizeof lengthText, "%.2f", std::max(0.0, length - 0.1));
    Fill(scratch_, timePieces_, {nowText, lengthText});
    SetIfChanged(time.get(), scratch_);
    // A level still waiting to start is not called paused, even if its state says so.
    const bool paused = play.state().IsPause() && play.phase() != PlayPhase::Waiting;
    SetIfChanged(state.get(), paused ? paused_ : std::string());
    if (control->speed() != shownSpeed_) {
        shownSpeed_ = control->speed();
        char speedText[16];
        std::snprintf(speedText, sizeof speedText, "%.2f", shownSpeed_);
        Fill(scratch_, speedPieces_, {speedText});
        SetIfChanged(speed.get(), scratch_);
    }
    // Put together only when a mark changes: the text is the same from frame to frame.
    const std::pair marks{control->loopStart(), control->loopEnd()};
    ui::Text* text = loopText.get();
    // loopShown_ lets the first pass through whatever the marks are; after that equal marks skip
    // the formatting. An end without a start gives no text.
    if (text != nullptr && (!loopShown_ || marks != shownMarks_)) {
        const auto& [start, end] = marks;
        std::string shown;
        if (start && end) {
            shown = TrFormat("PREVIEW_LOOP", {FormatFixed(*start, 2), FormatFixed(*end, 2)});
        } else if (start) {
            shown = TrFormat("PREVIEW_LOOP_FROM", {FormatFixed(*start, 2)});
        }
        SetIfChanged(text, shown);
        shownMarks_ = marks;
        loopShown_ = true;
    }

    if (control->readings() != readingsShown_) {
        // Has to look at the old count before it is replaced below. A count under 0 stands for
        // none shown yet, so the first one is taken over without announcing a save. A reading with
        // a problem gets the notice instead of the word.
        if (readingsShown_ >= 0 && !control->problem()) {
            readFor_ = kReadShown;
        }
        readingsShown_ = control->readings();
        ShowNotice();
    }
    if (ui::Text* word = read.get()) {
        // Unscaled time, so that the word fades at the same pace whatever the game's time scale.
        readFor_ = std::max(0.0f, readFor_ - Time::unscaledDeltaTime());
        // Fully opaque until 0.4 s are left, then fading in step with the time: 0.2 s left gives
        // an alpha of 0.5. At 0 the object is switched off.
        word->color.a = std::min(1.0f, readFor_ / 0.4f);
        word->object().SetActive(readFor_ > 0);
    }
}

void PreviewView::ShowDensity(const Chart& chart, double length) {
    // Noted together with the length before the bars are set, so the next frame finds them
    // current.
    densityOf_ = &chart;
    densityLength_ = length;
    const std::vector<float> shares = NoteDensity(chart, length, bins.size());
    for (size_t i = 0; i < bins.size() && i < shares.size(); ++i) {
        if (ui::RectTransform* bar = bins[i].get()) {
            const float share = shares[i];
            // A bin with any notes gets at least 3, so that it can be seen, and an empty one
            // nothing. A share of 1 gives 3 + 42 = 45, which with the bars' offset of 6 stays
            // inside the height of 56.
            bar->sizeDelta = {bar->sizeDelta.x, share > 0 ? 3 + (kBarHeight - 14) * share : 0};
        }
    }
}

void PreviewView::ShowNotice() {
    // Picks one message by weight: a problem hides warnings, and warnings hide that the level is
    // not watched. With none of these the title stays empty, which is what hides the panel at the
    // end.
    const PreviewControl& control = *preview;
    std::string title;
    std::string text;
    if (const std::optional<ReadProblem>& problem = control.problem()) {
        title = Tr("PREVIEW_NOT_READ");
        text = DescribeReadProblem(*problem);
    } else if (!control.warnings().empty()) {
        title = Tr("PREVIEW_WARNINGS");
        // The first few; the log has them all.
        const size_t shown = std::min<size_t>(control.warnings().size(), 4);
        for (size_t i = 0; i < shown; ++i) {
            text += (i == 0 ? "" : "\n") + DescribeReadProblem(control.warnings()[i]);
        }
    } else if (!control.watching()) {
        title = Tr("PREVIEW_NOT_WATCHED");
    }
    SetIfChanged(noticeTitle.get(), title);
    SetIfChanged(noticeText.get(), text);
    if (SceneObject* panel = notice.get()) {
        panel->SetActive(!title.empty());
    }
}

void BuildPreviewView(SceneObject& hud, LevelController& level, PreviewControl& preview) {
    auto& view = hud.AddComponent<PreviewView>();
    view.level = Ref<LevelController>(level);
    view.preview = Ref<PreviewControl>(preview);

    SceneObject& bar = SceneObject::Create("PreviewBar", &hud);
    auto& barRect = bar.AddComponent<ui::RectTransform>();
    barRect.anchorMin = {0, 0};
    barRect.anchorMax = {1, 0};
    barRect.pivot = {0.5f, 0};
    // The anchors span the parent's width, so a negative size is an inset: one margin free on
    // either side.
    barRect.sizeDelta = {-2 * style::kMargin, kBarHeight};
    barRect.SetAnchoredPosition({0, kBarBottom});
    ui::Image& track = AddImage(bar, "Track", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {},
                                pictures::RoundedBox(style::kRadiusSmall), {0.02f, 0.02f, 0.06f, 0.55f});
    track.type = ui::ImageType::Sliced;
    track.object().GetComponent<ui::RectTransform>()->StretchToParent();

    ui::Image& section = AddImage(bar, "Loop", {0, 0}, {0.5f, 0.5f}, {}, {}, pictures::WhiteSquare(),
                                  {style::kGold.r, style::kGold.g, style::kGold.b, 0.3f});
    auto& sectionRect = *section.object().GetComponent<ui::RectTransform>();
    sectionRect.anchorMin = {0, 0};
    sectionRect.anchorMax = {0, 1};
    // No size beyond the anchors: the section is exactly as wide as the stretch SpanX gives it,
    // and as high as the bar.
    sectionRect.sizeDelta = {0, 0};
    // Stays off until Update finds a loop start.
    section.object().SetActive(false);
    view.loop = Ref<ui::RectTransform>(sectionRect);

    view.bins.reserve(PreviewView::kBins);
    for (size_t i = 0; i < PreviewView::kBins; ++i) {
        ui::Image& bin =
            AddImage(bar, "Density", {0, 0}, {0.5f, 0}, {}, {0, 6}, pictures::WhiteSquare(), {1, 1, 1, 0.4f});
        auto& rect = *bin.object().GetComponent<ui::RectTransform>();
        const float n = static_cast<float>(PreviewView::kBins);
        // Bin i covers the fractions i/n to (i + 1)/n, in the order of the shares that ShowDensity
        // copies in by index.
        rect.anchorMin = {static_cast<float>(i) / n, 0};
        rect.anchorMax = {static_cast<float>(i + 1) / n, 0};
        // 2 narrower than its stretch, which leaves a gap between neighbours. The height is 0
        // until ShowDensity sets it; that keeps this width.
        rect.sizeDelta = {-2, 0};
        view.bins.push_back(Ref<ui::RectTransform>(rect));
    }

    // 72 high against the bar's 56, so the playhead stands out by 8 above and below.
    ui::Image& playhead =
        AddImage(bar, "Head", {0, 0.5f}, {0.5f, 0.5f}, {4, kBarHeight + 16}, {}, pictures::WhiteSquare());
    view.head = Ref<ui::RectTransform>(*playhead.object().GetComponent<ui::RectTransform>());

    // The lower row of labels begins at 100 + 56 + 10 = 166, and the loop and read texts stand 36
    // above it, at 202.
    constexpr float kLabels = kBarBottom + kBarHeight + 10;
    view.time = Ref<ui::Text>(AddText(hud, "PreviewTime", {0, 0}, {0, 0}, {600, 40},
                                      {style::kMargin, kLabels}, style::kTypeSmall, TextAnchor::LowerLeft));
    ui::Text& paused = AddText(hud, "PreviewState", {0.5f, 0}, {0.5f, 0}, {600, 40}, {0, kLabels},
                               style::kTypeSmall, TextAnchor::LowerCenter);
    paused.color = style::kGold;
    view.state = Ref<ui::Text>(paused);
    view.speed =
        Ref<ui::Text>(AddText(hud, "PreviewSpeed", {1, 0}, {1, 0}, {600, 40}, {-style::kMargin, kLabels},
                              style::kTypeSmall, TextAnchor::LowerRight));
    ui::Text& loopLabel = AddText(hud, "PreviewLoop", {1, 0}, {1, 0}, {600, 40},
                                  {-style::kMargin, kLabels + 36}, style::kTypeSmall, TextAnchor::LowerRight);
    loopLabel.color = style::kGold;
    view.loopText = Ref<ui::Text>(loopLabel);
    ui::Text& read = AddText(hud, "PreviewRead", {0.5f, 0}, {0.5f, 0}, {600, 40}, {0, kLabels + 36},
                             style::kTypeSmall, TextAnchor::LowerCenter, Tr("PREVIEW_READ"));
    read.color = style::kSky;
    // Its text never changes; Update shows it for a moment by switching the object and its alpha.
    read.object().SetActive(false);
    view.read = Ref<ui::Text>(read);

    ui::Text& keys = AddText(hud, "PreviewKeys", {0, 1}, {0, 1}, {900, 80}, {style::kMargin, -28},
                             style::kTypeCaption, TextAnchor::UpperLeft, Tr("PREVIEW_KEYS"));
    keys.color = style::kTextDim;

    // Under the combo, over the play: what cannot wait to be seen.
    SceneObject& notice = SceneObject::Create("PreviewNotice", &hud);
    Place(notice, {0.5f, 1}, {0.5f, 1}, {1640, 220}, {0, -230});
    ui::Image& panel = AddImage(notice, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {},
                                pictures::RoundedBox(style::kRadius), {0.16f, 0.03f, 0.04f, 0.82f});
    panel.type = ui::ImageType::Sliced;
    panel.object().GetComponent<ui::RectTransform>()->StretchToParent();
    ui::Text& title = AddText(notice, "Title", {0, 1}, {0, 1}, {1560, 44}, {40, -22}, style::kTypeBody,
                              TextAnchor::UpperLeft);
    title.color = style::kDanger;
    ui::Text& text = AddText(notice, "Text", {0, 1}, {0, 1}, {1560, 140}, {40, -74}, style::kTypeSmall,
                             TextAnchor::UpperLeft);
    // Hidden until ShowNotice has a title for it, so a level that reads without trouble shows no
    // empty panel.
    notice.SetActive(false);
    view.notice = Ref<SceneObject>(notice);
    view.noticeTitle = Ref<ui::Text>(title);
    view.noticeText = Ref<ui::Text>(text);
}

} // namespace tovi
