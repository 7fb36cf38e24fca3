#pragma once

#include "settings/CommandLists.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

// The character types the tests name, as their indices in the Character Type list, found by the
// entry itself so that they follow the list.
namespace CharTypes {

consteval std::int32_t indexOf(std::string_view entry)
{
    const auto& list = CommandLists::kCharacterTypes;
    const auto* found = std::find(list.begin(), list.end(), entry);
    if (found == list.end())
        throw "no such entry in the Character Type list";
    return static_cast<std::int32_t>(found - list.begin());
}

inline constexpr std::int32_t kUsa = indexOf("USA/EUROPE(Default)");
inline constexpr std::int32_t kGermanyPc858 = indexOf("Germany(PC858)");
inline constexpr std::int32_t kUk = indexOf("U.K");
inline constexpr std::int32_t kJapan = indexOf("Japan");
inline constexpr std::int32_t kRussiaPc866 = indexOf("Russia(PC866)");
inline constexpr std::int32_t kArabic = indexOf("Arabic");
inline constexpr std::int32_t kGermanyWpc1252 = indexOf("Germany(WPC1252)");
inline constexpr std::int32_t kRussiaWpc1251 = indexOf("Russia(WPC1251)");
inline constexpr std::int32_t kHebrewWpc1255 = indexOf("Hebrew(WPC1255)");

} // namespace CharTypes
