// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fixed values of the product. Each lives here and nowhere else.

namespace veldrin {

inline constexpr const char* ProductName = "Veldrin";
inline constexpr const char* ProductHomePage = "https://www.veldrin.example/sitemap/";
inline constexpr const char* MakerHomePage = "https://www.veldrin.example/";
inline constexpr const char* VendorText = "Veldrin-Projekt";
inline constexpr const char* SitemapBeginMarker = "<!-- www.veldrin.example/sitemap/ begin -->";
inline constexpr const char* SitemapEndMarker = "<!-- www.veldrin.example/sitemap/ end -->";
inline constexpr const char* DesktopProgramFileName = "veldrin";
inline constexpr const char* SitemapXmlFileName = "sitemap.xml";
inline constexpr const char* SitemapHtmlFileName = "sitemap.html";
inline constexpr const char* ErrorLogFileName = "error.log";
inline constexpr const char* ExampleSitemapURL = "https://www.veldrin.example/sitemap/beispiel-sitemap.html";

inline constexpr const char* SpecialSiteDomain = "sonderseite.example";
inline constexpr const char* SpecialSiteManualFolder = "handbuch";
inline constexpr const char* SpecialSiteMenuPage = "recherche.php";
inline constexpr const char* SpecialSiteMenuDataFolder = "daten\\recherche\\";
inline constexpr const char* SpecialSiteGlossaryPage = "glossar.php";
inline constexpr const char* SpecialSiteGlossaryDataFolder = "daten\\glossar\\";
inline constexpr const char* SpecialSiteManualSitemapName = "sitemap-handbuch";
inline constexpr const char* SpecialSiteMenuSitemapName = "sitemap-recherche";
inline constexpr const char* SpecialSitePageQueryKey = "seite";
inline constexpr const char* SpecialSiteSectorQueryKey = "bereich";
inline constexpr const char* SpecialSiteMenuLinkText = "Recherche";
inline constexpr const char* SpecialSiteHistoryFolder = "historie";
inline constexpr const char* SpecialSiteHistoryMask = "historie\\*.htm*";

// URL test time limits, in seconds.
inline constexpr long UrlConnectTimeoutSeconds = 15;
inline constexpr long UrlRequestTimeoutSeconds = 60;
// After this long without any HTTP answer the server counts as unreachable (two request limits, so that a few
// pages that hang do not stop the check of the others).
inline constexpr long UrlSilenceLimitSeconds = 2 * UrlRequestTimeoutSeconds;
// Connections of the URL test at the same time (setting UrlCheckConnections, veldrin-cli --connections).
inline constexpr int DefaultUrlCheckConnections = 8;
inline constexpr int MaxUrlCheckConnections = 64;

} // namespace veldrin
