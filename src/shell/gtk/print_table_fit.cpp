// The document window's script that fits a printable page's table to the
// page's width before it is split into pages.
//
// The page's table lays itself out with each column at least as wide as its
// longest word (header included) and its codes, numbers and dates whole;
// when that is wider than the page, its type is made smaller. A code too long
// to stay whole even in the smallest type, beside the words of the other
// columns, breaks inside its own cell: after "-", "/" or "." first, anywhere
// in a piece longer than its line. It then takes no room of its own, the
// type is made only as small as the rest of the table needs, and a column
// whose codes break in most rows is as wide as a name column. Only when the
// words alone are too wide for the smallest type do words break: first any
// but a code, a number, a date or a word whose letters join; last, so that
// nothing runs off the page, also those of the widest columns.
// The column widths found are then fixed, so the table of every page has
// the same columns.
#include <string>

#include "shell/gtk/gtk_shell.hpp"

namespace depot::shell::gtk {

namespace {

// The smallest printed type of a table, in CSS pixels (5.25 points).
constexpr int kSmallestTypePx = 7;

constexpr const char* kFitTable = R"js((smallestPx) => {
  const table = document.querySelector('table');
  if (!table) return;
  const room = table.parentElement.clientWidth;
  const width = () => table.getBoundingClientRect().width;
  const fits = () => width() <= room + 0.5;
  const columnWidths = () => Array.from(table.rows[0].cells, (cell) => cell.getBoundingClientRect().width);
  const sum = (values) => values.reduce((total, value) => total + value, 0);
  const addRules = (rules) => { document.head.appendChild(document.createElement('style')).textContent = rules; };
  const pagePx = parseFloat(getComputedStyle(table).fontSize);

  // The page's own type, else the largest smaller one at which the table
  // fits; false when not even the smallest does (the smallest is then set).
  const fitType = () => {
    table.style.fontSize = '';
    if (fits()) return true;
    // The print font is hinted: its letters are as wide at 9.5 pixels as at
    // 10, so the type shrinks by whole pixels, first by the share missing.
    let px = Math.max(smallestPx, Math.min(Math.floor(pagePx * room / width()), Math.ceil(pagePx) - 1));
    for (;; --px) {
      table.style.fontSize = px + 'px';
      if (fits()) return true;
      if (px <= smallestPx) return false;
    }
  };

  // A break after each run of "-", "/" or "." inside the cell's text.
  const breakAfterSigns = (cell) => {
    const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
    const texts = [];
    while (walker.nextNode()) texts.push(walker.currentNode);
    for (const text of texts) {
      const parts = text.data.split(/(?<=[-/.])(?=[^-/.])/);
      if (parts.length < 2) continue;
      const pieces = document.createDocumentFragment();
      parts.forEach((part, index) => {
        if (index) pieces.appendChild(document.createElement('wbr'));
        pieces.appendChild(document.createTextNode(part));
      });
      text.replaceWith(pieces);
    }
  };

  // The widest run of the cell's text between two breaks, on one line.
  const widestPiece = (cell, range) => {
    const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
    let widest = 0;
    while (walker.nextNode()) {
      range.selectNodeContents(walker.currentNode);
      widest = Math.max(widest, range.getBoundingClientRect().width);
    }
    return widest;
  };

  // A column whose codes break in most of its rows is made as wide as the
  // widest column (a name column) would be.
  const widenBrokenColumns = (codes, broken) => {
    const counts = Array.from(table.rows[0].cells, () => ({codes: 0, broken: 0}));
    codes.forEach((cell) => ++counts[cell.cellIndex].codes);
    broken.forEach((cell) => ++counts[cell.cellIndex].broken);
    const columns = Array.from(table.querySelectorAll('col'));
    const shares = columns.map((column) => parseFloat(column.style.width) || 0);
    const widest = Math.max(...shares);
    counts.forEach((count, index) => {
      if (count.broken * 2 > count.codes) shares[index] = widest;
    });
    const total = sum(shares);
    if (total > 0) columns.forEach((column, index) => { column.style.width = (shares[index] * 100 / total) + '%'; });
  };

