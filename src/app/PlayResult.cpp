/*
 * Gathers a finished play into one flat PlayResult and writes that as JSON or as readable text.
 * CollectPlayResult copies the outcome and request and looks up the stored best; the two
 * formatters only read the struct. The reasons for a score not stored or a play not kept stay
 * empty here: PlaySession::Result fills them in afterwards, before anything is formatted.
 */
#include "app/PlayResult.hpp"

#include "chart/JsonWriter.hpp"
#include "gameplay/HitOffsets.hpp"
#include "gameplay/Scoring.hpp"
#include "play/LevelInfo.hpp"
#include "play/PlayOutcome.hpp"
#include "play/PracticeLabel.hpp"
#include "play/ResultRank.hpp"
#include "play/ScoreManager.hpp"

#include <cmath>

namespace tovi {

PlayResult CollectPlayResult(const FinishedPlay& play) {
    const PlayOutcome& o = play.outcome;
    const PlayRequest& request = play.request;
    PlayResult r;
    r.score = o.FinalScore();
    r.perfect = o.counts.perfect;
    r.good = o.counts.good;
    r.bad = o.counts.bad;
    r.miss = o.counts.miss;
    r.early = o.goodEarly;
    r.late = o.goodLate;
    r.maxCombo = o.maxCombo;
    r.accuracy = Accuracy(o.counts);
    r.notes = o.judged();
    r.autoPlay = request.autoPlay;
    r.hyper = o.hyper;
    // Autoplay overrides the keyboard setting. The flag also picks which stored best is looked up
    // below, so it has to be settled before that.
    r.keyboard = request.keyboard && !request.autoPlay;
    r.rank = RankName(o.rank());
    r.practice = request.practice;
    // A request may carry no level; the hash then stays empty.
    if (request.level) {
        r.chartMd5 = request.level->levelMd5;
    }
    r.hitOffsetsMs = o.hitOffsetsMs;
    const HitErrorSummary timing = SummarizeHitErrors(r.hitOffsetsMs);
    r.hitErrorMeanMs = timing.meanMs;
    r.hitErrorSdMs = timing.sdMs;
    // The lookup needs the hash, note count and keyboard flag set above. A best that cannot be
    // read is reported as 0, so the play's own result is not lost with it.
    try {
        r.best = ScoreManager::GetLevelScore(r.chartMd5, r.notes, InputOf(r.keyboard));
    } catch (const Error&) {
        r.best = 0;
    }
    return r;
}

std::string FormatPlayResultJson(const PlayResult& r) {
    JsonWriter out;
    out.BeginObject();
    // The table fixes the order of these keys in the output and widens the 32-bit counts to one
    // type.
    const std::pair<const char*, int64_t> counts[] = {
        {"score", r.score}, {"perfect", r.perfect}, {"good", r.good}, {"bad", r.bad},
        {"miss", r.miss},   {"early", r.early},     {"late", r.late}, {"maxCombo", r.maxCombo},
    };
    for (const auto& [key, value] : counts) {
        out.Key(key);
        out.Int(value);
    }
    out.Key("accuracy");
    // JSON has no way to write NaN or infinity, so such an accuracy becomes null.
    if (std::isfinite(r.accuracy)) {
        out.Number(static_cast<double>(r.accuracy));
    } else {
        out.Null();
    }
    out.Key("rank");
    out.String(r.rank);
    out.Key("notes");
    out.Int(r.notes);
    out.Key("auto");
    out.Bool(r.autoPlay);
    out.Key("hyper");
    out.Bool(r.hyper);
    out.Key("keyboard");
    out.Bool(r.keyboard);
    out.Key("best");
    out.Int(r.best);
    // This key and the next appear only when there is a reason to give, so a reader must accept
    // their absence.
    if (!r.bestNotStored.empty()) {
        out.Key("bestNotStored");
        out.String(r.bestNotStored);
    }
    if (!r.playNotKept.empty()) {
        out.Key("playNotKept");
        out.String(r.playNotKept);
    }
    out.Key("chartMd5");
    out.String(r.chartMd5);
    // Without hits there is no mean or spread to tell.
    out.Key("hitErrorMeanMs");
    // The struct holds 0 when there were no hits, which would read as perfect timing; null keeps
    // the two cases apart.
    r.hitOffsetsMs.empty() ? out.Null() : out.Number(r.hitErrorMeanMs);
    out.Key("hitErrorSdMs");
    r.hitOffsetsMs.empty() ? out.Null() : out.Number(r.hitErrorSdMs);
    out.Key("hitOffsetsMs");
    out.BeginArray();
    for (const float ms : r.hitOffsetsMs) {
        out.Number(static_cast<double>(ms));
    }
    out.EndArray();
    // The whole object is left out for a play that was not a practice.
    if (r.practice) {
        out.Key("practice");
        out.BeginObject();
        out.Key("from");
        out.Number(r.practice->from);
        out.Key("to");
        // An unset end is written as null, so the key is present in every practice object.
        if (r.practice->to) {
            out.Number(*r.practice->to);
        } else {
            out.Null();
        }
        out.Key("speed");
        out.Number(r.practice->speed);
        out.Key("loops");
        out.Int(r.practice->loops);
        out.EndObject();
    }
    out.EndObject();
    return out.Take();
}

std::string FormatPlayResultText(const PlayResult& r) {
    std::string text;
    text += "Score: " + FormatScore(r.score) + "\n";
    text += "Accuracy: " + FormatAccuracy(r.accuracy) + "\n";
    // Early and late are a split of the Good hits alone, hence their place in brackets after that
    // count. Perfect and Bad hits have no such split here.
    text += "Perfect " + std::to_string(r.perfect) + ", Good " + std::to_string(r.good) + " (early " +
            std::to_string(r.early) + ", late " + std::to_string(r.late) + "), Bad " + std::to_string(r.bad) +
            ", Miss " + std::to_string(r.miss) + "\n";
    text += "Max combo: " + std::to_string(r.maxCombo) + "\n";
    text += "Rank: " + r.rank + "\n";
    // Both branches end the line: either the bare score, or the score followed by the reason in
    // brackets.
    text +=
        "Best: " + FormatScore(r.best) +
        (r.bestNotStored.empty() ? "\n" : " (this play's score was not stored: " + r.bestNotStored + ")\n");
    if (!r.playNotKept.empty()) {
        text += "History: this play was not kept: " + r.playNotKept + "\n";
    }
    // The mode lines are independent of each other, but KEYBOARD cannot follow AUTOPLAY for a
    // collected result, since autoplay clears that flag.
    if (r.autoPlay) {
        text += "AUTOPLAY\n";
    }
    if (r.hyper) {
        text += "HYPER MODE\n";
    }
    if (r.keyboard) {
        text += "KEYBOARD\n";
    }
    if (r.practice) {
        // The label's language is fixed to English to match the rest of this text, whatever
        // language the game's screens use.
        text += PracticeLabel(*r.practice, UiLanguage::English) + "\n";
    }
    return text;
}

} // namespace tovi
