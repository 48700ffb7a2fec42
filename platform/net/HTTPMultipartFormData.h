#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class NSError;

// The parts of a multipart/form-data body, in the order they were appended.
// Text parts carry their bytes; file parts name a file that is streamed from
// disk when the request is sent.
class HTTPMultipartFormData {
 public:
  struct Part {
    std::string name;
    std::optional<std::string> fileName;  // set for file parts
    std::optional<std::string> mimeType;  // set for file parts
    std::string data;                     // the bytes of a data part
    std::optional<std::string> filePath;  // the file of a file part
  };

  // A text field: Content-Disposition: form-data; name="name".
  void appendPartWithFormData_name(std::string data, std::string name);
  // A file part whose file name is the file's own name and whose content type
  // comes from its extension. Fails (answers false, sets *error when given)
  // when no regular file exists at the path.
  bool appendPartWithFilePath_name_error(const std::string& filePath, std::string name,
                                         std::shared_ptr<NSError>* error = nullptr);
  bool appendPartWithFilePath_name_fileName_mimeType_error(const std::string& filePath, std::string name,
                                                           std::string fileName, std::string mimeType,
                                                           std::shared_ptr<NSError>* error = nullptr);

  const std::vector<Part>& parts() const { return parts_; }

  // Content type of a file by its extension (without case); answers
  // "application/octet-stream" for an extension it does not know.
  static std::string MIMETypeForPath(std::string_view path);

 private:
  std::vector<Part> parts_;
};
