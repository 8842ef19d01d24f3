// The review as one self-contained page: inline SVG and CSS, no scripts.
#include <algorithm>
#include <cstdio>

#include "mqz/review_report.h"

namespace mqz {

namespace {

// How many of the costliest moves the page draws a board for, marks on the chart and sets in bold
// in the table; CostliestMoves gives at most this many, and fewer when fewer moves lost points.
constexpr int SHOWN_MOVES = 3;

// The colour-blind tile set of tools/make_art.py: body, symbol ink and
// symbol of colours 1 to 6.
struct TileLook {
  const char* Body;
  const char* Ink;
  const char* Symbol;  // in unit coordinates across the tile
};
// Indexed by the tile value less 1, so a board value of 1 uses the first entry; Board skips any
// value outside 1..MAX_COLOURS and never reads past the end.
const TileLook TILE_LOOKS[mq::MAX_COLOURS] = {
    {"#780000", "#ffffff",
     "<circle cx='.5' cy='.5' r='.24' fill='none' stroke='currentColor' stroke-width='.14'/>"},
    {"#5fd0e1", "#000000", "<polygon points='.5,.17 .84,.78 .16,.78'/>"},
    {"#3cb842", "#000000", "<rect x='.3' y='.3' width='.4' height='.4'/>"},
    {"#fffcaa", "#000000", "<polygon points='.5,.14 .86,.5 .5,.86 .14,.5'/>"},
    {"#961ea0", "#ffffff", "<path d='M.415 .13h.17v.74h-.17zM.13 .415h.74v.17h-.74z'/>"},
    {"#7c7c7c", "#000000",
     "<polygon points='.5,.12 .594,.391 .88,.396 .652,.569 .735,.844 .5,.68 .265,.844 .348,.569 .12,.396 "
     ".406,.391'/>"},
};
// Used for the outline of the group played, its sample in the key and the chart's markers, so all
// three read as the same thing.
constexpr const char* PLAYED_COLOUR = "#d40000";
constexpr const char* BETTER_COLOUR = "#0050ff";
constexpr const char* CHART_COLOUR = "#1a5fb4";

// The chart's drawing area in its own units; the page scales it to the width.
constexpr int CHART_WIDTH = 640;
// The plot runs from x 56 to 620 and from y 12 (the highest score) down to 226 (the lowest); the
// left margin holds the score labels, and the space below 226 holds the move numbers at 244 and
// the word "move" at 258.
constexpr int CHART_HEIGHT = 260;
constexpr int CHART_LEFT = 56;
constexpr int CHART_RIGHT = 620;
constexpr int CHART_TOP = 12;
constexpr int CHART_BOTTOM = 226;

// The row classes 'lost' and 'costliest' set by Table are tinted and bolded here; svg.board's grey
// background shows through the gaps between tiles.
const char* const STYLE =
    "body{font-family:system-ui,sans-serif;margin:0 auto;max-width:62rem;padding:1rem;line-height:1.4;"
    "color:#1c1c1c;background:#fff}"
    "h1{font-size:1.5rem}h2{font-size:1.2rem;margin-top:2rem}"
    ".summary b{font-size:1.15rem}"
    "svg.chart{width:100%;height:auto;display:block}"
    ".costly{display:grid;grid-template-columns:repeat(auto-fit,minmax(16rem,1fr));gap:1.5rem}"
    "svg.board{width:100%;height:auto;display:block;background:#e4e4e4}"
    ".key svg{width:2.2rem;height:1rem;vertical-align:middle}"
    ".scroll{overflow-x:auto}table{border-collapse:collapse;font-variant-numeric:tabular-nums}"
    "th,td{padding:.2rem .6rem;text-align:right;border-bottom:1px solid #ddd}"
    "tr.lost td{background:#fff0e0}tr.costliest td{font-weight:bold}";

// Escapes the five characters that are special in HTML text and in quoted attributes, so the title
// can go in both places.
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        // The cast keeps bytes of 0x80 and above, such as parts of UTF-8 names, out of the
        // control-character test when char is signed; only bytes below 0x20 become '?'.
        out += static_cast<unsigned char>(ch) < 0x20 ? '?' : ch;
    }
  }
  return out;
}

