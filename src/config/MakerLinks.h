#pragma once

// The maker's pages behind the settings screen's three link pictures, and
// the example feed shown above the news address.
namespace config {

inline constexpr const char* HomePageUrl = "https://kivora.example/";
inline constexpr const char* BlogUrl = "https://blog.kivora.example/";
inline constexpr const char* SocialPageUrl = "https://social.kivora.example/kivora";
inline constexpr const char* ExampleFeedUrl = "https://blog.kivora.example/rss";

} // namespace config
