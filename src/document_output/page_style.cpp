#include "document_output/page_style.hpp"

namespace depot {

namespace {

// Written without separators; "thead" repeats the table header on every
// printed page and "tr" keeps a row on one page. Lines in a cell break only
// where a word ends (at a space, or after "/" or "-" that ends a piece of a
// word); the table's automatic layout gives each column at least its longest
// word, and codes, numbers and dates ("whole") their whole text, before the
// header weights share what is left; a run too long for a word ("breakable":
// a link, an e-mail address) breaks where it must, so it takes no room of
// its own. The padding follows the printed type, which the printing window
// makes smaller when the words need more room.
constexpr std::string_view kRules =
    "*{box-sizing:border-box}"
    "html,body{background:#fff!important;color:#18232f!important}"
    "body{font:12px 'Segoe UI',Arial,sans-serif;margin:24px}"
    "header{border-bottom:2px solid #1c5264;padding-bottom:12px;margin-bottom:16px}"
    "header h2{font-size:19px;margin:0 0 6px}"
    "h1{font-size:20px;margin:12px 0}"
    "p{white-space:pre-wrap;overflow-wrap:anywhere;margin:5px 0}"
    ".details{margin:12px 0;break-inside:avoid}"
    "table{width:100%;border-collapse:collapse;font-size:11px}"
    "td,th{border:1px solid #ccd4dc;padding:6px;text-align:start;vertical-align:top}"
    "th{background:#edf2f5;font-weight:600}"
    "td.numeric{text-align:end}"
    "td.whole{white-space:nowrap}"
    ".breakable{overflow-wrap:anywhere}"
    "thead{display:table-header-group}"
    "tfoot{display:table-footer-group}"
    "tr{break-inside:avoid;page-break-inside:avoid}"
    "bdi{unicode-bidi:isolate}"
    "footer{border-top:1px solid #ccd4dc;margin-top:14px;padding-top:7px;font-size:10px;color:#52616f;"
    "break-inside:avoid}"
    "button{padding:9px 14px;margin:10px 0 15px}"
    "@media print{body{margin:0}button,.screen-only{display:none!important}h1,header{break-after:avoid}"
    "table{font-size:10px}td,th{padding:.6em}a{color:inherit;text-decoration:none}}";

}  // namespace

std::string print_style_sheet(std::string_view orientation) {
  std::string sheet = "\n@page{size:A4 ";
  sheet += orientation;
  sheet += ";margin:14mm 12mm 16mm}";
  sheet += kRules;
  return sheet;
}

}  // namespace depot
