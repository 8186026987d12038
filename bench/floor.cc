// The floor of a run: reads a sheet into memory of its own, as the tool does, and writes a
// new file of a given size from it, the bytes the tool's outputs come to, and nothing else.
// Set against the same copy of the sheet as the tool, it shows how much of a run's time no
// conversion can save.
//
// Usage: floor SHEET OUT BYTES

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: floor SHEET OUT BYTES\n");
    return 2;
  }
  const int in = open(argv[1], O_RDONLY);
  struct stat st {};
  if (in < 0 || fstat(in, &st) != 0) return 1;
  const auto size = static_cast<size_t>(st.st_size);
  std::unique_ptr<char[]> bytes(new char[size == 0 ? 1 : size]);
  for (size_t done = 0; done < size;) {
    const ssize_t n = pread(in, bytes.get() + done, size - done, static_cast<off_t>(done));
    if (n <= 0) return 1;
    done += static_cast<size_t>(n);
  }
  close(in);
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) return 1;
  uint64_t left = std::strtoull(argv[3], nullptr, 10);
  while (left != 0) {
    const size_t n = left < size ? static_cast<size_t>(left) : size;
    const ssize_t written = write(out, bytes.get(), n == 0 ? 1 : n);
    if (written <= 0) return 1;
    left -= static_cast<uint64_t>(written);
  }
  return close(out) == 0 ? 0 : 1;
}
