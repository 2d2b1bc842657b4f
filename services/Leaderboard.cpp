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
h2 { font-size: .8rem; text-transform: uppercase; letter-spacing: .06em; color: #9fc2ad;
     margin: 24px 0 8px; }
.facts { display: flex; flex-wrap: wrap; gap: 8px 20px; margin: 8px 0 16px; color: #cfe3d6; }
.facts b { color: #fff; }
table { width: 100%; border-collapse: collapse; background: rgba(255,255,255,.06);
        border-radius: 12px; overflow: hidden; }
th, td { padding: 10px 12px; text-align: left; }
th { font-size: .8rem; text-transform: uppercase; letter-spacing: .06em; color: #9fc2ad;
     background: rgba(0,0,0,.25); }
tbody tr:nth-child(even) { background: rgba(255,255,255,.04); }
tbody tr.you { background: rgba(245,197,66,.22); box-shadow: inset 4px 0 #f5c542; }
tr.you td.player::after { content: "you"; margin-left: .5em; padding: 1px 6px; border-radius: 6px;
                          font-size: .75rem; font-weight: 700; background: #f5c542;
                          color: #0d3b24; vertical-align: middle; }
tr.gap td { padding: 2px 12px; color: #9fc2ad; text-align: center; }
td.rank { width: 3.5em; font-weight: 700; color: #f5c542; }
td.player { overflow-wrap: anywhere; }
td.score, th.score { text-align: right; font-variant-numeric: tabular-nums; font-weight: 700; }
td.watch, th.watch { display: none; width: 4.5em; text-align: right; padding-left: 0; }
table.watching td.watch, table.watching th.watch { display: table-cell; }
td.watch a { color: #0d3b24; background: #8fd19e; padding: 3px 8px; border-radius: 8px;
             font-size: .85rem; font-weight: 700; text-decoration: none; }
.empty, .note { padding: 16px; text-align: center; color: #9fc2ad; margin: 0; }
ul.tournaments { list-style: none; padding: 0; margin: 0; }
ul.tournaments li { display: flex; flex-wrap: wrap; justify-content: space-between; gap: 4px 12px;
                    padding: 10px 12px; border-bottom: 1px solid rgba(255,255,255,.08); }
ul.tournaments a { color: #f4f1e8; font-weight: 600; }
ul.tournaments li.here a { color: #f5c542; }
ul.tournaments .when { color: #9fc2ad; font-size: .9rem; }
@media (min-width: 720px) { body { font-size: 18px; } h1 { font-size: 2.2rem; } }
)css";

// Rebuilds the rows from the JSON form with textContent only, so no name is ever read as HTML;
// writes every time in the viewer's own time zone.
constexpr const char* kScript = R"js(
(function () {
  var board = document.getElementById('board');
  var id = board.getAttribute('data-id');
  var source = board.getAttribute('data-source');
  var viewer = board.getAttribute('data-viewer');
  var places = +board.getAttribute('data-places');
  var endsAt = Date.parse(board.getAttribute('data-ends'));
  var startsAt = Date.parse(board.getAttribute('data-starts'));
  function span(ms) {
    if (ms < 60000) return Math.max(1, Math.ceil(ms / 1000)) + ' s';
    var m = Math.floor(ms / 60000), d = Math.floor(m / 1440), h = Math.floor(m % 1440 / 60);
    if (d > 0) return d + ' d ' + h + ' h';
    return h > 0 ? h + ' h ' + m % 60 + ' min' : m + ' min';
  }
  function when(ms) {
    return new Date(ms).toLocaleString(undefined, {weekday: 'short', day: 'numeric',
        month: 'short', hour: '2-digit', minute: '2-digit'});
  }
  function state(starts, ends, now) {
    if (now < starts) return 'starts in ' + span(starts - now) + ' \u00b7 ' + when(starts);
    if (now < ends) return 'ends in ' + span(ends - now) + ' \u00b7 ' + when(ends);
    return 'ended ' + when(ends);
  }
  // Rolling rounds are named by their start in UTC: the viewer reads it in their own time.
  function title(name) {
    var m = /^rolling-(\d{4})(\d\d)(\d\d)-(\d\d)(\d\d)$/.exec(name);
    if (!m) return name;
    var t = Date.UTC(+m[1], m[2] - 1, +m[3], +m[4], +m[5]);
    return 'Round of ' + new Date(t).toLocaleTimeString(undefined,
        {hour: '2-digit', minute: '2-digit'});
  }
  function tick() {
    var now = Date.now();
    document.getElementById('time-left').textContent = state(startsAt, endsAt, now);
    var items = document.querySelectorAll('ul.tournaments li');
    for (var i = 0; i < items.length; ++i) {
      var li = items[i];
      li.querySelector('.when').textContent = state(Date.parse(li.getAttribute('data-starts')),
          Date.parse(li.getAttribute('data-ends')), now);
    }
  }
  function cell(row, cls, text) {
    var td = document.createElement('td');
    td.className = cls;
    td.textContent = text;
    row.appendChild(td);
    return td;
  }
  function add(body, s, you) {
    var row = document.createElement('tr');
    if (you) row.className = 'you';
    cell(row, 'rank', s.rank);
    cell(row, 'player', s.name);
    cell(row, 'score', s.score);
    var watch = cell(row, 'watch', '');
    if (s.watch === true) {
      var a = document.createElement('a');
      a.href = '/tournaments/' + encodeURIComponent(id) + '/records/' + s.player + '/video.mp4';
      a.textContent = 'Watch';
      watch.appendChild(a);
    }
    body.appendChild(row);
  }
  function gap(body) {
    var row = document.createElement('tr');
    row.className = 'gap';
    cell(row, '', '\u22ef').colSpan = 4;
    body.appendChild(row);
  }
  // The top places, then the viewer's neighbourhood, with a gap wherever places are left out.
  function show(data) {
    if (data.id !== id) { location.reload(); return; }
    document.getElementById('entrants').textContent = data.entrants;
    var body = document.getElementById('rows');
    while (body.firstChild) body.removeChild(body.firstChild);
    var rows = data.standings, mine = -1;
    for (var i = 0; i < rows.length; ++i) if (viewer && String(rows[i].player) === viewer) mine = i;
    var watching = rows.some(function (r) { return r.watch === true; });
    document.getElementById('table').className = watching ? 'watching' : '';
    var last = -1;
    for (var j = 0; j < rows.length; ++j) {
      if (j >= places && (mine < 0 || Math.abs(j - mine) > 2)) continue;
      if (j !== last + 1) gap(body);
      add(body, rows[j], j === mine);
      last = j;
    }
    var you = data.you;
    if (mine < 0 && you && you.score !== null && you.score !== undefined) {
      gap(body);
      add(body, you, true);
    }
    document.getElementById('none').hidden = rows.length > 0;
  }
  var polls = 0;
  function poll() {
    if (source !== 'current' && Date.now() > endsAt + 60000) return;
    fetch(encodeURIComponent(source) + '.json' + (viewer ? '?player=' + viewer : ''),
          {cache: 'no-store'})
        .then(function (r) { return r.ok ? r.json() : null; })
        .then(function (data) {
          if (!data) return;
          show(data);
          board.setAttribute('data-updates', ++polls);
        })
        .catch(function () {})
        .then(function () { setTimeout(poll, POLL_MS); });
  }
  document.getElementById('title').textContent = title(id);
  var links = document.querySelectorAll('ul.tournaments a');
  for (var k = 0; k < links.length; ++k) links[k].textContent = title(links[k].textContent);
  tick();
  setInterval(tick, 1000);
  setTimeout(poll, POLL_MS);
})();
)js";

// The start belongs to the tournament and the end does not: at exactly startsAt it is running, at
// exactly endsAt it has ended.
std::string State(const TournamentRow& t, int64_t now) {
    if (now < t.startsAt) return "upcoming";
    return now < t.endsAt ? "running" : "ended";
}

// What the page says before its script writes it in the viewer's own time.
std::string StateText(const std::string& state, const std::string& startsAt,
                      const std::string& endsAt) {
    auto utc = [](std::string t) {
        // "2027-01-06T18:00:00Z" -> "2027-01-06 18:00 UTC"
        return t.size() >= 16 ? t.substr(0, 10) + " " + t.substr(11, 5) + " UTC" : t;
    };
    if (state == "upcoming") return "starts " + utc(startsAt);
    return (state == "running" ? "ends " : "ended ") + utc(endsAt);
}

std::string Row(const Json& s, const std::string& id, bool you) {
    const std::string player = std::to_string(s["player"].get<int64_t>());
    std::string watch;
    if (s.value("watch", false))
        watch = "<a href=\"/tournaments/" + EscapeHtml(id) + "/records/" + player +
                "/video.mp4\">Watch</a>";
    return std::string(you ? "<tr class=\"you\">" : "<tr>") + "<td class=\"rank\">" +
           std::to_string(s["rank"].get<int64_t>()) + "</td><td class=\"player\">" +
           EscapeHtml(s["name"].get<std::string>()) + "</td><td class=\"score\">" +
           std::to_string(s["score"].get<int64_t>()) + "</td><td class=\"watch\">" + watch +
           "</td></tr>\n";
}

constexpr const char* kGap = "<tr class=\"gap\"><td colspan=\"4\">\u22ef</td></tr>\n";

// The top places, then the viewer's neighbourhood (or their own row past the board), with a
// gap wherever places are left out: as the page's script lays them out.
std::string Rows(const Json& board, std::optional<int64_t> viewer) {
    const Json& rows = board["standings"];
    const std::string id = board["id"].get<std::string>();
    std::optional<size_t> mine;
    for (size_t i = 0; i < rows.size(); ++i)
        if (viewer && rows[i]["player"] == *viewer) mine = i;
    std::string out;
    std::optional<size_t> last;
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool near = mine && (i > *mine ? i - *mine : *mine - i) <= 2;
        if (i >= static_cast<size_t>(kPagePlaces) && !near) continue;
        if (i != (last ? *last + 1 : 0)) out += kGap;
        out += Row(rows[i], id, mine == i);
        last = i;
    }
    const auto you = board.find("you");
    if (!mine && you != board.end() && you->is_object() && (*you)["score"].is_number())
        out += kGap + Row(*you, id, true);
    return out;
}

}  // namespace

// Replaces characters one by one in a single pass, so an ampersand that it writes itself is not
// escaped again. Both kinds of quote are covered because the page also puts the results inside
// attributes. Bytes of multi-byte UTF-8 characters pass through unchanged.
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

std::string LeaderboardPage(const Json& board, const PageView& view) {
    const std::string id = EscapeHtml(board["id"].get<std::string>());
    const std::string viewer = view.viewer ? std::to_string(*view.viewer) : "";
    std::string script = kScript;
    const std::string marker = "POLL_MS";
    for (size_t at; (at = script.find(marker)) != std::string::npos;)
        script.replace(at, marker.size(), std::to_string(kPollSeconds * 1000));
    const std::string state = board["state"].get<std::string>();
    const std::string startsAt = board["startsAt"].get<std::string>();
    const std::string endsAt = board["endsAt"].get<std::string>();
    std::string list;
    for (const TournamentRow& t : view.recent) {
        const std::string starts = UtcText(t.startsAt), ends = UtcText(t.endsAt);
        list += std::string(t.id == board["id"] ? "<li class=\"here\"" : "<li") +
                " data-starts=\"" + starts + "\" data-ends=\"" + ends + "\"><a href=\"/tournaments/" +
                EscapeHtml(t.id) + (viewer.empty() ? "" : "?player=" + viewer) + "\">" +
                EscapeHtml(t.id) + "</a><span class=\"when\">" +
                StateText(State(t, view.now), starts, ends) + "</span></li>\n";
    }
    // The column of Watch links shows only when a row has a kept record to watch.
    bool watching = false;
    for (const Json& s : board["standings"]) watching = watching || s.value("watch", false);
    const bool waiting = view.viewer && board.contains("you") && board["you"].is_object() &&
                         !board["you"]["score"].is_number();
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>" + id + " \xC2\xB7 Cardivo leaderboard</title>\n<style>" + kStyle +
           "</style>\n</head>\n<body>\n<main id=\"board\" data-id=\"" + id +
           "\" data-source=\"" + EscapeHtml(view.source) + "\" data-viewer=\"" + viewer +
           "\" data-places=\"" + std::to_string(kPagePlaces) + "\" data-starts=\"" +
           EscapeHtml(startsAt) + "\" data-ends=\"" + EscapeHtml(endsAt) + "\">\n"
           "<h1 id=\"title\">" + id + "</h1>\n"
           "<div class=\"facts\"><b id=\"time-left\">" + StateText(state, startsAt, endsAt) +
           "</b><span>Entrants <b id=\"entrants\">" +
           std::to_string(board["entrants"].get<int64_t>()) +
           "</b></span></div>\n<table id=\"table\"" + (watching ? " class=\"watching\"" : "") +
           ">\n<thead><tr><th>Rank</th><th>Player</th><th class=\"score\">Score</th>"
           "<th class=\"watch\"></th></tr></thead>\n<tbody id=\"rows\">\n" +
           Rows(board, view.viewer) + "</tbody>\n</table>\n<p class=\"empty\" id=\"none\"" +
           (board["standings"].empty() ? "" : " hidden") + ">No scores yet.</p>\n" +
           (waiting ? "<p class=\"note\">Your match is not on the board yet.</p>\n" : "") +
           (list.empty() ? "" : "<h2>Tournaments</h2>\n<ul class=\"tournaments\">\n" + list +
                                    "</ul>\n") +
           "</main>\n<script>" + script + "</script>\n</body>\n</html>\n";
}

}  // namespace services
