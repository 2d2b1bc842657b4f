#pragma once
// The browser build's HTTP backend: the browser's fetch behind online::HttpClient, called from
// the transport's worker threads, where waiting for the answer is allowed.
namespace online {

void UseFetch();

}  // namespace online
