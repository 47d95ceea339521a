/*
 * Converts between libplist's node trees and the program's own Value and Dictionary, and reads and
 * writes settings files with them. Reading goes from bytes through parseDictionary to dictFromNode
 * and fromNode, which call each other for nested containers and copy everything out, so the tree
 * can be freed at once. Writing goes the other way through dictToNode and toNode to XML text,
 * which is then put in place atomically. The lookups at the end work on finished dictionaries and
 * never touch libplist.
 */
#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "platform/foundation/BinaryPlistText.h"
#include "platform/foundation/FileRead.h"
#include "platform/foundation/FileWrite.h"

namespace fb::plist {

namespace {

// plist_free releases a node with everything below it, so only a root may be held by a PlistPtr,
// never an item inside a tree.
struct PlistDeleter {
  void operator()(plist_t p) const {
    if (p) plist_free(p);
  }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

Value fromNode(plist_t node, int depth);

Dictionary dictFromNode(plist_t node, int depth) {
  Dictionary out;
  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(node, &iter);
  if (!iter) return out;
  for (;;) {
    char* key = nullptr;
    plist_t item = nullptr;
    plist_dict_next_item(node, iter, &key, &item);
    // A null item marks the end of the dictionary. The key is a copy that must be freed on both
    // ways out, while the item still belongs to the tree.
    if (!item) {
      std::free(key);
      break;
    }
    // emplace keeps the first value should a key come twice.
    if (key) out.emplace(key, fromNode(item, depth + 1));
    std::free(key);
  }
  std::free(iter);
  return out;
}

// The root dictionary has depth 0 and each container adds one. A value at depth 257 becomes an
// empty Value, but its key or array place remains.
Value fromNode(plist_t node, int depth) {
  // Deeply nested hostile files must not exhaust the stack.
  if (!node || depth > 256) return Value();
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return Value(b != 0);
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      // A number with the top bit set turns negative: 2^64 - 1 is read as -1. toNode makes the
      // opposite cast.
      return Value(static_cast<std::int64_t>(u));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return Value(d);
    }
    case PLIST_STRING: {
      char* s = nullptr;
      plist_get_string_val(node, &s);
      std::string str = s ? s : "";
      std::free(s);
      return Value(std::move(str));
    }
    case PLIST_DATA: {
      char* bytes = nullptr;
      uint64_t len = 0;
      plist_get_data_val(node, &bytes, &len);
      // With null bytes both ends of the range are null, which gives empty data.
      Data data(bytes, bytes + (bytes ? len : 0));
      std::free(bytes);
      return Value(std::move(data));
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      return Value(Date{sec + usec / 1e6});
    }
    case PLIST_ARRAY: {
      Array arr;
      uint32_t n = plist_array_get_size(node);
      arr.reserve(n);
      for (uint32_t i = 0; i < n; ++i)
        arr.push_back(fromNode(plist_array_get_item(node, i), depth + 1));
      return Value(std::move(arr));
    }
    case PLIST_DICT:
      return Value(dictFromNode(node, depth));
    default:
      return Value();
  }
}

plist_t toNode(const Value& v);

plist_t dictToNode(const Dictionary& d) {
  plist_t node = plist_new_dict();
  for (const auto& [key, value] : d) {
    plist_t item = toNode(value);
    // The dictionary node takes ownership of the item, so freeing the root frees it as well. An
    // empty Value has no node, and its key is left out.
    if (item) plist_dict_set_item(node, key.c_str(), item);
  }
  return node;
}

plist_t toNode(const Value& v) {
  return std::visit(
      [](const auto& x) -> plist_t {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          // Property lists have no null; both container writers check for this and skip the
          // element.
          return nullptr;
        } else if constexpr (std::is_same_v<T, bool>) {
          return plist_new_bool(x ? 1 : 0);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return plist_new_uint(static_cast<uint64_t>(x));
        } else if constexpr (std::is_same_v<T, double>) {
          return plist_new_real(x);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return plist_new_string(x.c_str());
        } else if constexpr (std::is_same_v<T, Data>) {
          return plist_new_data(reinterpret_cast<const char*>(x.data()), x.size());
        } else if constexpr (std::is_same_v<T, Date>) {
          // The file holds whole seconds in 32 bits; a date beyond them (or no number at all)
          // is kept at the nearest one it can hold instead of overflowing the conversion.
          double seconds = std::isnan(x.secondsSince2001) ? 0.0 : x.secondsSince2001;
          seconds = std::clamp(seconds, double(INT32_MIN), double(INT32_MAX));
          // Rounding down keeps the fraction from being negative: -1.25 gives -2 whole seconds and
          // 750000 microseconds, which add up to -1.25 again.
          double whole = std::floor(seconds);
          return plist_new_date(static_cast<int32_t>(whole),
                                static_cast<int32_t>((seconds - whole) * 1e6));
        } else if constexpr (std::is_same_v<T, Array>) {
          plist_t arr = plist_new_array();
          for (const auto& item : x) {
            plist_t n = toNode(item);
            if (n) plist_array_append_item(arr, n);
          }
          return arr;
        } else {
          return dictToNode(x);
        }
      },
      v.storage());
}

}  // namespace

