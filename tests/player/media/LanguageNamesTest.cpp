/*
 * Checks LanguageNameFromCode against a table. Lowercase two-letter codes give names, and both
 * "iw" and "he" give Hebrew. An uppercase, three-letter, one-letter, empty or unlisted code gives
 * "Unknown".
 */
#include <gtest/gtest.h>

#include <string>

#include "media/LanguageNames.h"

namespace {

struct LanguageCase {
    const char *code;
    const wchar_t *name;
};

class LanguageCases : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageCases, NamesTheCode)
{
    // The returned pointer is wrapped in a wstring, so the text is compared and not the address.
    EXPECT_EQ(std::wstring(LanguageNameFromCode(GetParam().code)), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, LanguageCases,
    ::testing::Values(LanguageCase{"en", L"English"}, LanguageCase{"de", L"German"},
                      LanguageCase{"iw", L"Hebrew"}, LanguageCase{"he", L"Hebrew"},
                      LanguageCase{"ji", L"Yiddish"}, LanguageCase{"aa", L"Afar"},
                      LanguageCase{"zu", L"Zulu"}, LanguageCase{"ny", L"Chichewa; Nyanja"},
                      LanguageCase{"EN", L"Unknown"}, LanguageCase{"eng", L"Unknown"},
                      LanguageCase{"e", L"Unknown"}, LanguageCase{"", L"Unknown"},
                      LanguageCase{"xx", L"Unknown"}));

} // namespace
