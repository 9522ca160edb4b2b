// The script of korvanek-report's page. The machines travel as one JSON block
// (id "report-data") and the script builds the tables' rows and the charts' bars
// from it: rows are made as they scroll into view, in blocks the browser
// draws only near the view (10,000 rows laid out at once take seconds), a
// sort orders an index array, and a chart of very many machines shows its
// ends rather than every bar. Every text from a file goes in as a node's
// text, never as markup.
// These comments stay out of the page (the build drops every line that is a
// comment): a comment may only stand on a line of its own, and the page holds
// no "//" at all, so none can be taken for an address.
(function () {
  "use strict";
  var data = JSON.parse(document.getElementById("report-data").textContent);
  var count = data.count;
// Rows made at a time, as the table scrolls; each such block is a tbody of
// its own that the browser draws only when it is near the view.
  var kChunk = 200;
// Rows of the longest texts per column measured for the columns' widths.
  var kSampled = 4;
  var collator = new Intl.Collator();
  var chartsFollowTable = false;

  function element(tag, className, text) {
    var node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }
// A count with its noun in the Czech form for it: 1 stroj, 3 stroje, 5 stroju.
  function machinesText(number, one, few, many) {
    return number + " " + (number === 1 ? one : number >= 2 && number <= 4 ? few : many);
  }

// A table whose rows are made from a grid (columns, and per column the
// cells' texts and, for a number column, the numbers it sorts by). It keeps
// its rows' order as an index array (view.order) and makes the rows as they
// scroll into view, kChunk at a time, each lot a tbody of its own (the style
// draws a block only near the view, its columns as wide as measure() fixed
// them); printing or the button makes them all.
// Sorting: the first click on a heading orders numbers highest first and
// texts from A, the next click turns the order; ties keep the report's order.
// Each order is made once and kept. sorted() is called after each sort.
  function sortableTable(id, grid, sorted) {
    var table = document.getElementById(id);
    var heads = table.tHead.rows[0].cells;
    var box = document.getElementById(id + "-box");
    var status = document.getElementById(id + "-status");
    var whole = document.getElementById(id + "-all");
    var view = {order: [], table: table};
    for (var i = 0; i < grid.count; ++i) view.order.push(i);
    var shownRows = 0, orders = {}, rowHeight = 0;
    function row(index) {
      var tr = document.createElement("tr");
      for (var c = 0; c < grid.columns.length; ++c) {
        var column = grid.columns[c];
        var text = grid.cells[c].texts[index];
        var cell = element("td", column.number ? (text === "-" ? "number unmeasured" : "number") : "");
        if (column.wrap) cell.appendChild(element("div", "", text));
        else cell.textContent = text;
        tr.appendChild(cell);
      }
      return tr;
    }
// The columns' widths, fixed once for every block of rows: a table laid out
// the usual way, out of sight, of the heading and, per column, the rows of
// its longest texts; its cells' widths become the grid's columns. The first
// rows in order, measured with them, give a row's height for the blocks not
// yet drawn.
    function measure() {
      var first = view.order.slice(0, kSampled * 2), sample = {};
      grid.cells.forEach(function (column) {
        var longest = [];
        for (var i = 0; i < grid.count; ++i) {
          var length = column.texts[i].length;
          if (longest.length < kSampled || length > longest[kSampled - 1][0]) {
            longest.push([length, i]);
            longest.sort(function (a, b) { return b[0] - a[0]; });
            longest.length = Math.min(longest.length, kSampled);
          }
        }
        longest.forEach(function (entry) { sample[entry[1]] = true; });
      });
      var probe = element("table", "measure");
      probe.appendChild(table.tHead.cloneNode(true));
// Every heading with its sort mark, so that a column has room for it whichever is sorted.
      Array.prototype.forEach.call(probe.tHead.rows[0].cells, function (head) { head.setAttribute("aria-sort", "descending"); });
      var body = element("tbody");
      first.forEach(function (index) { body.appendChild(row(index)); sample[index] = false; });
      Object.keys(sample).forEach(function (index) { if (sample[index]) body.appendChild(row(+index)); });
      probe.appendChild(body);
      box.appendChild(probe);
      var widths = Array.prototype.map.call(probe.tHead.rows[0].cells, function (head) {
        return Math.ceil(head.getBoundingClientRect().width) + "px";
      });
      var height = 0;
      for (var r = 0; r < first.length; ++r) height += body.rows[r].getBoundingClientRect().height;
      rowHeight = first.length ? height / first.length : 0;
      box.removeChild(probe);
      table.style.setProperty("--columns", widths.join(" "));
      table.classList.add("blocks");
    }
    function appendRows(upTo) {
      upTo = Math.min(upTo, grid.count);
      var blocks = document.createDocumentFragment();
      while (shownRows < upTo) {
        var body = document.createElement("tbody");
        var end = Math.min(shownRows + kChunk, upTo);
        body.style.containIntrinsicSize = "auto " + Math.round((end - shownRows) * rowHeight) + "px";
        for (; shownRows < end; ++shownRows) body.appendChild(row(view.order[shownRows]));
        blocks.appendChild(body);
      }
      table.appendChild(blocks);
      status.textContent = shownRows < grid.count ? "Zobrazeno " + shownRows + " z " + grid.count +
          " radku, dalsi pribudou pri posunu tabulky." : "";
      whole.hidden = shownRows >= grid.count;
    }
    function fill() {
      while (table.tBodies.length) table.removeChild(table.tBodies[0]);
      shownRows = 0;
      box.scrollTop = 0;
      appendRows(kChunk);
    }
    box.addEventListener("scroll", function () {
      if (shownRows < grid.count && box.scrollTop + 2 * box.clientHeight >= box.scrollHeight)
        appendRows(shownRows + kChunk);
    }, {passive: true});
    whole.addEventListener("click", function () { appendRows(grid.count); });
    window.addEventListener("beforeprint", function () { appendRows(grid.count); });
    function sortedOrder(column, descending) {
      var name = column + (descending ? "d" : "a");
      if (orders[name]) return orders[name];
      var indices = [];
      for (var i = 0; i < grid.count; ++i) indices.push(i);
      var numbers = grid.cells[column].numbers, texts = grid.cells[column].texts;
      var sign = descending ? -1 : 1;
      indices.sort(numbers ? function (a, b) { return sign * (numbers[a] - numbers[b]) || a - b; }
                           : function (a, b) { return sign * collator.compare(texts[a], texts[b]) || a - b; });
      orders[name] = indices;
      return indices;
    }
    function sortBy(column) {
      var head = heads[column];
      var current = head.getAttribute("aria-sort");
      var descending = current ? current === "ascending" : grid.columns[column].number;
      view.order = sortedOrder(column, descending);
      for (var i = 0; i < heads.length; ++i) heads[i].removeAttribute("aria-sort");
      head.setAttribute("aria-sort", descending ? "descending" : "ascending");
      fill();
      if (sorted) sorted();
    }
    Array.prototype.forEach.call(heads, function (head, column) {
      head.tabIndex = 0;
      head.addEventListener("click", function () { sortBy(column); });
      head.addEventListener("keydown", function (event) {
        if (event.key === "Enter" || event.key === " ") { event.preventDefault(); sortBy(column); }
      });
    });
    measure();
    fill();
// A phone's width narrows some columns: measured again when it changes.
    window.matchMedia("(max-width:40em)").addEventListener("change", measure);
    return view;
  }

  var machines = sortableTable("machines", data, function () {
    chartsFollowTable = true;
    drawCharts();
  });
  if (data.summary) sortableTable("summary", data.summary, null);

  // One vertical line of a chart's track, at a percentage, as a gradient: the
  // grid lines of the ticks are the track's background.
  function line(at, width, colour) {
    var from = at > 0 ? "calc(" + at + "% - " + width + "px)" : "0px", to = at > 0 ? at + "%" : width + "px";
    return "linear-gradient(90deg,transparent " + from + "," + colour + " " + from + "," + colour + " " + to +
        ",transparent " + to + ")";
  }
// Each chart starts in the order of its own values (the measured ones highest
// first, then the rest: chart.own) and after a click on a heading follows the
// table's order.
  data.charts.forEach(function (chart) {
    chart.box = document.getElementById("chart-" + chart.id);
    chart.caption = document.getElementById("caption-" + chart.id);
    var measured = new Uint8Array(count);
    chart.order.forEach(function (machine) { measured[machine] = 1; });
    chart.own = chart.order.slice();
    for (var i = 0; i < count; ++i) if (!measured[i]) chart.own.push(i);
    var lines = chart.ticks.map(function (tick) { return line(tick[0], 1, "#c8c8c8"); });
    chart.box.style.setProperty("--grid", lines.length ? lines.join(",") : "none");
    // The reference machine's line is drawn above the bars (the style's
    // .track::after), so that a bar past it does not hide it.
    if (chart.referenceBar !== null) {
      chart.box.classList.add("with-reference");
      chart.box.style.setProperty("--reference", chart.referenceBar + "%");
    }
  });
  function axisRow(chart) {
    var row = element("div", "row axis");
    row.appendChild(element("div", "spacer"));
    var ticks = element("div", "ticks");
    chart.ticks.forEach(function (tick, t) {
      var place = t === 0 ? " first" : t % 2 ? " odd" : "";
      var mark = element("span", "tick" + place, tick[1]);
      mark.style.left = tick[0] + "%";
      ticks.appendChild(mark);
    });
    row.appendChild(ticks);
    row.appendChild(element("div", "spacer"));
    return row;
  }
  function machineRow(chart, machine) {
    var row = element("div", machine === data.reference ? "row reference" : "row");
    var label = element("div", "label", data.labels[machine]);
    label.title = data.titles[machine];
    row.appendChild(label);
    var track = element("div", "track");
    var bar = chart.bars[machine];
    if (bar >= 0) {
      var fill = element("div", "bar");
      fill.style.width = bar + "%";
      track.appendChild(fill);
    }
    row.appendChild(track);
    row.appendChild(element("div", bar >= 0 ? "value" : "value unmeasured", chart.texts[machine]));
    return row;
  }
  function groupRow(group) {
    var row = element("div", "row group");
    row.appendChild(element("div", "label", group.label));
    var track = element("div", "track");
    if (group.bar >= 0) {
      var span = element("div", "span");
      span.style.left = group.low + "%";
      span.style.width = Math.max(group.high - group.low, 0) + "%";
      track.appendChild(span);
      var fill = element("div", "bar");
      fill.style.width = group.bar + "%";
      track.appendChild(fill);
    }
    row.appendChild(track);
    row.appendChild(element("div", group.bar >= 0 ? "value" : "value unmeasured", group.text));
    return row;
  }
// Of very many machines (more than data.allBars) a chart shows data.ends at
// each end of its order and the reference machine, with the skipped ones
// counted between.
  function drawChart(chart) {
    var sequence = chartsFollowTable ? machines.order : chart.own;
    var ranked = chartsFollowTable ? count : chart.order.length;
    var positions = [];
    if (count <= data.allBars) {
      for (var p = 0; p < count; ++p) positions.push(p);
    } else {
      for (var p = 0; p < ranked; ++p) if (p < data.ends || p >= ranked - data.ends) positions.push(p);
      var reference = data.reference >= 0 ? sequence.indexOf(data.reference) : -1;
      if (reference >= data.ends && reference < ranked - data.ends) {
        positions.push(reference);
        positions.sort(function (a, b) { return a - b; });
      }
    }
    var parts = document.createDocumentFragment();
    parts.appendChild(axisRow(chart));
    if (chart.groups.length) {
      parts.appendChild(element("div", "gap part", "Skupiny (pocet stroju): sloupec po median, ramecek od minima po maximum"));
      chart.groups.forEach(function (group) { parts.appendChild(groupRow(group)); });
      parts.appendChild(element("div", "gap part", "Stroje"));
    }
    var last = -1;
    function gap(skipped) {
      parts.appendChild(element("div", "gap", "\u2026 " + machinesText(skipped, "dalsi stroj", "dalsi stroje", "dalsich stroju") + " \u2026"));
    }
    positions.forEach(function (position) {
      if (position > last + 1) gap(position - last - 1);
      parts.appendChild(machineRow(chart, sequence[position]));
      last = position;
    });
    if (count > data.allBars && last < ranked - 1) gap(ranked - 1 - last);
    if (count > data.allBars && ranked < count)
      parts.appendChild(element("div", "gap", "Nezmereno: " + machinesText(count - ranked, "stroj", "stroje", "stroju")));
    if (positions.length > 25) parts.appendChild(axisRow(chart));
    chart.box.textContent = "";
    chart.box.appendChild(parts);

    var caption = [chart.ticks.length === 0 ? "Zadna hodnota nebyla zmerena." :
                   chart.logarithmic ? "Logaritmicka osa (dekady)." : "Linearni osa."];
    if (chartsFollowTable) {
      var sortedHead = machines.table.querySelector("th[aria-sort]");
      caption.push("Poradi jako v tabulce (" + sortedHead.textContent + ", " +
                   (sortedHead.getAttribute("aria-sort") === "descending" ? "sestupne" : "vzestupne") + ").");
    } else {
      caption.push("Serazeno podle hodnoty, nejvyssi prvni.");
    }
    if (count > data.allBars)
      caption.push("Zobrazeno prvnich a poslednich " + data.ends + " z " + machinesText(count, "stroje", "stroju", "stroju") +
                   (data.reference >= 0 ? " a referencni stroj." : "."));
    if (chart.referenceText) caption.push(chart.referenceText);
    if (chart.note) caption.push(chart.note);
    chart.caption.textContent = caption.join(" ");
  }
  function drawCharts() { data.charts.forEach(drawChart); }

  drawCharts();
})();
