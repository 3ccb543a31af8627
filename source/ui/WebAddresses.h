#pragma once

// The maker's pages, set by the build (TESSARINE_PRODUCT_URL, TESSARINE_PLUGINS_URL).
namespace WebAddresses
{
inline constexpr const char* productPage = TESSARINE_PRODUCT_URL;
inline constexpr const char* pluginsPage = TESSARINE_PLUGINS_URL;
} // namespace WebAddresses
