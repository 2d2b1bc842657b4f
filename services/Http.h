#pragma once
// A request as the endpoints see it and the answer they fill in, and the table of routes that
// picks an endpoint by method and path. The transport (HttpServer) reads and writes them.
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace services {

// Header names compare without regard to case.
struct Caseless {
    bool operator()(const std::string& a, const std::string& b) const;
};
using HttpHeaders = std::multimap<std::string, std::string, Caseless>;

struct HttpRequest {
    std::string method;
    std::string path;  // percent-decoded, without the query
    std::multimap<std::string, std::string> params;  // the query's, decoded
    HttpHeaders headers;
    std::string body;
    std::vector<std::string> matches;  // the route pattern's groups; [0] is the whole path
    std::string remoteAddress;
    int route = -1;  // the route that answered it (HttpRouter::RouteNames), -1 for none

    std::string get_header_value(const std::string& name) const;
    bool has_param(const std::string& name) const { return params.count(name) != 0; }
    std::string get_param_value(const std::string& name) const;
};

struct HttpResponse {
    int status = 200;
    HttpHeaders headers;
    std::string body;
    bool storageFailed = false;  // the store failed it (StorageFailed), for the metrics

    void set_header(const std::string& name, const std::string& value);
    std::string get_header_value(const std::string& name) const;
    void set_content(std::string content, const std::string& contentType);
    void set_redirect(const std::string& location, int status = 302);
};

using HttpHandler = std::function<void(const HttpRequest&, HttpResponse&)>;

class HttpRouter {
public:
    void Get(const std::string& pattern, HttpHandler h) { Add("GET", pattern, std::move(h)); }
    void Put(const std::string& pattern, HttpHandler h) { Add("PUT", pattern, std::move(h)); }
    void Post(const std::string& pattern, HttpHandler h) { Add("POST", pattern, std::move(h)); }
    void Patch(const std::string& pattern, HttpHandler h) { Add("PATCH", pattern, std::move(h)); }
    void Delete(const std::string& pattern, HttpHandler h) { Add("DELETE", pattern, std::move(h)); }
    void Options(const std::string& pattern, HttpHandler h) { Add("OPTIONS", pattern, std::move(h)); }
    // Runs before routing; true when it has answered.
    void SetPreRouting(std::function<bool(const HttpRequest&, HttpResponse&)> h) {
        preRouting_ = std::move(h);
    }

    // The first route of the method whose pattern matches the whole path answers; HEAD is GET
    // without the body. No route: 404.
    void Dispatch(HttpRequest& req, HttpResponse& res) const;
    // "METHOD pattern" of each route, by the index Dispatch leaves in HttpRequest::route.
    const std::vector<std::string>& RouteNames() const { return names_; }

private:
    struct Route {
        int id;
        // A pattern that is plain text, or plain text then ".*", is compared as text: a regex
        // costs far more than the quickest requests themselves.
        enum class Kind { Exact, Prefix, Pattern } kind;
        std::string text;
        std::regex pattern;
        HttpHandler handler;
    };
    void Add(const std::string& method, const std::string& pattern, HttpHandler h);
    std::map<std::string, std::vector<Route>> routes_;
    std::function<bool(const HttpRequest&, HttpResponse&)> preRouting_;
    std::vector<std::string> names_;
};

// %XX decoded; `plusIsSpace` for query text.
std::string DecodeUrl(std::string_view text, bool plusIsSpace);
// Splits "path?query" into the decoded path and parameters.
void ParseTarget(std::string_view target, HttpRequest& req);

}  // namespace services
