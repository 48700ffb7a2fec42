#pragma once

#include <cstdio>
#include <memory>

#include "net/CurlLibrary.h"

// Owners of libcurl handles and C files used by the HTTP layer. Each frees
// its handle once; copying is impossible.
namespace curl_handles {

struct EasyDeleter {
  void operator()(CURL* easy) const { curlLibrary().curl_easy_cleanup(easy); }
};
// Hands an easy handle back to the HTTP engine's pool of idle handles
// (which resets it, or cleans it up when the pool is full).
void recycleEasy(CURL* easy);
struct RecyclingEasyDeleter {
  void operator()(CURL* easy) const { recycleEasy(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curlLibrary().curl_multi_cleanup(multi); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curlLibrary().curl_slist_free_all(list); }
};
struct MimeDeleter {
  void operator()(curl_mime* mime) const { curlLibrary().curl_mime_free(mime); }
};
struct FileDeleter {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

using Easy = std::unique_ptr<CURL, EasyDeleter>;
using PooledEasy = std::unique_ptr<CURL, RecyclingEasyDeleter>;
using Multi = std::unique_ptr<CURLM, MultiDeleter>;
using Mime = std::unique_ptr<curl_mime, MimeDeleter>;
using File = std::unique_ptr<std::FILE, FileDeleter>;

// A header list that grows by append and is freed once.
class Slist {
 public:
  Slist() = default;
  Slist(const Slist&) = delete;
  Slist& operator=(const Slist&) = delete;
  // Answers false when libcurl could not copy the line.
  bool append(const char* line) {
    curl_slist* grown = curlLibrary().curl_slist_append(list_.get(), line);
    if (!grown) return false;
    list_.release();
    list_.reset(grown);
    return true;
  }
  curl_slist* get() const { return list_.get(); }

 private:
  std::unique_ptr<curl_slist, SlistDeleter> list_;
};

}  // namespace curl_handles
