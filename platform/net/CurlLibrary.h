#pragma once

#include <string>

#include <curl/curl.h>

// The functions of libcurl that the HTTP layer calls, loaded with dlopen on
// first use: libcurl brings some thirty libraries (TLS, Kerberos, LDAP, SSH,
// RTMP...) whose loading and start-up code would otherwise run before main in
// every start. A program loads it while it has time to spare (the launch
// screen's pause) or with its first request. The header gives the
// declarations, so every pointer has the exact type of the function it
// stands for.
struct CurlLibrary {
#define ORBENTA_CURL_FUNCTIONS(X)                                                                                  \
  X(curl_global_init)                                                                                              \
  X(curl_easy_init) X(curl_easy_reset) X(curl_easy_cleanup) X(curl_easy_setopt) X(curl_easy_getinfo)               \
      X(curl_easy_strerror) X(curl_multi_init) X(curl_multi_cleanup) X(curl_multi_setopt) X(curl_multi_add_handle) \
          X(curl_multi_remove_handle) X(curl_multi_socket_action) X(curl_multi_info_read) X(curl_slist_append)     \
              X(curl_slist_free_all) X(curl_mime_init) X(curl_mime_free) X(curl_mime_addpart) X(curl_mime_name)    \
                  X(curl_mime_data) X(curl_mime_filedata) X(curl_mime_filename) X(curl_mime_type)
#define ORBENTA_CURL_MEMBER(name) decltype(&::name) name = nullptr;
  ORBENTA_CURL_FUNCTIONS(ORBENTA_CURL_MEMBER)
#undef ORBENTA_CURL_MEMBER

  // The loaded and initialised library (the first call loads it and runs
  // curl_global_init, once per process; any thread, the others wait). Nothing
  // when the library or one of its functions is missing; then *error (when
  // given) names what is missing, and the same answer comes on every later call.
  static const CurlLibrary* load(std::string* error = nullptr);
  // The library once load() has succeeded (callers that hold a handle made by it).
  static const CurlLibrary& loaded();
};

// The loaded library, for code that runs only once it is loaded (it holds a
// handle the library made).
inline const CurlLibrary& curlLibrary() { return CurlLibrary::loaded(); }