// Converts leniently: 2.9 gives 2 and -2.9 gives -2, the text "12abc" gives 12 and "abc" gives 0.
// Only kinds without a number meaning, such as arrays, dates or an empty Value, give nullopt.
std::optional<std::int64_t> Value::integer() const {
  if (auto p = std::get_if<std::int64_t>(&v_)) return *p;
  if (auto p = std::get_if<double>(&v_)) {
    // Casting a double outside the 64-bit range is undefined behaviour, so such values, infinities
    // and NaN give 0. The bound lies just under 2^63, about 9.223e18.
    if (!std::isfinite(*p) || std::fabs(*p) > 9.2e18) return 0;
    return static_cast<std::int64_t>(*p);
  }
  if (auto p = std::get_if<bool>(&v_)) return *p ? 1 : 0;
  if (auto p = std::get_if<std::string>(&v_)) {
    errno = 0;
    long long n = std::strtoll(p->c_str(), nullptr, 10);
    return static_cast<std::int64_t>(n);
  }
  return std::nullopt;
}

std::optional<double> Value::real() const {
  if (auto p = std::get_if<double>(&v_)) return *p;
  if (auto p = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*p);
  if (auto p = std::get_if<bool>(&v_)) return *p ? 1.0 : 0.0;
  if (auto p = std::get_if<std::string>(&v_)) {
    // Numbers in settings files never follow the user's locale.
    std::istringstream in(*p);
    in.imbue(std::locale::classic());
    double d = 0;
    in >> d;
    // Reading stops at the first character that cannot belong to the number: "1.5 kg" gives 1.5,
    // and a text with no number in front gives 0.
    return in.fail() ? 0.0 : d;
  }
  return std::nullopt;
}

std::optional<Dictionary> parseDictionary(const std::string& bytes) {
  // The length is handed to libplist as 32 bits, and a larger one would be cut short by the cast.
  if (bytes.empty() || bytes.size() > 0xFFFFFFFFu) return std::nullopt;
  if (binaryPlistHasNulText(bytes)) return std::nullopt;
  plist_t root = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  // Takes the tree before the checks, so that a root of another type is freed on the early return
  // too.
  PlistPtr holder(root);
  if (!root || plist_get_node_type(root) != PLIST_DICT) return std::nullopt;
  return dictFromNode(root, 0);
}

// An unreadable file and one that does not parse both give nullopt; callers cannot tell them
// apart.
std::optional<Dictionary> readDictionaryFile(const std::string& path) {
  auto bytes = file::readFileText(path, file::kSettingsReadLimit);
  if (!bytes) return std::nullopt;
  return parseDictionary(*bytes);
}

std::string toXml(const Dictionary& dict) {
  PlistPtr root(dictToNode(dict));
  char* xml = nullptr;
  uint32_t len = 0;
  plist_to_xml(root.get(), &xml, &len);
  std::string out = xml ? std::string(xml, len) : std::string();
  if (xml) plist_to_xml_free(xml);
  return out;
}

bool writeDictionaryFile(const std::string& path, const Dictionary& dict) {
  std::string xml = toXml(dict);
  // Even an empty dictionary produces XML, so empty text means the conversion failed, and the
  // existing file is then left untouched.
  if (xml.empty()) return false;
  // The replaced file keeps its permissions; a new one gets the usual 0666 less the umask. A
  // file that already holds these settings is left as it is.
  return file::writeFileAtomically(path, xml, {.leaveUnchanged = true}).ok();
}

// The pointer leads into the dictionary itself and is valid only while that entry exists.
const Value* find(const Dictionary& d, const std::string& key) {
  auto it = d.find(key);
  return it == d.end() ? nullptr : &it->second;
}

// nullopt means a missing key or a value that integer() cannot convert; a text that is no number
// still gives 0.
std::optional<std::int64_t> integerFor(const Dictionary& d, const std::string& key) {
  const Value* v = find(d, key);
  return v ? v->integer() : std::nullopt;
}

// Unlike integerFor, this makes no conversion between types; the text is returned as a copy.
std::optional<std::string> stringFor(const Dictionary& d, const std::string& key) {
  const Value* v = find(d, key);
  if (!v || !v->string()) return std::nullopt;
  return *v->string();
}

// Null stands for a missing key as well as for a value that is no dictionary. The result points
// into d, as with find.
const Dictionary* dictionaryFor(const Dictionary& d, const std::string& key) {
  const Value* v = find(d, key);
  return v ? v->dictionary() : nullptr;
}

}  // namespace fb::plist