// Two decimals are enough for the chart's units; 56 becomes "56.00".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// One hidden, zero-size SVG holds a group for each colour, with the ids tile1 up to tileN; every
// board's <use href='#tileN'> draws from these, so each symbol is written once per page.
std::string SymbolDefinitions() {
  std::string defs = "<svg width='0' height='0' style='position:absolute' aria-hidden='true'><defs>";
  for (int c = 0; c < mq::MAX_COLOURS; ++c) {
    defs += "<g id='tile" + std::to_string(c + 1) + "'>" + TILE_LOOKS[c].Symbol + "</g>";
  }
  return defs + "</defs></svg>\n";
}

// After each move, the points so far and the best total after it: the best
// final score still within reach. Entry 0 is before the first move.
std::vector<int> WithinReach(const GameReview& review) {
  // A running subtraction: with Best 500 and losses of 0, 20 and 5, the entries are 500, 500, 480
  // and 475, one more than there are moves.
  std::vector<int> reach(1, review.Best);
  for (const MoveReview& m : review.Moves) reach.push_back(reach.back() - m.Lost);
  return reach;
}

std::string Chart(const GameReview& review, const std::vector<int>& costly) {
  const std::vector<int> reach = WithinReach(review);
  const int high = *std::max_element(reach.begin(), reach.end());
  // Keeping low at most high - 1 makes the divisor in y at least 1; when every entry is 500, low
  // becomes 499 and the line runs along the top.
  const int low = std::min(*std::min_element(reach.begin(), reach.end()), high - 1);
  const size_t moves = review.Moves.size();
  // Maps a count of moves onto the plot's width; with 40 moves, k = 20 gives 56 + 564 * 0.5 = 338.
  const auto x = [&](size_t k) {
    return CHART_LEFT + (CHART_RIGHT - CHART_LEFT) * static_cast<double>(k) / moves;
  };
  // The highest value lands on CHART_TOP and the lowest on CHART_BOTTOM; with low 400 and high
  // 500, 450 gives 226 - 214 * 0.5 = 119.
  const auto y = [&](int v) {
    return CHART_BOTTOM - (CHART_BOTTOM - CHART_TOP) * static_cast<double>(v - low) / (high - low);
  };
  std::string svg = "<svg class='chart' viewBox='0 0 " + std::to_string(CHART_WIDTH) + " " +
                    std::to_string(CHART_HEIGHT) +
                    "' role='img' aria-label='best final score within reach after each move'>";
  svg += "<g font-size='13' fill='#444'>";
  // The only labels and grid lines are at the lowest and highest values; the +4 moves the text's
  // baseline down so the label sits level with its line.
  for (const int v : {low, high}) {
    svg += "<text x='" + std::to_string(CHART_LEFT - 6) + "' y='" + Number(y(v) + 4) +
           "' text-anchor='end'>" + std::to_string(v) + "</text>";
    svg += "<line x1='" + std::to_string(CHART_LEFT) + "' x2='" + std::to_string(CHART_RIGHT) + "' y1='" +
           Number(y(v)) + "' y2='" + Number(y(v)) + "' stroke='#ccc'/>";
  }
  // The ticks are at the start, the middle and the end; moves / 2 is integer division, so 41 moves
  // give a middle tick at 20.
  for (const size_t k : {size_t{0}, moves / 2, moves}) {
    svg += "<text x='" + Number(x(k)) + "' y='" + std::to_string(CHART_BOTTOM + 18) +
           "' text-anchor='middle'>" + std::to_string(k) + "</text>";
  }
  svg += "<text x='" + std::to_string((CHART_LEFT + CHART_RIGHT) / 2) + "' y='" +
         std::to_string(CHART_HEIGHT - 2) + "' text-anchor='middle'>move</text></g>";
  // A step line: each H runs level at the previous value to the next move's x, and the V then
  // drops to the new value, so a loss shows as a drop exactly at the move that caused it.
  std::string path = "M" + Number(x(0)) + " " + Number(y(reach[0]));
  for (size_t k = 1; k <= moves; ++k) {
    char step[64];
    std::snprintf(step, sizeof step, "H%.2fV%.2f", x(k), y(reach[k]));
    path += step;
  }
  svg += "<path d='" + path + "' fill='none' stroke='" + CHART_COLOUR + "' stroke-width='3'/>";
  // The costly entries are 0-based move indexes; the marker sits on the value after that move,
  // reach[k + 1], and is labelled with the move's number, k + 1.
  for (const int k : costly) {
    const size_t after = static_cast<size_t>(k) + 1;
    svg += "<circle cx='" + Number(x(after)) + "' cy='" + Number(y(reach[after])) + "' r='6' fill='" +
           PLAYED_COLOUR + "'/><text x='" + Number(x(after)) + "' y='" + Number(y(reach[after]) - 10) +
           "' text-anchor='middle' font-size='13' fill='" + PLAYED_COLOUR + "'>" + std::to_string(after) +
           "</text>";
  }
  return svg + "</svg>\n";
}

