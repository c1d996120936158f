// The product's name and the running version: shown by the About box and
// compared by the update check, so both always agree.
#pragma once

inline constexpr char kProductName[] = "Lyrandel";
inline constexpr char kProductVersion[] = "1.5.1";

namespace product_version_detail {
constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace product_version_detail

// The update server answers in the same shape and the comparison reads
// characters 0, 2 and 4: the version must be digit, dot, digit, dot, digit.
static_assert(sizeof kProductVersion == 6 && product_version_detail::isDigit(kProductVersion[0]) &&
                  kProductVersion[1] == '.' &&
                  product_version_detail::isDigit(kProductVersion[2]) &&
                  kProductVersion[3] == '.' && product_version_detail::isDigit(kProductVersion[4]),
              "the version must read digit.digit.digit");
