// The manual's search: every page's sections, listed at build time in
// search-index.js (almanorHelpIndex), matched against the words typed.
(function () {
  "use strict";
  function words(text) {
    return text.toLowerCase().split(/[^a-z0-9%&.<>()]+/).filter(function (w) { return w.length > 0; });
  }
  function search(query) {
    var wanted = words(query);
    if (wanted.length === 0) return [];
    var hits = [];
    (window.almanorHelpIndex || []).forEach(function (entry) {
      var title = entry.title.toLowerCase();
      var text = entry.text.toLowerCase();
      var score = 0;
      for (var i = 0; i < wanted.length; i++) {
        var w = wanted[i];
        var inTitle = title.indexOf(w) >= 0;
        var inText = text.indexOf(w) >= 0;
        if (!inTitle && !inText) return;
        score += (inTitle ? 10 : 0) + (inText ? 1 : 0);
      }
      hits.push({ entry: entry, score: score });
    });
    hits.sort(function (a, b) { return b.score - a.score; });
    return hits.slice(0, 40);
  }
  function excerpt(text, query) {
    var w = words(query)[0] || "";
    var at = Math.max(0, text.toLowerCase().indexOf(w) - 60);
    return (at > 0 ? "\u2026" : "") + text.substr(at, 180) + "\u2026";
  }
  function show(query) {
    var list = document.getElementById("results");
    if (!list) return;
    list.innerHTML = "";
    var heading = document.getElementById("results-heading");
    if (query.trim() === "") { if (heading) heading.style.display = "none"; return; }
    var hits = search(query);
    if (heading) {
      heading.style.display = "";
      heading.textContent = hits.length === 0 ? "Nothing found for \u201c" + query + "\u201d"
                                              : "Found for \u201c" + query + "\u201d";
    }
    hits.forEach(function (hit) {
      var li = document.createElement("li");
      var a = document.createElement("a");
      a.href = hit.entry.page + (hit.entry.anchor ? "#" + hit.entry.anchor : "");
      a.textContent = hit.entry.title === hit.entry.pageTitle
                          ? hit.entry.title : hit.entry.pageTitle + ": " + hit.entry.title;
      var where = document.createElement("div");
      where.className = "where";
      where.textContent = excerpt(hit.entry.text, query);
      li.appendChild(a);
      li.appendChild(where);
      list.appendChild(li);
    });
  }
  // index.html#topicN: a help topic of the program; go to the page that holds it.
  function followTopic() {
    var m = /^#topic(\d+)$/.exec(window.location.hash);
    if (!m) return;
    var row = document.getElementById("topic" + m[1]);
    var link = row ? row.querySelector("a.topic-link") : null;
    if (row && !link) return;  // the topic is on this page
    var page = (window.almanorHelpTopics || {})[m[1]];
    if (page) window.location.replace(page + "#topic" + m[1]);
    else if (link) window.location.replace(link.href);
  }
  window.addEventListener("DOMContentLoaded", function () {
    followTopic();
    var box = document.getElementById("search");
    if (!box) return;
    var m = /[?&]q=([^&]*)/.exec(window.location.search);
    var q = m ? decodeURIComponent(m[1].replace(/\+/g, " ")) : "";
    box.value = q;
    show(q);
    box.addEventListener("input", function () { show(box.value); });
  });
})();