  // In the smallest type: every column gets the room its words need, the
  // columns of codes share what is left, each up to its widest code, and the
  // codes wider than their column's share break inside their cells, whole
  // between signs where those pieces fit. False, with nothing changed, when
  // the words alone do not fit or no code needs to break.
  const breakLongCodes = () => {
    const codes = Array.from(table.querySelectorAll('td.whole:not(.numeric)'));
    if (!codes.length) return false;
    const range = document.createRange();
    const codeWidths = codes.map((cell) => {
      range.selectNodeContents(cell);
      return range.getBoundingClientRect().width;
    });
    // Padding and the cell's share of the borders, with a pixel to spare.
    const style = getComputedStyle(codes[0]);
    const edges = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight) + 2;
    addRules('td.whole.breaks{white-space:normal}td.whole.breaks-anywhere{overflow-wrap:anywhere}');
    // Laid out with no room, each column is as narrow as its words let it be.
    codes.forEach((cell) => cell.classList.add('breaks', 'breaks-anywhere'));
    table.style.width = '0';
    const least = columnWidths();
    table.style.width = '';
    codes.forEach((cell) => cell.classList.remove('breaks', 'breaks-anywhere'));
    if (sum(least) > room) return false;
    const wanted = [...least];
    codes.forEach((cell, index) => {
      wanted[cell.cellIndex] = Math.max(wanted[cell.cellIndex], codeWidths[index] + edges);
    });
    const columnsAt = (level) => least.map((needed, column) => Math.max(needed, Math.min(wanted[column], level)));
    let level = 0;
    for (let high = room, step = 0; step < 40; ++step) {
      const middle = (level + high) / 2;
      if (sum(columnsAt(middle)) <= room) level = middle;
      else high = middle;
    }
    const columns = columnsAt(level);
    const broken = codes.filter((cell, index) => codeWidths[index] + edges > columns[cell.cellIndex]);
    if (!broken.length) return false;
    // All changed, then all measured while still on one line: one layout.
    broken.forEach(breakAfterSigns);
    const pieceWidths = broken.map((cell) => widestPiece(cell, range));
    broken.forEach((cell, index) => {
      cell.classList.add('breaks');
      if (pieceWidths[index] + edges > columns[cell.cellIndex]) cell.classList.add('breaks-anywhere');
    });
    widenBrokenColumns(codes, broken);
    return true;
  };

  let widths;
  if (fitType() || (breakLongCodes() && fitType())) {
    widths = columnWidths();
  } else {
    addRules('td:not(.whole):not(.joined),th:not(.joined){overflow-wrap:anywhere}');
    widths = columnWidths();
    if (!fits()) {
      // The widest columns get an equal share of what the others leave, and
      // their lines break wherever they must.
      let left = room;
      const narrowest = [...widths].sort((a, b) => a - b);
      let share = 0;
      for (let index = 0; index < narrowest.length; ++index) {
        if (narrowest[index] * (narrowest.length - index) > left) {
          share = left / (narrowest.length - index);
          break;
        }
        left -= narrowest[index];
      }
      const capped = [];
      widths = widths.map((columnWidth, index) => {
        if (columnWidth <= share) return columnWidth;
        capped.push(index);
        return share;
      });
      for (const row of table.rows)
        for (const index of capped) {
          row.cells[index].style.whiteSpace = 'normal';
          row.cells[index].style.overflowWrap = 'anywhere';
        }
    }
  }
  const total = sum(widths);
  table.querySelectorAll('col').forEach((column, index) => {
    column.style.width = (widths[index] * 100 / total) + '%';
  });
  table.style.tableLayout = 'fixed';
})js";

}  // namespace

std::string table_fit_script() { return "(" + std::string(kFitTable) + ")(" + std::to_string(kSmallestTypePx) + ")"; }

}  // namespace depot::shell::gtk
