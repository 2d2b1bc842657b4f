#pragma once
// A whole file as an answer, or the one byte range a request's Range header asks for (a video
// player seeks with these): 206 with its Content-Range, 416 for a range past the end. A header
// of another unit or of several ranges is ignored and the whole file served, as HTTP allows.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "services/Http.h"

namespace services {

// The first and last byte `header` asks for of `size` bytes; none to serve everything; a first
// byte of `size` or more when it asks for none of them.
std::optional<std::pair<size_t, size_t>> ByteRange(std::string_view header, size_t size);

void ServeBytes(const HttpRequest& req, HttpResponse& res, std::string bytes,
                const std::string& contentType);

}  // namespace services
