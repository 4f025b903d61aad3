// The module's enumerations. Their numbers are fixed (settings files may give them), and log
// lines and settings files name the values as written here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmoor {

// Which provider serves a format; Disable switches the format off.
enum class AdProvider : int32_t { Disable = 0, Dummy = 1, AdMob = 2 };
// Advertisement format, carried by every provider event.
enum class AdType : int32_t { Banner = 0, Interstitial = 1, RewardedVideo = 2 };
enum class BannerPosition : int32_t { Bottom = 0, Top = 1 };
// Whether the user must be offered privacy options.
enum class ConsentRequirementStatus : int32_t { Unknown = 0, NotRequired = 1, Required = 2 };
// The region the consent step pretends the device is in while testing.
enum class DebugGeography : int32_t { Disabled = 0, EEA = 1, NotEEA = 2 };
// Answer to a tracking-authorisation prompt; this platform has no such prompt.
enum class AuthorizationTrackingStatus : int32_t {
    NOT_DETERMINED = 0,
    RESTRICTED = 1,
    DENIED = 2,
    AUTHORIZED = 3
};

// Names of an enumeration's values, indexed by number (every enumeration here counts from 0).
template <class E>
struct EnumNames;

template <>
struct EnumNames<AdProvider> {
    static constexpr std::array<std::string_view, 3> names{"Disable", "Dummy", "AdMob"};
};
template <>
struct EnumNames<AdType> {
    static constexpr std::array<std::string_view, 3> names{"Banner", "Interstitial",
                                                           "RewardedVideo"};
};
template <>
struct EnumNames<BannerPosition> {
    static constexpr std::array<std::string_view, 2> names{"Bottom", "Top"};
};
template <>
struct EnumNames<ConsentRequirementStatus> {
    static constexpr std::array<std::string_view, 3> names{"Unknown", "NotRequired", "Required"};
};
template <>
struct EnumNames<DebugGeography> {
    static constexpr std::array<std::string_view, 3> names{"Disabled", "EEA", "NotEEA"};
};
template <>
struct EnumNames<AuthorizationTrackingStatus> {
    static constexpr std::array<std::string_view, 4> names{"NOT_DETERMINED", "RESTRICTED", "DENIED",
                                                           "AUTHORIZED"};
};

// The value's name; a number outside the enumeration is written as that number.
template <class E>
std::string EnumName(E value) {
    const auto number = static_cast<int64_t>(value);
    const auto& names = EnumNames<E>::names;
    if (number >= 0 && number < static_cast<int64_t>(names.size())) {
        return std::string(names[static_cast<size_t>(number)]);
    }
    return std::to_string(number);
}

template <class E>
std::optional<E> EnumFromNumber(int64_t number) {
    if (number < 0 || number >= static_cast<int64_t>(EnumNames<E>::names.size())) return {};
    return static_cast<E>(number);
}

template <class E>
std::optional<E> EnumFromName(std::string_view name) {
    const auto& names = EnumNames<E>::names;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<E>(i);
    }
    return {};
}

}  // namespace Quillmoor
