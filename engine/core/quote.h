#pragma once
// How a message shows text that came from outside (a scenario word, a
// recording's line, a scene file's value, a setting): in double quotes, cut
// to a readable length and with control characters spelled out, so a hostile
// file's 20 MB line or an escape sequence reaches the terminal as a short,
// harmless excerpt. Every message that quotes input goes through here.
#include <cstddef>
#include <string>
#include <string_view>

namespace sr {

// The most bytes of the text a message shows.
inline constexpr std::size_t kQuoteLimit = 100;

// "text", or "the first bytes..." (N bytes) when it is longer than the limit.
std::string quote(std::string_view text, std::size_t limit = kQuoteLimit);
// The same without the quotes, for messages that put the text in a sentence
// or in quotes of their own ('Scene NAME', a path).
std::string excerpt(std::string_view text, std::size_t limit = kQuoteLimit);

}  // namespace sr
