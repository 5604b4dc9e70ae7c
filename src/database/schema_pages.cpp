#include "database/schema_pages.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <span>
#include <utility>

namespace depot::database {

namespace {

using Bytes = std::span<const std::uint8_t>;
using Failure = SchemaPagesFailure;
template <typename T>
using Read = std::expected<T, Failure>;

constexpr std::size_t kFileHeaderBytes = 100;
constexpr char kMagic[] = "SQLite format 3";  // with its terminating zero: 16 bytes
// Far above the longest definition this program writes (a few KiB), far
// below what a crafted row could make the reader hold.
constexpr std::uint64_t kMaxRowBytes = 1 << 20;
constexpr std::uint8_t kInteriorTablePage = 0x05;
constexpr std::uint8_t kLeafTablePage = 0x0d;

std::uint32_t be16(Bytes bytes, std::size_t at) { return (std::uint32_t{bytes[at]} << 8) | bytes[at + 1]; }
std::uint32_t be32(Bytes bytes, std::size_t at) { return (be16(bytes, at) << 16) | be16(bytes, at + 2); }

// How many bytes SQLite writes `value` in.
std::size_t varint_length(std::uint64_t value) {
  if ((value >> 56) != 0) return 9;
  std::size_t length = 1;
  while ((value >>= 7) != 0) ++length;
  return length;
}

// SQLite's variable-length integer at `at`: its value and the offset past it.
// Only the shortest form of a value is taken, as SQLite writes it: a longer
// one is no file of SQLite's making.
Read<std::pair<std::uint64_t, std::size_t>> varint(Bytes bytes, std::size_t at) {
  std::uint64_t value = 0;
  std::size_t length = 0;
  for (;;) {
    if (at + length >= bytes.size()) return std::unexpected(Failure::malformed);
    const std::uint8_t byte = bytes[at + length];
    ++length;
    if (length == 9) {
      value = (value << 8) | byte;
      break;
    }
    value = (value << 7) | (byte & 0x7f);
    if ((byte & 0x80) == 0) break;
  }
  if (length != varint_length(value)) return std::unexpected(Failure::malformed);
  return std::pair{value, at + length};
}

// A payload size or a record header's size. SQLite reads these in at most
// 32 bits, and the ninth byte of one as seven bits where the file format's
// text gives it eight; it never writes one in nine bytes, so none is taken.
Read<std::pair<std::uint64_t, std::size_t>> size_varint(Bytes bytes, std::size_t at) {
  auto read = varint(bytes, at);
  if (read && read->second - at == 9) return std::unexpected(Failure::malformed);
  return read;
}

class Descriptor {
 public:
  explicit Descriptor(int value) : value_(value) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (value_ >= 0) ::close(value_);
  }
  int get() const { return value_; }

