/*
 * Turns outside text into a short printable form: cutAt picks the length, appendShown escapes
 * control characters, and shown adds quotes, dots and the full size. The limit counts input bytes,
 * so escapes can make the result longer.
 */
#include "engine/core/quote.h"

#include <cstdio>

namespace sr {

namespace {

// Where the text is cut: at most limit bytes, never inside a UTF-8 character.
std::size_t cutAt(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  // Steps back over continuation bytes: "abcé" with limit 4 lands on the second byte of é and cuts
  // at 3.
  std::size_t at = limit;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

void appendShown(std::string& out, std::string_view text) {
  for (char c : text) {
    // Unsigned, so UTF-8 bytes from 0x80 up don't compare as below 0x20.
    auto u = static_cast<unsigned char>(c);
    if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (u < 0x20 || u == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += c;
    }
  }
}

std::string shown(std::string_view text, std::size_t limit, bool quotes) {
  std::size_t cut = cutAt(text, limit);
  std::string out;
  out.reserve(cut + 32);
  if (quotes) out += '"';
  appendShown(out, text.substr(0, cut));
  if (cut < text.size()) out += "...";
  if (quotes) out += '"';
  if (cut < text.size()) out += " (" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace

std::string quote(std::string_view text, std::size_t limit) { return shown(text, limit, true); }

std::string excerpt(std::string_view text, std::size_t limit) { return shown(text, limit, false); }

}  // namespace sr
