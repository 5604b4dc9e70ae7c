#pragma once
// Bytes to a file descriptor through a buffer of its own, for the plain
// programs the engine is measured against.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace depot::bench {

class BufferedOutput {
 public:
  explicit BufferedOutput(int fd) : fd_(fd), buffer_(kSize) {}
  BufferedOutput(const BufferedOutput&) = delete;
  BufferedOutput& operator=(const BufferedOutput&) = delete;

  void append(std::string_view bytes) {
    if (bytes.size() > kSize - used_) {
      flush();
      if (bytes.size() >= kSize) return write_all(bytes);
    }
    std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  // The bytes as the inside of a JSON string: the quote, the backslash and
  // the control characters escaped, byte by byte into the buffer.
  void append_json_escaped(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : bytes) {
      if (kSize - used_ < 6) flush();
      char* out = buffer_.data() + used_;
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x20 && c != '"' && c != '\\') {
        *out = c;
        ++used_;
        continue;
      }
      out[0] = '\\';
      const char short_escape = c == '"'    ? '"'
                                : c == '\\' ? '\\'
                                : c == '\n'  ? 'n'
                                : c == '\r'  ? 'r'
                                : c == '\t'  ? 't'
                                : c == '\b'  ? 'b'
                                : c == '\f'  ? 'f'
                                              : '\0';
      if (short_escape != '\0') {
        out[1] = short_escape;
        used_ += 2;
        continue;
      }
      out[1] = 'u';
      out[2] = '0';
      out[3] = '0';
      out[4] = kHex[byte >> 4];
      out[5] = kHex[byte & 0xF];
      used_ += 6;
    }
  }
  void flush() {
    write_all({buffer_.data(), used_});
    used_ = 0;
  }

 private:
  static constexpr std::size_t kSize = std::size_t{256} << 10;

  void write_all(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) throw std::runtime_error("write failed");
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  int fd_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace depot::bench