 private:
  int value_;
};

// Reads `count` bytes at `offset`; as SQLite does, what lies past the end of
// the file reads as zeros.
Read<std::vector<std::uint8_t>> read_at(int descriptor, std::uint64_t offset, std::size_t count) {
  std::vector<std::uint8_t> bytes(count, 0);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(descriptor, bytes.data() + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(Failure::unreadable);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return bytes;
}

// ASCII letters in lower case: SQLite's names match whatever their case.
std::string folded_name(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// SQLite refuses a schema in which two rows share a rowid or two objects a
// name (triggers have names of their own).
Read<void> check_unique(const std::vector<StoredSchemaRow>& rows) {
  std::set<std::int64_t> rowids;
  std::set<std::pair<bool, std::string>> names;
  for (const StoredSchemaRow& row : rows) {
    if (!rowids.insert(row.rowid).second) return std::unexpected(Failure::malformed);
    if (!row.name) continue;
    if (!names.emplace(row.type == "trigger", folded_name(*row.name)).second) return std::unexpected(Failure::malformed);
  }
  return {};
}

// The schema table's b-tree, walked from page 1. Every page it reaches,
// b-tree page or overflow page, is taken once: a page reached twice, or one
// past the pages the file counts, means the file does not parse. The caller
// bounds the page count, and with it what the walk keeps of the pages taken.
class SchemaTree {
 public:
  SchemaTree(int descriptor, std::uint32_t page_size, std::uint32_t usable, std::uint64_t page_count)
      : descriptor_(descriptor), page_size_(page_size), usable_(usable), page_count_(page_count),
        taken_(page_count + 1, false) {}

  Read<std::vector<StoredSchemaRow>> rows() {
    std::vector<StoredSchemaRow> rows;
    std::vector<std::uint32_t> pending;
    if (auto taken = take(1); !taken) return std::unexpected(taken.error());
    pending.push_back(1);
    while (!pending.empty()) {
      const std::uint32_t number = pending.back();
      pending.pop_back();
      auto page = read_page(number);
      if (!page) return std::unexpected(page.error());
      if (auto read = read_btree_page(number, *page, pending, rows); !read) return std::unexpected(read.error());
    }
    return rows;
  }

 private:
  Read<void> take(std::uint64_t number) {
    if (number == 0 || number >= taken_.size() || taken_[number]) return std::unexpected(Failure::malformed);
    taken_[number] = true;
    return {};
  }

  Read<std::vector<std::uint8_t>> read_page(std::uint32_t number) {
    return read_at(descriptor_, std::uint64_t{number - 1} * page_size_, page_size_);
  }

  Read<void> read_btree_page(std::uint32_t number, const std::vector<std::uint8_t>& bytes,
                             std::vector<std::uint32_t>& pending, std::vector<StoredSchemaRow>& rows) {
    const Bytes page = Bytes(bytes).first(usable_);
    const std::size_t header = number == 1 ? kFileHeaderBytes : 0;
    const std::uint8_t kind = page[header];
    if (kind != kInteriorTablePage && kind != kLeafTablePage) return std::unexpected(Failure::malformed);
    const bool interior = kind == kInteriorTablePage;
    const std::size_t cells = be16(page, header + 3);
    const std::size_t pointers = header + (interior ? 12 : 8);
    const std::size_t content = pointers + 2 * cells;
    if (content > page.size()) return std::unexpected(Failure::malformed);
    if (interior) {
      const std::uint32_t right = be32(page, header + 8);
      if (auto taken = take(right); !taken) return std::unexpected(taken.error());
      pending.push_back(right);
    }
    for (std::size_t i = 0; i < cells; ++i) {
      const std::size_t cell = be16(page, pointers + 2 * i);
      if (cell < content || cell >= page.size()) return std::unexpected(Failure::malformed);
      if (interior) {
        if (cell + 4 > page.size()) return std::unexpected(Failure::malformed);
        const std::uint32_t child = be32(page, cell);
        if (auto taken = take(child); !taken) return std::unexpected(taken.error());
        pending.push_back(child);
        continue;
      }
      std::int64_t rowid = 0;
      auto payload = read_payload(page, cell, rowid);
      if (!payload) return std::unexpected(payload.error());
      auto row = decode_row(*payload);
      if (!row) return std::unexpected(row.error());
      row->rowid = rowid;
      rows.push_back(std::move(*row));
    }
    return {};
  }

  // A leaf cell's record: the part on the page, then the overflow chain.
  Read<std::vector<std::uint8_t>> read_payload(Bytes page, std::size_t cell, std::int64_t& rowid) {
    auto size = size_varint(page, cell);
    if (!size) return std::unexpected(size.error());
    auto key = varint(page, size->second);
    if (!key) return std::unexpected(key.error());
    rowid = static_cast<std::int64_t>(key->first);
    const std::uint64_t total = size->first;
    const std::size_t local = local_bytes(total);
    // More than every page of the file could carry: damage, not a definition.
    if (total - local > page_count_ * (usable_ - 4)) return std::unexpected(Failure::malformed);
    if (total > kMaxRowBytes) return std::unexpected(Failure::oversized);
    const std::size_t start = key->second;
    const bool overflows = local < total;
    if (start + local + (overflows ? 4 : 0) > page.size()) return std::unexpected(Failure::malformed);
    std::vector<std::uint8_t> payload;
    payload.reserve(static_cast<std::size_t>(total));
    payload.assign(page.begin() + static_cast<std::ptrdiff_t>(start),
                   page.begin() + static_cast<std::ptrdiff_t>(start + local));
    std::uint32_t next = overflows ? be32(page, start + local) : 0;
    while (payload.size() < total) {
      if (auto taken = take(next); !taken) return std::unexpected(taken.error());
      auto overflow = read_page(next);
      if (!overflow) return std::unexpected(overflow.error());
      const Bytes bytes = Bytes(*overflow).first(usable_);
      const std::size_t part = std::min<std::uint64_t>(usable_ - 4, total - payload.size());
      payload.insert(payload.end(), bytes.begin() + 4, bytes.begin() + 4 + static_cast<std::ptrdiff_t>(part));
      next = be32(bytes, 0);
    }
    return payload;
  }

  // How much of a record of `total` bytes a table leaf keeps on its page.
  std::size_t local_bytes(std::uint64_t total) const {
    const std::uint64_t most = usable_ - 35;
    if (total <= most) return static_cast<std::size_t>(total);
    const std::uint64_t least = (std::uint64_t{usable_ - 12} * 32 / 255) - 23;
    const std::uint64_t kept = least + (total - least) % (usable_ - 4);
    return static_cast<std::size_t>(kept <= most ? kept : least);
  }

  // The record's type, name and sql columns (the first, second and fifth);
  // columns the record leaves out are NULL.
  static Read<StoredSchemaRow> decode_row(Bytes record) {
    auto header_size = size_varint(record, 0);
    if (!header_size) return std::unexpected(header_size.error());
    if (header_size->first > record.size() || header_size->first < header_size->second)
      return std::unexpected(Failure::malformed);
    const Bytes header = record.first(static_cast<std::size_t>(header_size->first));
    std::size_t at = header_size->second;
    std::uint64_t body = header_size->first;
    StoredSchemaRow row;
    std::optional<std::string>* fields[] = {&row.type, &row.name, nullptr, nullptr, &row.sql};
    for (std::optional<std::string>* field : fields) {
      if (at >= header.size()) break;
      auto serial = varint(header, at);
      if (!serial) return std::unexpected(serial.error());
      at = serial->second;
      const std::uint64_t type = serial->first;
      if (type == 10 || type == 11) return std::unexpected(Failure::malformed);
      static constexpr std::uint64_t kFixedSizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
      const std::uint64_t length = type >= 12 ? (type - 12) / 2 : kFixedSizes[type];
      if (length > record.size() - body) return std::unexpected(Failure::malformed);
      const bool text = type >= 13 && type % 2 == 1;
      if (field != nullptr && text) {
        field->emplace(reinterpret_cast<const char*>(record.data() + body), static_cast<std::size_t>(length));
      } else if (field != nullptr && type != 0) {
        row.plain = false;
      }
      body += length;
    }
    return row;
  }

  int descriptor_;
  std::uint32_t page_size_;
  std::uint32_t usable_;
  std::uint64_t page_count_;
  std::vector<bool> taken_;
};

}  // namespace

std::expected<StoredSchema, SchemaPagesFailure> read_schema_pages(const std::filesystem::path& path,
                                                                  std::uint64_t limit) {
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat attributes {};
  if (file.get() < 0 || ::fstat(file.get(), &attributes) != 0) return std::unexpected(Failure::unreadable);
  const auto file_size = static_cast<std::uint64_t>(attributes.st_size);
  if (file_size > limit) return std::unexpected(Failure::too_large);
  if (file_size == 0) return StoredSchema{};
  auto read = read_at(file.get(), 0, kFileHeaderBytes);
  if (!read) return std::unexpected(read.error());
  const Bytes header(*read);
  if (std::memcmp(header.data(), kMagic, sizeof kMagic) != 0) return std::unexpected(Failure::malformed);
  const std::uint32_t size_field = be16(header, 16);
  const std::uint32_t page_size = size_field == 1 ? 65536 : size_field;
  if (page_size < 512 || page_size > 65536 || (page_size & (page_size - 1)) != 0)
    return std::unexpected(Failure::malformed);
  const std::uint32_t reserved = header[20];
  if (page_size - reserved < 480) return std::unexpected(Failure::malformed);
  // As SQLite counts them: a last page cut short counts, and the header's
  // count holds when the file was last written by a version of SQLite that
  // keeps it (its two change counters agree).
  const std::uint64_t file_pages = (file_size + page_size - 1) / page_size;
  const std::uint64_t counted = be32(header, 28);
  const bool current = counted != 0 && be32(header, 24) == be32(header, 92);
  const std::uint64_t page_count = current ? counted : file_pages;
  if (page_count > file_pages || page_count == 0) return std::unexpected(Failure::malformed);
  if (page_count * page_size > limit) return std::unexpected(Failure::too_large);

  SchemaTree tree(file.get(), page_size, page_size - reserved, page_count);
  auto rows = tree.rows();
  if (!rows) return std::unexpected(rows.error());
  if (auto unique = check_unique(*rows); !unique) return std::unexpected(unique.error());
  return StoredSchema{page_size, page_count, std::move(*rows)};
}

}  // namespace depot::database
