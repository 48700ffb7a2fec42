#pragma once

#include <memory>

#include "net/HTTPResponseSerializer.h"

// The JSON reply parser: validates like the plain handling, with the
// acceptable content types "application/json", "text/json" and
// "text/javascript" unless replaced, then parses the body. An empty body (or
// a single space) is a valid reply with no object; a body that is not JSON
// fails with NSCocoaErrorDomain 3840. Top-level values of any JSON type are
// returned as they are.
class JSONResponseSerializer : public HTTPResponseSerializer {
 public:
  static std::shared_ptr<JSONResponseSerializer> serializer() { return std::make_shared<JSONResponseSerializer>(); }

  JSONResponseSerializer();

  std::shared_ptr<const nlohmann::json> responseObjectForResponse_data_error(
      const HTTPURLResponse& response, const std::string& data, std::shared_ptr<NSError>* error) const override;
};
