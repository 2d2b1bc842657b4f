#include "services/Leaderboard.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace services {
namespace {

using Json = nlohmann::json;

// The page asks for fresh standings this often while the tournament runs.
constexpr int kPollSeconds = 5;

constexpr const char* kStyle = R"css(
:root { color-scheme: dark; }
* { box-sizing: border-box; }
body { margin: 0; font: 16px/1.4 system-ui, -apple-system, "Segoe UI", Roboto, sans-serif;
       background: #0d3b24; color: #f4f1e8; }
main { max-width: 760px; margin: 0 auto; padding: 16px; }
h1 { font-size: 1.6rem; margin: 8px 0 4px; color: #f5c542; overflow-wrap: anywhere; }
.facts { display: flex; flex-wrap: wrap; gap: 8px 20px; margin: 8px 0 16px; color: #cfe3d6; }
.facts b { color: #fff; }
table { width: 100%; border-collapse: collapse; background: rgba(255,255,255,.06);
        border-radius: 12px; overflow: hidden; }
th, td { padding: 10px 12px; text-align: left; }
th { font-size: .8rem; text-transform: uppercase; letter-spacing: .06em; color: #9fc2ad;
     background: rgba(0,0,0,.25); }
tbody tr:nth-child(even) { background: rgba(255,255,255,.04); }
td.rank { width: 3.5em; font-weight: 700; color: #f5c542; }
td.player { overflow-wrap: anywhere; }
td.score, th.score { text-align: right; font-variant-numeric: tabular-nums; font-weight: 700; }
.empty { padding: 24px; text-align: center; color: #9fc2ad; }
footer { margin-top: 12px; font-size: .8rem; color: #9fc2ad; }
@media (min-width: 720px) { body { font-size: 18px; } h1 { font-size: 2.2rem; } }
)css";

// Rebuilds the rows from the JSON form with textContent only, so no name is ever read as HTML.
constexpr const char* kScript = R"js(
(function () {
  var board = document.getElementById('board');
  var id = board.getAttribute('data-id');
  var endsAt = Date.parse(board.getAttribute('data-ends'));
  var startsAt = Date.parse(board.getAttribute('data-starts'));
  function two(n) { return (n < 10 ? '0' : '') + n; }
  function left(ms) {
    if (ms <= 0) return 'ended';
    var s = Math.ceil(ms / 1000), d = Math.floor(s / 86400), h = Math.floor(s % 86400 / 3600);
    var m = Math.floor(s % 3600 / 60);
    return (d > 0 ? d + 'd ' : '') + h + ':' + two(m) + ':' + two(s % 60);
  }
  function tick() {
    var now = Date.now();
    document.getElementById('time-left').textContent =
        now < startsAt ? 'starts in ' + left(startsAt - now) : left(endsAt - now);
  }
  function cell(row, cls, text) {
    var td = document.createElement('td');
    td.className = cls;
    td.textContent = text;
    row.appendChild(td);
  }
  function show(data) {
    document.getElementById('entrants').textContent = data.entrants;
    var body = document.getElementById('rows');
    while (body.firstChild) body.removeChild(body.firstChild);
    data.standings.forEach(function (s) {
      var row = document.createElement('tr');
      cell(row, 'rank', s.rank);
      cell(row, 'player', s.name);
      cell(row, 'score', s.score);
      body.appendChild(row);
    });
    document.getElementById('none').hidden = data.standings.length > 0;
  }
  var polls = 0;
  function poll() {
    if (Date.now() > endsAt + 60000) return;
    fetch(encodeURIComponent(id) + '.json', {cache: 'no-store'})
        .then(function (r) { return r.ok ? r.json() : null; })
        .then(function (data) {
          if (!data) return;
          show(data);
          board.setAttribute('data-updates', ++polls);
        })
        .catch(function () {})
        .then(function () { setTimeout(poll, POLL_MS); });
  }
  tick();
  setInterval(tick, 1000);
  setTimeout(poll, POLL_MS);
})();
)js";

std::string State(const TournamentRow& t, int64_t now) {
    if (now < t.startsAt) return "upcoming";
    return now < t.endsAt ? "running" : "ended";
}

std::string LeftText(int64_t seconds) {
    if (seconds <= 0) return "ended";
    const int64_t d = seconds / 86400, h = seconds % 86400 / 3600, m = seconds % 3600 / 60,
                  s = seconds % 60;
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(h),
                  static_cast<long long>(m), static_cast<long long>(s));
    return (d > 0 ? std::to_string(d) + "d " : "") + text;
}

}  // namespace

std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

Json LeaderboardJson(const TournamentRow& t, const Tournaments::Standing& standing, int64_t now) {
    Json rows = Json::array();
    int64_t rank = 0, place = 0;
    std::optional<int32_t> previous;
    for (const EntryRow& e : standing.top) {
        ++place;
        // Equal scores share a place; the next score takes the place after all of them.
        if (!previous || *e.score != *previous) rank = place;
        previous = e.score;
        rows.push_back({{"rank", rank}, {"player", e.player}, {"name", e.name},
                        {"score", *e.score}, {"reportedAt", UtcText(e.reportedAt)},
                        {"watch", e.recordKept}});
    }
    const int64_t left = now < t.startsAt ? (t.endsAt - t.startsAt) / 1000
                                          : std::max<int64_t>(0, (t.endsAt - now + 999) / 1000);
    return {{"id", t.id},
            {"startsAt", UtcText(t.startsAt)},
            {"endsAt", UtcText(t.endsAt)},
            {"state", State(t, now)},
            {"secondsLeft", left},
            {"entrants", standing.entrants},
            {"standings", rows}};
}

std::string LeaderboardPage(const Json& board) {
    const std::string id = EscapeHtml(board["id"].get<std::string>());
    std::string rows;
    for (const Json& s : board["standings"]) {
        rows += "<tr><td class=\"rank\">" + std::to_string(s["rank"].get<int64_t>()) +
                "</td><td class=\"player\">" + EscapeHtml(s["name"].get<std::string>()) +
                "</td><td class=\"score\">" + std::to_string(s["score"].get<int64_t>()) +
                "</td></tr>\n";
    }
    const bool running = board["state"] != "ended";
    std::string script = kScript;
    const std::string marker = "POLL_MS";
    for (size_t at; (at = script.find(marker)) != std::string::npos;)
        script.replace(at, marker.size(), std::to_string(kPollSeconds * 1000));
    const std::string state = board["state"].get<std::string>();
    const std::string left = state == "upcoming" ? "starts soon"
                                                 : LeftText(board["secondsLeft"].get<int64_t>());
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>" + id + " \xC2\xB7 Cardivo leaderboard</title>\n<style>" + kStyle +
           "</style>\n</head>\n<body>\n<main id=\"board\" data-id=\"" + id + "\" data-starts=\"" +
           EscapeHtml(board["startsAt"].get<std::string>()) + "\" data-ends=\"" +
           EscapeHtml(board["endsAt"].get<std::string>()) + "\">\n<h1>" + id + "</h1>\n"
           "<div class=\"facts\"><span>Time left <b id=\"time-left\">" + left +
           "</b></span><span>Entrants <b id=\"entrants\">" +
           std::to_string(board["entrants"].get<int64_t>()) +
           "</b></span></div>\n<table>\n<thead><tr><th>Rank</th><th>Player</th>"
           "<th class=\"score\">Score</th></tr></thead>\n<tbody id=\"rows\">\n" + rows +
           "</tbody>\n</table>\n<p class=\"empty\" id=\"none\"" +
           (board["standings"].empty() ? "" : " hidden") + ">No scores yet.</p>\n"
           "<footer>Cardivo tournament \xC2\xB7 ends " +
           EscapeHtml(board["endsAt"].get<std::string>()) + "</footer>\n</main>\n" +
           (running ? "<script>" + script + "</script>\n" : std::string()) + "</body>\n</html>\n";
}

}  // namespace services
