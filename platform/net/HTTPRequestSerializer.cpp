/*
 * Builds HTTPRequest values from a method, an absolute URL string and string parameters.
 * baseRequest checks the URL and stamps the request with the upper-cased method and the
 * serializer's headers, cache policy and time-out. The plain builder then puts the form-encoded
 * parameters in the URL or in the body, depending on the method. The multipart builder turns them
 * into form parts instead.
 */
#include "net/HTTPRequestSerializer.h"

#include <algorithm>

#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "foundation/StringText.h"

// Pairs are joined in the parameters' own iteration order; an empty parameter set gives "", which
// the caller treats as no query.
std::string HTTPRequestSerializer::queryStringFromParameters(const HTTPParameters& parameters) {
  std::string query;
  for (const auto& [key, value] : parameters) {
    if (!query.empty()) query += '&';
    query += NSURL::percentEncodeQueryComponent(key);
    query += '=';
    query += NSURL::percentEncodeQueryComponent(value);
  }
  return query;
}

std::optional<HTTPRequest> HTTPRequestSerializer::baseRequest(const std::string& method, const std::string& URLString,
                                                              std::shared_ptr<NSError>* error) const {
  auto url = NSURL::URLWithString(URLString);
  if (url && url->scheme() && !url->isHTTPURL()) {
    if (error) {
      *error = NSError::errorWithDomain(
          NSURLErrorDomain, NSURLErrorUnsupportedURL,
          {{NSLocalizedDescriptionKey, "unsupported URL"}, {"NSErrorFailingURLStringKey", URLString}});
    }
    return std::nullopt;
  }
  if (!url || !url->scheme() || !url->host() || url->host()->empty()) {
    if (error) {
      *error =
          NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorBadURL,
                                   {{NSLocalizedDescriptionKey, "bad URL"}, {"NSErrorFailingURLStringKey", URLString}});
    }
    return std::nullopt;
  }
  HTTPRequest request;
  // Upper-cased so that "get" lands in the query-string branch below.
  request.method = StringText::uppercase(method);
  request.URLString = url->absoluteString();
  request.headers = headers_;
  request.cachePolicy = cachePolicy_;
  request.timeoutInterval = timeoutInterval_;
  return request;
}

std::optional<HTTPRequest> HTTPRequestSerializer::requestWithMethod_URLString_parameters_error(
    const std::string& method, const std::string& URLString, const HTTPParameters& parameters,
    std::shared_ptr<NSError>* error) const {
  auto request = baseRequest(method, URLString, error);
  if (!request) return std::nullopt;
  const std::string query = queryStringFromParameters(parameters);
  if (request->method == "GET" || request->method == "HEAD" || request->method == "DELETE") {
    if (!query.empty()) {
      // The query goes before any fragment.
      std::string& text = request->URLString;
      const std::size_t hash = text.find('#');
      std::string fragment = hash == std::string::npos ? std::string() : text.substr(hash);
      if (hash != std::string::npos) text.erase(hash);
      text += (text.find('?') == std::string::npos ? "?" : "&") + query + fragment;
    }
  } else {
    // A Content-Type already among the serializer's headers is kept, and the body is set even when
    // the query is empty.
    if (!request->valueForHTTPHeaderField("Content-Type")) {
      request->setValue_forHTTPHeaderField("application/x-www-form-urlencoded; charset=utf-8", "Content-Type");
    }
    request->body = query;
  }
  return request;
}

std::optional<HTTPRequest>
HTTPRequestSerializer::multipartFormRequestWithMethod_URLString_parameters_constructingBodyWithBlock_error(
    const std::string& method, const std::string& URLString, const HTTPParameters& parameters,
    const MultipartBodyBlock& block, std::shared_ptr<NSError>* error) const {
  auto request = baseRequest(method, URLString, error);
  if (!request) return std::nullopt;
  auto formData = std::make_shared<HTTPMultipartFormData>();
  // Parameter parts come first, so the parts the block appends follow them.
  for (const auto& [key, value] : parameters) formData->appendPartWithFormData_name(value, key);
  if (block) block(*formData);
  request->multipart = std::move(formData);
  return request;
}
