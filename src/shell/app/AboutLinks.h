#pragma once

// The maker's addresses that the about sheet opens and shows.
namespace aboutLinks {

inline constexpr const char *tipPage = "https://buymeacoffee.com/vellanbrooklabs";
inline constexpr const char *makerPageNorwegian = "https://vellanbrook.no/";
inline constexpr const char *makerPageEnglish = "https://vellanbrook.no/en/";
inline constexpr const char *makerDomain = "vellanbrook.no";

} // namespace aboutLinks
