#pragma once
// What the end-to-end tests of translators' exchange files share.

namespace korvane::e2e {

// Exchange files need the XML parser the spreadsheets use: a build without it refuses them.
#if defined(KORVANE_HAVE_SPREADSHEETS)
inline constexpr bool kExchangeFiles = true;
#else
inline constexpr bool kExchangeFiles = false;
#endif

}  // namespace korvane::e2e
