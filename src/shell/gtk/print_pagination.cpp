// The document window's own scripts that lay a printable page out page by
// page before it is printed. This WebKit neither repeats a table's header on
// each printed page nor keeps a row whole, so the page is measured as it will
// be printed and its table split into one table per page, each with a copy of
// the header, with a forced page break before each. The page is also made as
// wide as the printable area, so nothing is shrunk to fit.
//
// WebKit prints a page as wide as the document and cuts it into slices of
// that width times the printable area's height / width; forced page breaks
// (break-before) are honoured. What comes before the table stays on the first
// page when it fits there with the header and the first row, else the table
// starts a new page; the content after the table (the footer) starts a new
// page when it does not fit below the last row. A row taller than a page
// gets a page of its own and is the only one cut.
//
// Before that, the table is fitted to the page's width (print_table_fit.cpp).
#include <charconv>

#include "shell/gtk/gtk_shell.hpp"

namespace depot::shell::gtk {

namespace {

// The print rules apply from now on, so what is measured is what is printed,
// and the page is as wide as the printable area.
constexpr const char* kPrintedWidth = R"js((pageWidthMm) => {
  for (const sheet of document.styleSheets)
    for (const rule of sheet.cssRules)
      if (rule instanceof CSSMediaRule && Array.from(rule.media).includes('print')) rule.media.mediaText = 'all';
  document.documentElement.style.width = pageWidthMm + 'mm';
})js";

constexpr const char* kLayOutPages = R"js((pageWidthMm, pageHeightMm) => {
  const root = document.documentElement;
  // WebKit scales the document to the printable width from its width in
  // whole pixels, which makes a slice a little shorter than the exact width
  // gives: with rows of fractional heights, a page laid out to that would
  // spill its last pixels onto a page of its own.
  const width = Math.floor(root.getBoundingClientRect().width);
  // A slice of the printed document, less two pixels for rounding.
  const pageHeight = Math.floor(width * pageHeightMm / pageWidthMm) - 2;
  const table = document.querySelector('table');
  if (!table || !table.tBodies.length) return 0;
  const rows = Array.from(table.tBodies[0].rows);
  const tableBox = table.getBoundingClientRect();
  const boxes = rows.map((row) => row.getBoundingClientRect());
  const headHeight = rows.length ? boxes[0].top - tableBox.top : tableBox.height;
  // To the end of the document, with the last margin that runs out of the body.
  const afterHeight = root.getBoundingClientRect().bottom - tableBox.bottom;
  const breakBefore = (element) => { element.style.breakBefore = 'page'; };

  // Chunks of rows, one per page: [first, end).
  const chunks = [];
  let used = tableBox.top - root.getBoundingClientRect().top;
  if (rows.length && used + headHeight + boxes[0].height > pageHeight) {
    breakBefore(table);
    used = 0;
  }
  let first = 0;
  const chunkHeight = (end) => headHeight + (end > first ? boxes[end - 1].bottom - boxes[first].top : 0);
  for (let row = 1; row < rows.length; ++row) {
    if (used + chunkHeight(row + 1) <= pageHeight) continue;
    chunks.push([first, row]);
    first = row;
    used = 0;
  }
  chunks.push([first, rows.length]);
  used += chunkHeight(rows.length);

  let last = table;
  for (const [from, end] of chunks.slice(1)) {
    const copy = table.cloneNode(false);
    for (const part of table.children) if (part !== table.tBodies[0]) copy.appendChild(part.cloneNode(true));
    const body = copy.appendChild(document.createElement('tbody'));
    for (let row = from; row < end; ++row) body.appendChild(rows[row]);
    breakBefore(copy);
    last.after(copy);
    last = copy;
  }
  if (last.nextElementSibling && used + afterHeight > pageHeight) breakBefore(last.nextElementSibling);
  return chunks.length;
})js";

}  // namespace

namespace {

// Shortest form, never the locale's decimal comma.
std::string number(double value) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

}  // namespace

std::string printed_width_script(double page_width_mm) {
  return "(" + std::string(kPrintedWidth) + ")(" + number(page_width_mm) + ")";
}

std::string pagination_script(double page_width_mm, double page_height_mm) {
  return printed_width_script(page_width_mm) + ";" + table_fit_script() + ";(" + kLayOutPages + ")(" +
         number(page_width_mm) + ", " + number(page_height_mm) + ")";
}

}  // namespace depot::shell::gtk
