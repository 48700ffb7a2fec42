#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "foundation/NSObject.h"

class NSURL;
class URLList;

// A list of records of one class, as the request methods and list screens hold them.
template <class T>
using RUVKModelList = std::vector<std::shared_ptr<T>>;

// Base of every portal record: one JSON object of a reply's "list" made into
// plain data. A JSON null reads like a missing key and leaves a field absent.
class RUVKModel : public NSObject {
 public:
  std::optional<std::string> mid;  // "id" (a number becomes its decimal text)
  std::optional<std::string> name;
  std::optional<std::string> basepicurl;  // first picture URL as text, where a record has pictures
  bool isRead = false;                    // read mark set by list screens

  RUVKModel() = default;

  // Fills a new (empty) record from one JSON object. The base reads "id" and
  // "name"; every subclass replaces it with its own parser.
  virtual void initWithDictionary(const nlohmann::json& dic);

  // One record of this class per element of a JSON array, in order; elements
  // that are not JSON objects are skipped. Absent when value is not an array.
  static std::optional<RUVKModelList<RUVKModel>> modelsWithDics(const nlohmann::json* value);

  // The URL of a text; absent for an absent text or one that forms no URL.
  static std::shared_ptr<NSURL> imageURLWithString(const std::optional<std::string>& text);

  // True when other is a record of any record class with an equal id; a record
  // without an id equals nothing, itself included. Not an operator==, so that
  // standard containers never use it.
  bool isEqual(const NSObject* other) const;
  // Hash of the id text; 0 without an id.
  std::size_t hash() const;
  // A new base record (whatever this record's class) with the same id and name.
  std::shared_ptr<RUVKModel> copyWithZone() const;
  // "[id:name]".
  std::string description() const override;

 protected:
  // modelsWithDics for a record class T (each subclass's modelsWithDics calls it).
  template <class T>
  static std::optional<RUVKModelList<T>> modelsOfClass(const nlohmann::json* value) {
    RUVKModelList<T> list;
    const bool isArray = forEachObjectElement(value, [&list](const nlohmann::json& element) {
      auto record = std::make_shared<T>();
      record->initWithDictionary(element);
      list.push_back(std::move(record));
    });
    if (!isArray) return std::nullopt;
    return list;
  }

  // Calls body for each element of value that is a JSON object; answers
  // whether value is an array.
  static bool forEachObjectElement(const nlohmann::json* value, const std::function<void(const nlohmann::json&)>& body);

  // The text under key: a text as it is, a number as its decimal text; absent
  // when missing, JSON null or of another type.
  static std::optional<std::string> textForKey(const nlohmann::json& dic, std::string_view key);
  // The text under key only when it is a JSON text (URLs are never numbers).
  static std::optional<std::string> urlTextForKey(const nlohmann::json& dic, std::string_view key);
  // The integer value of the value under key (0 when missing).
  static long long integerForKey(const nlohmann::json& dic, std::string_view key);
  // The picture list of news-like records from the array "picurl": every text
  // that forms a URL, in order (nulls, empty texts and other values skipped).
  // Sets imgURLs and basepicurl only when at least one URL resulted.
  // The URLs are kept as their texts (made again when read), so a long list
  // costs about its texts.
  void readPictureList(const nlohmann::json& dic, std::optional<URLList>& imgURLs);
};
