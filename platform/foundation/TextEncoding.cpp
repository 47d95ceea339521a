#include "platform/foundation/TextEncoding.h"

#include <cstdint>

namespace fb::text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// Decodes one code point at bytes[i], advancing i past it. An ill-formed sequence yields U+FFFD
// and advances past its maximal ill-formed part only, so the next byte is read afresh.
char32_t nextCodePoint(std::string_view bytes, std::size_t& i) {
  // Without the cast, a byte such as 0xC3 could be negative where char is signed and fail the
  // range tests below. The caller must ensure that i is inside the text.
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  int length = 0;
  char32_t cp = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  // C0 and C1 are left out because they could only encode values below 0x80, which one byte
  // already holds.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    // A smaller second byte would spell a value below 0x800, which belongs in two bytes.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    // Likewise, F0 with a second byte below 0x90 would stay under 0x10000, which fits in three
    // bytes.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    ++i;
    return kReplacement;
  }
  std::size_t k = i + 1;
  for (int n = 1; n < length; ++n, ++k) {
    if (k >= bytes.size()) {
      // A sequence cut off by the end of the text counts as one ill-formed part: a final E2 82
      // gives a single U+FFFD.
      i = k;
      return kReplacement;
    }
    unsigned char b = byte(k);
    bool ok = n == 1 ? (b >= low && b <= high) : isContinuation(b);
    if (!ok) {
      // k stays on the offending byte, so E2 41 gives U+FFFD and then "A". Since k is at least i +
      // 1, the caller's loop still moves on.
      i = k;
      return kReplacement;
    }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  i = k;
  return cp;
}

// Expects a valid code point, as nextCodePoint returns. Above 0xFFFF it splits the value into a
// surrogate pair: U+1F600 leaves 0xF600, written as D83D DE00.
void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

}  // namespace

void appendUtf8(std::string& out, char32_t cp) {
  // Must come before the length is chosen, or a surrogate would be written as an ill-formed
  // three-byte sequence.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::u16string utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Enough for any input, since no UTF-8 byte accounts for more than one UTF-16 unit.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) appendUtf16(out, nextCodePoint(utf8, i));
  return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  // Only a starting size: one unit can need three bytes.
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t u = utf16[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      // Reverses the split in appendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The
      // extra increment below skips the low half, which would otherwise be read again as a lone
      // surrogate.
      char32_t cp = 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      appendUtf8(out, cp);
      ++i;
    } else {
      appendUtf8(out, u);  // a lone surrogate becomes U+FFFD there
    }
  }
  return out;
}

std::u16string utf16FromBytes(std::string_view bytes, ByteOrder order) {
  std::u16string out;
  out.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto first = static_cast<unsigned char>(bytes[i]);
    auto second = static_cast<unsigned char>(bytes[i + 1]);
    // The bytes 41 00 give 0x0041 in little-endian order and 0x4100 in big-endian order.
    out.push_back(order == ByteOrder::LittleEndian ? static_cast<char16_t>(first | second << 8)
                                                   : static_cast<char16_t>(first << 8 | second));
  }
  return out;
}

std::string utf16ToBytes(std::u16string_view units, ByteOrder order) {
  std::string out;
  out.reserve(units.size() * 2);
  for (char16_t u : units) {
    char lowByte = static_cast<char>(u & 0xFF);
    char highByte = static_cast<char>(u >> 8);
    if (order == ByteOrder::LittleEndian) {
      out.push_back(lowByte);
      out.push_back(highByte);
    } else {
      out.push_back(highByte);
      out.push_back(lowByte);
    }
  }
  return out;
}

std::string utf16leWithBom(std::string_view utf8) {
  std::string out("\xFF\xFE", 2);
  out += utf16ToBytes(utf8ToUtf16(utf8), ByteOrder::LittleEndian);
  return out;
}

std::string decodeWithByteOrderMark(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF"))
    bytes.remove_prefix(3);
  else if (bytes.starts_with("\xFF\xFE"))
    return utf16ToUtf8(utf16FromBytes(bytes.substr(2), ByteOrder::LittleEndian));
  else if (bytes.starts_with("\xFE\xFF"))
    return utf16ToUtf8(utf16FromBytes(bytes.substr(2), ByteOrder::BigEndian));
  // UTF-8: pass well-formed text through (as it is: nothing to repair) and repair the rest.
  if (isValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) appendUtf8(out, nextCodePoint(bytes, i));
  return out;
}

namespace {

// The length of the well-formed UTF-8 sequence at `at`, or 0 when the byte there starts none
// (a stray continuation byte, an overlong form, a surrogate, a value beyond U+10FFFF, a cut).
std::size_t sequenceAt(std::string_view b, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  const unsigned char c = byte(at);
  if (c < 0x80) return 1;
  std::size_t length = c >= 0xC2 && c <= 0xDF   ? 2
                       : c >= 0xE0 && c <= 0xEF ? 3
                       : c >= 0xF0 && c <= 0xF4 ? 4
                                                : 0;
  // The size test has to precede the loop, which reads the trailing bytes without a bound of its
  // own.
  if (length == 0 || at + length > b.size()) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  // Exists for certain here, as single-byte sequences have already returned.
  const unsigned char second = byte(at + 1);
  if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) ||
      (c == 0xF0 && second < 0x90) || (c == 0xF4 && second > 0x8F))
    return 0;
  return length;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t n = sequenceAt(bytes, at);
    if (n == 0) return false;
    at += n;
  }
  return true;
}

std::string escapeInvalidUtf8(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t n = sequenceAt(bytes, at);
    if (n > 0) {
      out.append(bytes.substr(at, n));
      at += n;
      continue;
    }
    // Only one byte is consumed, and the next is examined afresh, so a cut E2 82 is written as
    // \xE2\x82.
    const auto c = static_cast<unsigned char>(bytes[at++]);
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

}  // namespace fb::text
