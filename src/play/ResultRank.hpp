// The rank badge of a result: all Perfect (or a full score) first, then a full combo, then the
// score grades. A full combo outranks every score grade.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace tovi {

enum class Rank : int32_t { tovi, fc, v, s, a, b, c, f };

constexpr std::array<Rank, 8> kRanks{Rank::tovi, Rank::fc, Rank::v, Rank::s,
                                     Rank::a,    Rank::b,  Rank::c, Rank::f};

// The grade of a score alone: a full score, then the score grades (a full combo cannot be told
// from a score, so a stored best shows its score grade).
constexpr Rank RankOfScore(int32_t score) {
    if (score == 1000000) {
        return Rank::tovi;
    }
    constexpr std::pair<int32_t, Rank> kGrades[] = {
        {960000, Rank::v}, {920000, Rank::s}, {880000, Rank::a}, {820000, Rank::b}, {700000, Rank::c}};
    for (const auto& [least, rank] : kGrades) {
        if (score >= least) {
            return rank;
        }
    }
    return Rank::f;
}

// noteCount: the notes judged in the play; newScore: the final score, 0 ... 1,000,000.
constexpr Rank RankOf(int32_t noteCount, int32_t perfect, int32_t good, int32_t newScore) {
    if (noteCount == perfect || newScore == 1000000) {
        return Rank::tovi;
    }
    if (noteCount == perfect + good) {
        return Rank::fc;
    }
    return RankOfScore(newScore);
}

// The rank of a play: none when it judged no note, for a play with nothing to judge earns nothing.
constexpr std::optional<Rank> PlayRank(int32_t judged, int32_t perfect, int32_t good, int32_t newScore) {
    if (judged <= 0) {
        return std::nullopt;
    }
    return RankOf(judged, perfect, good, newScore);
}

// "tovi", "fc", "v", "s", "a", "b", "c" or "f".
constexpr std::string_view RankName(Rank rank) {
    constexpr std::string_view kNames[] = {"tovi", "fc", "v", "s", "a", "b", "c", "f"};
    return kNames[static_cast<size_t>(rank)];
}

// The rank's name, or "none" for a play that judged no note.
constexpr std::string_view RankName(std::optional<Rank> rank) {
    return rank ? RankName(*rank) : std::string_view("none");
}

} // namespace tovi
