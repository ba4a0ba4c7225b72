#pragma once
// JSON numbers read with their range checked (a model's extras, the preference store), so a value
// written out of range or of the wrong kind is refused instead of converted (a double beyond
// float's range, or an integer beyond int's, has no value of the type it would become).
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

namespace platform {

// A finite double within float's range as a float; nullopt otherwise.
inline std::optional<float> FloatOf(double v) {
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(v);
}

// A JSON number within float's range as a float; nullopt for anything else.
inline std::optional<float> JsonFloat(const nlohmann::json& v) {
    if (!v.is_number()) return std::nullopt;
    return FloatOf(v.get<double>());
}

// A JSON whole number within int's range; nullopt for anything else.
inline std::optional<int> JsonInt(const nlohmann::json& v) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
        return static_cast<int>(u);
    }
    if (!v.is_number_integer()) return std::nullopt;
    const auto i = v.get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(i);
}

}  // namespace platform
