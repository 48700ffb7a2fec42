#pragma once

#include "portal/PortalRequest.h"

// News tips sent by readers.
namespace FCHTTPClient_BL {
// Multipart POST to the server root followed by "do/myapi/upload.php": the
// fields ("uid", "message", "type", "lmid"), then, with a file path, the photo
// or video as the part "onefile". Without a path (or an empty one) the text
// parts go alone; a path with no file at it completes at once with code 1
// "file does not exists" and sends nothing. Accepted when "isOK" is true: the
// whole reply; otherwise the code-5 error made from the reply's "msg".
std::shared_ptr<HTTPRequestOperation> postFile_params_progress_completion(FCHTTPClient& client,
                                                                          const std::optional<std::string>& filePath,
                                                                          const HTTPParameters& params,
                                                                          XBWebRequestProgress progress,
                                                                          XBWebRequestCompletion completion);
}  // namespace FCHTTPClient_BL
