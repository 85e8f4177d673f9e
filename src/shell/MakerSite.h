#pragma once

// The maker's pages, opened in the user's web browser.
namespace shell {

inline constexpr const char* MakerHomePage = "https://kivora.example/";

} // namespace shell