// The format receives the column and the row as unit coordinates, one unit for each cell.
void AddEdge(std::string& path, const char* format, int column, int row) {
  char edge[32];
  std::snprintf(edge, sizeof edge, format, column, row);
  path += edge;
}

// The outline the game draws around a selected group, from its own marks.
std::string Outline(const mq::GameState& position, solver::Move cell, const char* colour,
                    const char* dashes) {
  // Working on a copy keeps SelectGroup's marks out of the review's own position, which later
  // boards and sections read again.
  mq::GameState marked = position;
  mq::SelectGroup(marked, cell.Column, cell.Row);
  std::string path;
  for (int c = 0; c < position.GameSettings.Columns; ++c) {
    for (int r = 0; r < position.GameSettings.Rows; ++r) {
      const uint8_t mark = marked.MarkGrid[mq::CellIndex(c, r)];
      if (mark & mq::MARK_EDGE_TOP) AddEdge(path, "M%d %dh1", c, r);
      if (mark & mq::MARK_EDGE_LEFT) AddEdge(path, "M%d %dv1", c, r);
      // A cell spans c to c + 1 across and r to r + 1 down, so its right and bottom edges start at
      // c + 1 and r + 1.
      if (mark & mq::MARK_EDGE_RIGHT) AddEdge(path, "M%d %dv1", c + 1, r);
      if (mark & mq::MARK_EDGE_BOTTOM) AddEdge(path, "M%d %dh1", c, r + 1);
    }
  }
  return "<path d='" + path + "' fill='none' stroke='" + colour +
         "' stroke-width='.14' stroke-linecap='square'" + dashes + "/>";
}

// One unit per cell in the viewBox; the coordinates are built as text, so column 3 gives x '3.05'
// and no float formatting is needed.
std::string Board(const mq::GameState& position, const MoveReview& m) {
  const int columns = position.GameSettings.Columns, rows = position.GameSettings.Rows;
  std::string svg = "<svg class='board' viewBox='0 0 " + std::to_string(columns) + " " +
                    std::to_string(rows) + "' role='img' aria-label='the board before the move'>";
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) {
      const int tile = position.Board[mq::CellIndex(c, r)];
      // Values outside the colour range get no tile and leave the grey background showing.
      if (tile < 1 || tile > mq::MAX_COLOURS) continue;
      const TileLook& look = TILE_LOOKS[tile - 1];
      const std::string cs = std::to_string(c), rs = std::to_string(r);
      svg += "<rect x='" + cs + ".05' y='" + rs + ".05' width='.9' height='.9' rx='.12' fill='" + look.Body +
             "'/>";
      // Fill and color are both set to the ink, because one symbol is drawn by its stroke in
      // currentColor and the others by their fill.
      svg += "<use href='#tile" + std::to_string(tile) + "' x='" + cs + "' y='" + rs + "' fill='" + look.Ink +
             "' color='" + look.Ink + "'/>";
    }
  }
  svg += Outline(position, m.Played, PLAYED_COLOUR, "");
  // The better group is drawn after the played one, so where the two share edges its dashes lie on
  // top of the solid line.
  svg += Outline(position, m.BestMove, BETTER_COLOUR, " stroke-dasharray='.3 .18'");
  return svg + "</svg>\n";
}

std::string KeySample(const char* colour, const char* dashes) {
  return std::string("<svg viewBox='0 0 2 1'><path d='M0 .5h2' stroke='") + colour + "' stroke-width='.3'" +
         dashes + "/></svg>";
}

