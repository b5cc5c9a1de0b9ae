/*
 * Carries a document path through a division's id and back. Encoding escapes bytes outside a small
 * set as "%xx" and then writes the result as Base64 in lines; decoding undoes the two steps in
 * reverse order. Both directions check the length as the text passes through each step and throw
 * once it reaches the limit.
 */
#include "addin/MenuPath.h"

#include "addin/AddinErrors.h"

namespace addin {
namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kHex[] = "0123456789abcdef";
constexpr std::size_t kLineLength = 76;

// The ranges are spelled out for ASCII, so the result does not depend on the locale and bytes
// above 127 are escaped.
bool KeptAsIs(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!': case '\'': case '(': case ')': case '*': case '-': case '.': case '/': case ':': case '_': case '~':
      return true;
    default:
      return false;
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The limit itself is already too long: 5199 bytes pass and 5200 throw.
void Check(std::size_t size, const char* text) {
  if (size >= kMaxEncodedBytes) throw AddinException(text);
}

}  // namespace

std::string EncodeMenuPath(const std::string& path) {
  // '%' is escaped too, so that a path holding "%41" comes back as itself.
  std::string escaped;
  escaped.reserve(path.size());
  for (char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (KeptAsIs(c)) {
      escaped.push_back(ch);
    } else {
      escaped.push_back('%');
      // The byte must be unsigned here, since a negative char would give an index outside the
      // table. 0xE9 becomes "%e9".
      escaped.push_back(kHex[c >> 4]);
      escaped.push_back(kHex[c & 15]);
    }
    Check(escaped.size(), "Unable to escape path.");
  }

  std::string out;
  // Four characters for every three bytes, plus about one byte in 28 for the two-byte line breaks;
  // this is only an estimate to save reallocations.
  out.reserve(escaped.size() * 4 / 3 + escaped.size() / 28 + 4);
  std::size_t lineChars = 0;
  auto put = [&](char c) {
    // The break is written before the next character and not after the 76th, so a full last line
    // gets no break behind it.
    if (lineChars == kLineLength) {
      out += "\r\n";
      lineChars = 0;
    }
    out.push_back(c);
    ++lineChars;
  };
  for (std::size_t i = 0; i < escaped.size(); i += 3) {
    const std::size_t n = escaped.size() - i < 3 ? escaped.size() - i : 3;
    // A short last group is filled with zero bits: a lone "y" (0x79) gives the values 30 and 16,
    // "eQ", and then two '=' as fill.
    std::uint32_t group = static_cast<unsigned char>(escaped[i]) << 16;
    if (n > 1) group |= static_cast<unsigned char>(escaped[i + 1]) << 8;
    if (n > 2) group |= static_cast<unsigned char>(escaped[i + 2]);
    put(kAlphabet[(group >> 18) & 63]);
    put(kAlphabet[(group >> 12) & 63]);
    put(n > 1 ? kAlphabet[(group >> 6) & 63] : '=');
    put(n > 2 ? kAlphabet[group & 63] : '=');
  }
  Check(out.size(), "Unable to encode path.");
  return out;
}

std::string DecodeMenuPath(const std::string& text) {
  std::string decoded;
  std::uint32_t group = 0;
  int bits = 0;
  for (char c : text) {
    const int v = Base64Value(c);
    if (v < 0) continue;
    // Bits already used simply shift out at the top of the unsigned group; after each byte taken,
    // fewer than 8 are still waiting.
    group = (group << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      decoded.push_back(static_cast<char>((group >> bits) & 0xff));
      Check(decoded.size(), "Unable to decode path.");
    }
  }

  std::string out;
  out.reserve(decoded.size());
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    // Both digits must exist and be hex, or the '%' is copied as it is: "100%" stays "100%".
    // Output is not scanned again, so "%2541" gives "%41".
    if (decoded[i] == '%' && i + 2 < decoded.size() && HexValue(decoded[i + 1]) >= 0 &&
        HexValue(decoded[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(decoded[i + 1]) * 16 + HexValue(decoded[i + 2])));
      i += 2;
    } else {
      out.push_back(decoded[i]);
    }
    Check(out.size(), "Unable to unescape path.");
  }
  return out;
}

}  // namespace addin
