// English names of the ISO 639-1 language codes that DVDs carry.
#pragma once

// The name of a two-letter code, compared case-sensitively ("en" gives
// "English"); L"Unknown" for any other text, including upper case and
// three-letter codes. The answer is a static string.
const wchar_t *LanguageNameFromCode(const char *code);