std::string CostlyMove(const GameReview& review, int k) {
  const MoveReview& m = review.Moves[static_cast<size_t>(k)];
  const mq::GameState& before = review.Positions[static_cast<size_t>(k)];
  mq::GameState better = before;
  // The best move is selected on a copy only to learn its tile count and points for the text.
  mq::SelectGroup(better, m.BestMove.Column, m.BestMove.Row);
  const int betterPoints = mq::GroupPoints(better);
  std::string html = "<section><h3>Move " + std::to_string(k + 1) + ": " + std::to_string(m.Lost) +
                     " points lost</h3>\n" + Board(before, m);
  html += "<p>You played <b>" + CellText(m.Played) + "</b> (" + std::to_string(m.Tiles) + " tiles, " +
          std::to_string(m.Points) + " points). Better: <b>" + CellText(m.BestMove) + "</b> (" +
          std::to_string(better.SelectedCount) + " tiles, " + std::to_string(betterPoints) +
          " points), on a line that makes " + std::to_string(m.BestTotal) + " points from here, against " +
          std::to_string(m.BestTotal - m.Lost) + " after your move.</p></section>\n";
  return html;
}

std::string Table(const GameReview& review, const std::vector<int>& costly) {
  std::string html =
      "<div class='scroll'><table><thead><tr><th>Move</th><th>Played</th><th>Tiles</th><th>Points</th>"
      "<th>Best move</th><th>Best total</th><th>Lost</th></tr></thead><tbody>\n";
  for (size_t k = 0; k < review.Moves.size(); ++k) {
    const MoveReview& m = review.Moves[k];
    // A move named among the costliest takes both classes; any other move that lost points is only
    // tinted.
    const bool named = std::find(costly.begin(), costly.end(), static_cast<int>(k)) != costly.end();
    html += std::string("<tr") +
            (named        ? " class='lost costliest'"
             : m.Lost > 0 ? " class='lost'"
                          : "") +
            "><td>" + std::to_string(k + 1) + "</td><td>" + CellText(m.Played) + "</td><td>" +
            std::to_string(m.Tiles) + "</td><td>" + std::to_string(m.Points) + "</td><td>" +
            CellText(m.BestMove) + "</td><td>" + std::to_string(m.BestTotal) + "</td><td>" +
            std::to_string(m.Lost) + "</td></tr>\n";
  }
  return html + "</tbody></table></div>\n";
}

}  // namespace

std::string ReviewHtml(const GameReview& review, const std::string& title) {
  // The same list feeds the chart's markers, the boards and the table's bold rows, so all three
  // name the same moves.
  const std::vector<int> costly = CostliestMoves(review, SHOWN_MOVES);
  std::string html =
      "<!DOCTYPE html>\n<html lang='en'><head><meta charset='utf-8'>"
      "<meta name='viewport' content='width=device-width,initial-scale=1'><title>Review of " +
      Escaped(title) + "</title><style>" + STYLE + "</style></head>\n<body>\n" + SymbolDefinitions();
  html += "<h1>Review of " + Escaped(title) + "</h1>\n<p class='summary'>Your score: <b>" +
          std::to_string(review.Score) + "</b>" +
          (review.Finished
               ? " (finished, end bonus " + std::to_string(review.EndBonus) + " included)"
               : " (not finished; the best found from here makes " + std::to_string(review.Rest) + " more)") +
          ". The best total found from the first position: <b>" + std::to_string(review.Best) +
          "</b>. You reached <b>" + ReachedText(review) + "</b> of it.</p>\n";
  // The review works from the last move back to the first, so a stop leaves the first moves
  // unsearched.
  if (review.Stopped) {
    html += "<p>The review was stopped early: the first moves were not searched, and show no loss.</p>\n";
  }
  html += "<h2>The best final score within reach after each move</h2>\n" + Chart(review, costly);
  html += "<h2>The costliest moves</h2>\n";
  if (costly.empty()) {
    html += "<p>No move lost points against the best line found.</p>\n";
  } else {
    html += "<p class='key'>" + KeySample(PLAYED_COLOUR, "") + " the group you played &nbsp; " +
            KeySample(BETTER_COLOUR, " stroke-dasharray='.5 .3'") +
            " the better group</p>\n<div class='costly'>\n";
    for (const int k : costly) html += CostlyMove(review, k);
    html += "</div>\n";
  }
  html +=
      "<h2>All moves</h2>\n<p>Cells are column,row counted from 0 at the top left, as <code>mqz play</code> "
      "takes them.</p>\n" +
      Table(review, costly) + "</body></html>\n";
  return html;
}

}  // namespace mqz
