// The table of docs/dos.md that says what memory a drawing program leaves free, against
// what the image and MODE5F.COM take: the image's resident size, the DOS blocks of each
// enter_graphics argument and the largest free block with which it succeeds (and one
// paragraph less with which it fails), and the paragraphs MODE5F keeps resident.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "planar16/host/host.hpp"
#include "planar16/unicorn/image_cpu.hpp"
#include "planar16/entry/image.hpp"
#include "planar16/entry/operation_table.hpp"

namespace planar16::image_test {
namespace {

std::vector<uint8_t> file_bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint16_t word_at(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

constexpr std::string_view kTableHeader = "| Who | DOS blocks | Largest free block needed |";

struct Row {
  std::string who;
  std::vector<uint32_t> blocks;
  std::optional<uint32_t> needed;  // "—": not a figure of its own
  bool operator==(const Row&) const = default;
};

std::vector<uint32_t> numbers_in(const std::string& cell) {
  std::vector<uint32_t> numbers;
  for (size_t i = 0; i < cell.size();) {
    if (!std::isdigit(static_cast<unsigned char>(cell[i]))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < cell.size() && std::isdigit(static_cast<unsigned char>(cell[end]))) ++end;
    numbers.push_back(static_cast<uint32_t>(std::stoul(cell.substr(i, end - i))));
    i = end;
  }
  return numbers;
}

std::string trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The table's rows as the guide has them.
std::vector<Row> guide_rows() {
  std::ifstream in(PLANAR16_DOS_GUIDE);
  std::vector<Row> rows;
  std::string line;
  while (std::getline(in, line) && line != kTableHeader) {
  }
  std::getline(in, line);  // |---|---|---|
  while (std::getline(in, line) && line.starts_with('|')) {
    std::vector<std::string> cells;
    std::stringstream split(line.substr(1));
    for (std::string cell; std::getline(split, cell, '|');) cells.push_back(trimmed(cell));
    if (cells.size() < 3) continue;
    const std::vector<uint32_t> needed = numbers_in(cells[2]);
    rows.push_back({cells[0], numbers_in(cells[1]), needed.empty() ? std::nullopt : std::optional(needed[0])});
  }
  return rows;
}

// enter_graphics with `max_scale` on the image after its handshake, with `free`
// paragraphs in the largest free block left for the driver's allocations: the status
// and the sizes of the blocks it allocated, the highest first.
struct Entered {
  uint8_t status = 0xFF;
  std::vector<uint32_t> blocks;
};

Entered enter_with_free(const std::vector<uint8_t>& image, uint16_t max_scale, uint16_t free) {
  host::HostOptions options;
  options.driver_block_paragraphs = word_at(image, kGatesOffset + 2);
  options.free_paragraphs = free;
  options.image = std::make_shared<const DriverImage>(host::image_from_file(image));
  options.processor = unicorn::image_processor();
  host::Host h(std::move(options));
  if (!h.handshake(kRequestColourCount).call.returned) return {};
  const std::vector<pc::BlockInfo> before = h.pc().dos().blocks();
  const host::BuffersCall r = h.call_with_buffers("enter_graphics", max_scale);
  if (!r.call.returned) return {};
  Entered e;
  e.status = r.status;
  std::vector<pc::BlockInfo> after = h.pc().dos().blocks();
  std::reverse(after.begin(), after.end());
  for (const pc::BlockInfo& b : after) {
    const bool old = std::any_of(before.begin(), before.end(), [&](const pc::BlockInfo& o) {
      return o.mcb == b.mcb && o.size == b.size && o.owner == b.owner;
    });
    if (b.owner != 0 && !old) e.blocks.push_back(b.size);
  }
  return e;
}

// MODE5F.COM ends with "mov dx, PARAGRAPHS / mov ax, 3100h / int 21h": stay resident.
uint32_t mode5f_resident(const std::vector<uint8_t>& com) {
  const std::vector<uint8_t> tail = {0xB8, 0x00, 0x31, 0xCD, 0x21};
  const auto at = std::search(com.begin(), com.end(), tail.begin(), tail.end());
  if (at == com.end() || at - com.begin() < 3 || *(at - 3) != 0xBA) return 0;
  return word_at(com, static_cast<size_t>(at - com.begin() - 2));
}

std::string as_table(const std::vector<Row>& rows) {
  std::ostringstream out;
  for (const Row& r : rows) {
    out << "| " << r.who << " |";
    for (uint32_t b : r.blocks) out << ' ' << b;
    out << " | " << (r.needed ? std::to_string(*r.needed) : "—") << " |\n";
  }
  return out.str();
}

TEST(ImageMemoryTable, IsWhatTheImageAndMODE5FTake) {
  const std::vector<uint8_t> image = file_bytes(PLANAR16_IMAGE_FILE);
  const std::vector<uint8_t> mode5f = file_bytes(PLANAR16_MODE5F_FILE);
  const std::vector<Row> guide = guide_rows();
  ASSERT_GE(guide.size(), 3u) << "no table in " << PLANAR16_DOS_GUIDE;
  std::vector<Row> measured;
  for (const Row& row : guide) {
    Row m{row.who, {}, std::nullopt};
    if (row.who.find("`driver_entry`") != std::string::npos) {
      m.blocks = {word_at(image, kGatesOffset + 2)};
    } else if (row.who.find("`MODE5F`") != std::string::npos) {
      m.blocks = {mode5f_resident(mode5f)};
    } else if (row.who.starts_with("`enter_graphics ")) {
      const auto max_scale = static_cast<uint16_t>(numbers_in(row.who).at(0));
      const uint32_t needed = row.needed.value_or(0);
      const Entered enough = enter_with_free(image, max_scale, static_cast<uint16_t>(needed));
      const Entered short_by_one = enter_with_free(image, max_scale, static_cast<uint16_t>(needed - 1));
      m.blocks = enough.blocks;
      if (enough.status == 0 && short_by_one.status == 8) m.needed = needed;
      EXPECT_EQ(enough.status, 0) << row.who << " with " << needed << " paragraphs free";
      EXPECT_EQ(short_by_one.status, 8) << row.who << " with " << needed - 1 << " paragraphs free";
    } else {
      ADD_FAILURE() << "a row the test does not know: " << row.who;
    }
    measured.push_back(m);
  }
  EXPECT_EQ(as_table(measured), as_table(guide)) << "docs/dos.md's memory table (blocks and needs) as measured";
}

}  // namespace
}  // namespace planar16::image_test
